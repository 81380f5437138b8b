// ProgramEntry: everything main does, kept out of main's own source so that tests, which bring
// their own main, can link the engine library without it.
#pragma once

#include <string>

struct GLFWwindow;

// Logs GLFW's error texts.
void errorCallback(int errorCode, const char* description);

// Escape, when pressed (not repeated or released), asks the window to close; other keys are ignored.
void keyCallback(GLFWwindow* window, int key, int scanCode, int action, int modifiers);

// The folder part of an executable's full file name: before its last "\", else its last "/",
// else the whole name.
std::string folderOfExecutable(const std::string& executablePath);

// The folder of the running executable, where the data folder sits; empty if the system does not tell.
std::string executableFolder();

// Opens a hidden 640 x 480 window with the programs' context hints and makes its context current with
// the GL entry points loaded, for tools, tests and benchmarks that need GL without showing anything.
// Tried four times, a quarter second apart. 1 done, -1 when GLFW or the window cannot be started (no display).
int openHiddenWindow(const char* caption);
// The same with a window of the given size in pixels, for a picture of that size.
int openHiddenWindowOfSize(const char* caption, int width, int height);

// The programs' start-up up to the project: GLFW, the 640 x 480 window with the Escape key, the context,
// appRootPath, the flat shaders, the UI and the first window check. 1 done; -1 when GLFW or the window
// cannot be started (GLFW is then terminated).
int openProgramWindow(const char* caption);
// Destroys the window and ends GLFW. Returns 1.
int closeProgramWindow();

// KESTROVA_PICTURE_FRAME=N asks for the picture of the N-th frame (the first is 1) in KESTROVA_PICTURE_PATH
// ("frame.png" when not set); on the desktop the program closes after it. 1 asked, 0 not, -1 no frame number
// (said on stderr).
int readPictureSettings();

// Opens the window, runs the project, closes the window. The process exit code: 0, or 1 when
// GLFW or the window cannot be started.
int runProgram();
