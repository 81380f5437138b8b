// ChildProcess: runs a program of the build as a separate process and collects its exit code,
// so end-to-end tests can run the real programs. A process still running when its ChildProcess
// goes (a failed assertion, say) is killed, so no test leaves a program behind.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// The folder holding the running test program (and, beside it, the programs and dt/).
std::string testBinaryFolder();

class ChildProcess {
public:
    // Starts the program with the current environment less the named variables; its standard error goes
    // to the file at stderrPath when one is given.
    ChildProcess(const std::string& path, const std::vector<std::string>& unsetVariables,
                 const std::string& stderrPath = "");
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Waits for the process to end. Its exit code; 128 + signal if a signal ended it; -1 when it is
    // still running after timeoutMillis (it is then killed) or never started.
    int waitForExitCode(int timeoutMillis);

    pid_t pid = -1;  // -1 when it could not be started or has been waited for
};
