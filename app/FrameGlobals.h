// FrameGlobals: the window and the frame count the programs share, kept apart from the project so that
// the layers below it (the progress bar, the subjects' matrices) can read them.
#pragma once

#include <cstdint>
#include <string>

struct GLFWwindow;

extern GLFWwindow* mainWindow;        // the one window; null until created
extern bool exitApp;                  // leave the frame loop; set from the window's close request
extern int frameN;                    // frames swapped since the scene was set up
extern uint64_t lastFrameMillis;      // clock time of the last swap; 0 so the first frame never waits
extern int frameIntervalMillis;       // minimum time between two swaps
extern int pictureFrameN;             // the frame (the first is 1) whose picture is written; 0 none
extern std::string picturePath;       // the PNG file it is written to
