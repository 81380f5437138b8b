// FrameLoop: the desktop loop and the browser's frame callback behind one function.
#include "app/FrameLoop.h"

#include "app/FrameGlobals.h"
#include "app/GLplatform.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

namespace {

struct BrowserFrames {
    int (*pFrame)(void*) = nullptr;
    void* pData = nullptr;
};

BrowserFrames browserFrames;

void callBrowserFrame() {
    if (browserFrames.pFrame(browserFrames.pData) == 0)
        emscripten_cancel_main_loop();
}

}  // namespace

int runFrameLoop(int (*pFrame)(void* pData), void* pData) {
    browserFrames.pFrame = pFrame;
    browserFrames.pData = pData;
    // 0 frames a second: on the browser's own frame callback, at the display's rate. The call leaves the
    // caller's stack behind and does not return, so what follows the loop (the clean-up) never runs in a page.
    emscripten_set_main_loop(callBrowserFrame, 0, 1);
    return 1;
}

// The browser shows the canvas only once control returns to it: a pause of no time lets it.
int showBackBufferNow() {
    emscripten_sleep(0);
    return 1;
}

int browserPacesFrames() {
    return 1;
}

// The frames drawn so far, for the page's script (the tests wait for a frame).
extern "C" EMSCRIPTEN_KEEPALIVE int kestrovaFrameNumber() {
    return frameN;
}

#else

int runFrameLoop(int (*pFrame)(void* pData), void* pData) {
    while (pFrame(pData) != 0) {
    }
    return 1;
}

int showBackBufferNow() {
    glfwSwapBuffers(mainWindow);
    return 1;
}

int browserPacesFrames() {
    return 0;
}

#endif
