// ChildProcess: starts a program of the build as a separate process and collects its exit code,
// so end-to-end tests can run the real programs.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// The folder holding the running test program (and, beside it, the programs and dt/).
std::string testBinaryFolder();

// Starts the program with the current environment less the named variables. The pid, or -1.
pid_t startProgram(const std::string& path, const std::vector<std::string>& unsetVariables);

// Waits for the process to end. Its exit code; 128 + signal if killed by one; -1 when it is
// still running after timeoutMillis (it is then killed).
int waitForExitCode(pid_t pid, int timeoutMillis);
