// ChildProcess: posix_spawn with a filtered copy of environ; waitpid polled against a deadline.
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "app/ProgramEntry.h"

extern char** environ;

std::string testBinaryFolder() {
    char buffer[4096];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    // readlink writes no terminating zero, so the string is built from the returned length.
    return length < 0 ? std::string() : folderOfExecutable(std::string(buffer, static_cast<size_t>(length)));
}

// The "=" is part of the comparison, so the name DISPLAY drops "DISPLAY=:0" but keeps
// "DISPLAYS=1".
static bool isUnset(const std::string& entry, const std::vector<std::string>& unsetVariables) {
    for (const std::string& name : unsetVariables)
        if (entry.compare(0, name.size() + 1, name + "=") == 0)
            return true;
    return false;
}

ChildProcess::ChildProcess(const std::string& path, const std::vector<std::string>& unsetVariables,
                           const std::string& stderrPath) {
    std::vector<std::string> keptEntries;
    for (char** pEntry = environ; *pEntry != nullptr; pEntry++)
        if (!isUnset(*pEntry, unsetVariables))
            keptEntries.push_back(*pEntry);
    // Pointers are taken only once keptEntries is complete, as a later push_back could move the
    // strings they point into.
    std::vector<char*> environment;
    for (std::string& entry : keptEntries)
        environment.push_back(&entry[0]);
    environment.push_back(nullptr);
    std::string program = path;
    char* arguments[] = {&program[0], nullptr};
    posix_spawn_file_actions_t fileActions;
    posix_spawn_file_actions_init(&fileActions);
    if (!stderrPath.empty())
        posix_spawn_file_actions_addopen(&fileActions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // posix_spawn returns an error number rather than setting errno, and pid is unspecified after
    // a failure, hence the reset.
    if (posix_spawn(&pid, path.c_str(), &fileActions, nullptr, arguments, environment.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&fileActions);
}

ChildProcess::~ChildProcess() {
    // Must come before kill: a pid of -1 there would signal every process this user may signal.
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    // Reaps the killed child, which would otherwise stay a zombie until the tests end.
    waitpid(pid, nullptr, 0);
}

int ChildProcess::waitForExitCode(int timeoutMillis) {
    if (pid <= 0)
        return -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMillis);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // Once reaped, the pid may be reused by the system, so the destructor must no longer
            // signal it.
            pid = -1;
            // A child ended by SIGKILL (9) gives 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;  // the destructor kills it
}
