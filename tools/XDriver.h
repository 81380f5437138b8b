// XDriver: drives a program's window on an X display from outside, for the end-to-end tests
// and the README's run command: find the window of a process, read its size, press Escape, grab it.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

typedef struct _XDisplay Display;

// Connects to the display named by DISPLAY, trying four times a quarter second apart; null when there is none.
Display* openDriverDisplay();

// The first mapped window whose _NET_WM_PID is the process, waiting up to timeoutMillis. 0 if none.
unsigned long waitForWindowOfProcess(Display* pDisplay, pid_t pid, int timeoutMillis);

// The window's size in pixels. 1 done, -1 the window is gone.
int getWindowSize(Display* pDisplay, unsigned long window, int* pWidth, int* pHeight);

// Gives the window the keyboard focus and presses and releases Escape. 1 done, -1 no XTEST.
int pressEscape(Display* pDisplay, unsigned long window);

// What the window shows, as tightly packed RGB rows, top row first. 1 done, -1 unreadable.
int readWindowRgb(Display* pDisplay, unsigned long window, std::vector<unsigned char>* pRgb, int* pWidth, int* pHeight);

// Saves what the window shows as an RGB PNG file. 1 done, -1 failure.
int saveWindowPng(Display* pDisplay, unsigned long window, const std::string& pngPath);

// Average brightness (0..255) of what the window shows, or -1 when it cannot be read.
float averageWindowBrightness(Display* pDisplay, unsigned long window);
