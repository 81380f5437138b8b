// XDriver: plain Xlib calls plus XTEST for the key press; PNG files through stb_image_write.
#include "tools/XDriver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <stb/stb_image_write.h>  // writing the screenshot

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

// Windows of other programs come and go while the tree is searched; a request about a window that
// has just gone fails with BadWindow, which must not end the driver (Xlib's default handler exits).
static int ignoreXError(Display* /*pDisplay*/, XErrorEvent* /*pError*/) {
    // Returning is enough to carry on: Xlib ignores the value, and the call that failed reports it
    // through its own result, which the functions below check.
    return 0;
}

// Tries at connecting, and the pause after a failed one: a virtual display that many clients connect to at
// once (tests running side by side) now and then refuses one.
static const int connectTriesN = 4;
static const int connectPauseMillis = 250;

Display* openDriverDisplay() {
    XSetErrorHandler(ignoreXError);
    Display* pDisplay = XOpenDisplay(nullptr);
    for (int tryN = 1; pDisplay == nullptr && tryN < connectTriesN && std::getenv("DISPLAY") != nullptr; tryN++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(connectPauseMillis));
        pDisplay = XOpenDisplay(nullptr);
    }
    return pDisplay;
}

// The process id a window announces, or -1.
static long windowPid(Display* pDisplay, Window window) {
    // With True the atom is looked up, not created: None means no client has named it yet, so no
    // window can carry the property.
    Atom pidAtom = XInternAtom(pDisplay, "_NET_WM_PID", True);
    if (pidAtom == None)
        return -1;
    Atom type;
    int format;
    unsigned long count, after;
    // Starts as null so that the check before XFree also holds when the request fails and sets
    // nothing.
    unsigned char* pValue = nullptr;
    long pid = -1;
    // One 32-bit item is asked for. Xlib hands format 32 data back as an array of longs, even
    // where a long has 64 bits, hence the read through unsigned long.
    if (XGetWindowProperty(pDisplay, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &pValue) == Success &&
        pValue != nullptr && count == 1 && format == 32)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(pValue));
    if (pValue != nullptr)
        XFree(pValue);
    return pid;
}

static bool isViewable(Display* pDisplay, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(pDisplay, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

// Depth-first search below the window for a viewable window of the process.
static Window findWindowOfProcess(Display* pDisplay, Window window, pid_t pid) {
    // The window is tested before its children, so the outermost match wins. A match that is not
    // viewable does not end the search: its children are still tried.
    if (windowPid(pDisplay, window) == pid && isViewable(pDisplay, window))
        return window;
    Window root, parent;
    Window* pChildren = nullptr;
    unsigned int childrenN = 0;
    // A window that has gone since its parent listed it counts as holding no match, and the search
    // goes on with its siblings.
    if (XQueryTree(pDisplay, window, &root, &parent, &pChildren, &childrenN) == 0)
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < childrenN && found == 0; i++)
        found = findWindowOfProcess(pDisplay, pChildren[i], pid);
    if (pChildren != nullptr)
        XFree(pChildren);
    return found;
}

// The deadline is checked after a search, so even a timeout of 0 searches once. The wait can
// overrun by one pause and one search.
unsigned long waitForWindowOfProcess(Display* pDisplay, pid_t pid, int timeoutMillis) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMillis);
    while (true) {
        Window found = findWindowOfProcess(pDisplay, DefaultRootWindow(pDisplay), pid);
        if (found != 0 || std::chrono::steady_clock::now() > deadline)
            return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

int getWindowSize(Display* pDisplay, unsigned long window, int* pWidth, int* pHeight) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(pDisplay, window, &attributes) == 0)
        return -1;
    *pWidth = attributes.width;
    *pHeight = attributes.height;
    return 1;
}

int pressEscape(Display* pDisplay, unsigned long window) {
    int eventBase, errorBase, major, minor;
    if (!XTestQueryExtension(pDisplay, &eventBase, &errorBase, &major, &minor))
        return -1;
    // XTEST keys arrive like real ones, at whichever window has the focus, so the focus must be
    // set first.
    XSetInputFocus(pDisplay, window, RevertToPointerRoot, CurrentTime);
    KeyCode escape = XKeysymToKeycode(pDisplay, XK_Escape);
    XTestFakeKeyEvent(pDisplay, escape, True, CurrentTime);
    XTestFakeKeyEvent(pDisplay, escape, False, CurrentTime);
    // Sends the queued requests and waits until the server has handled them; without it they could
    // sit in Xlib's buffer.
    XSync(pDisplay, False);
    return 1;
}

int readWindowRgb(Display* pDisplay, unsigned long window, std::vector<unsigned char>* pRgb, int* pWidth, int* pHeight) {
    // Emptied first, so a failed read leaves no pixels of an earlier one.
    pRgb->clear();
    if (getWindowSize(pDisplay, window, pWidth, pHeight) < 0)
        return -1;
    // XGetImage needs a viewable window lying within the screen; otherwise the server refuses and
    // the result is null.
    XImage* pImage = XGetImage(pDisplay, window, 0, 0, *pWidth, *pHeight, AllPlanes, ZPixmap);
    if (pImage == nullptr)
        return -1;
    pRgb->reserve(static_cast<size_t>(*pWidth) * *pHeight * 3);
    for (int y = 0; y < *pHeight; y++)
        for (int x = 0; x < *pWidth; x++) {
            // The shifts expect red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: pixel
            // 0x336699 gives 0x33, 0x66, 0x99.
            unsigned long pixel = XGetPixel(pImage, x, y);
            pRgb->push_back(static_cast<unsigned char>((pixel & pImage->red_mask) >> 16));
            pRgb->push_back(static_cast<unsigned char>((pixel & pImage->green_mask) >> 8));
            pRgb->push_back(static_cast<unsigned char>(pixel & pImage->blue_mask));
        }
    XDestroyImage(pImage);
    return 1;
}

int saveWindowPng(Display* pDisplay, unsigned long window, const std::string& pngPath) {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    if (readWindowRgb(pDisplay, window, &rgb, &width, &height) < 0)
        return -1;
    return stbi_write_png(pngPath.c_str(), width, height, 3, rgb.data(), width * 3) != 0 ? 1 : -1;
}

// The mean runs over all channel bytes with equal weight: a pure red pixel (255, 0, 0) counts as
// 85. The check for an empty list keeps the division from having a zero divisor.
float averageWindowBrightness(Display* pDisplay, unsigned long window) {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    if (readWindowRgb(pDisplay, window, &rgb, &width, &height) < 0 || rgb.empty())
        return -1;
    double sum = 0;
    for (unsigned char channel : rgb)
        sum += channel;
    return static_cast<float>(sum / rgb.size());
}
