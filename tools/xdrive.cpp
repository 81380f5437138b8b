// xdrive: the command-line face of XDriver, used by scripts/run.sh on a virtual display.
//   xdrive wait PID SECONDS               exits 0 once the process shows a window
//   xdrive shot PID FILE.png [SECONDS]    saves what the window shows
//   xdrive escape PID [SECONDS]           presses Escape in the window
// Every command waits up to SECONDS (fractions allowed; 2 when not given) for the window.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/XDriver.h"

static const char* const usage =
    "usage: xdrive wait PID SECONDS | shot PID FILE.png [SECONDS] | escape PID [SECONDS]\n"
    "  SECONDS: how long to wait for the process's window (fractions allowed; 2 when not given)\n";

// How long the command waits for the window, in milliseconds: its SECONDS argument, 2 s without one.
static int waitMillisOf(const std::string& command, int argc, char** argv) {
    int secondsArgN = command == "shot" ? 4 : 3;
    if (argc <= secondsArgN)
        return 2000;
    return static_cast<int>(std::atof(argv[secondsArgN]) * 1000);
}

// Carries out the command on the display. The exit code: 0 done, 1 failed (said on stderr).
static int runCommand(Display* pDisplay, int argc, char** argv) {
    std::string command = argv[1];
    pid_t pid = static_cast<pid_t>(std::atol(argv[2]));
    int waitMillis = waitMillisOf(command, argc, argv);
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
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc < 3) {
        std::fprintf(stderr, "%s", usage);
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
