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

// Opens the window, runs the project, closes the window. The process exit code: 0, or 1 when
// GLFW or the window cannot be started.
int runProgram();
