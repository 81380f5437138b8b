// xdrive: the command-line face of XDriver, used by scripts/run.sh on a virtual display.
//   xdrive wait PID SECONDS     exits 0 once the process shows a window
//   xdrive shot PID FILE.png    saves what the window shows
//   xdrive escape PID           presses Escape in the window
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/XDriver.h"

// Carries out the command on the display. The exit code: 0 done, 1 failed (said on stderr).
static int runCommand(Display* pDisplay, int argc, char** argv) {
    std::string command = argv[1];
    pid_t pid = static_cast<pid_t>(std::atol(argv[2]));
    int waitMillis = (command == "wait" && argc > 3) ? std::atoi(argv[3]) * 1000 : 2000;
    unsigned long window = waitForWindowOfProcess(pDisplay, pid, waitMillis);
    if (window == 0) {
        std::fprintf(stderr, "xdrive: process %ld shows no window\n", static_cast<long>(pid));
        return 1;
    }
    int result = 1;
    if (command == "shot" && argc > 3)
        result = saveWindowPng(pDisplay, window, argv[3]);
    else if (command == "escape")
        result = pressEscape(pDisplay, window);
    return result == 1 ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: xdrive wait PID SECONDS | shot PID FILE.png | escape PID\n");
        return 2;
    }
    Display* pDisplay = openDriverDisplay();
    if (pDisplay == nullptr) {
        std::fprintf(stderr, "xdrive: no display\n");
        return 1;
    }
    int exitCode = runCommand(pDisplay, argc, argv);
    XCloseDisplay(pDisplay);
    return exitCode;
}
