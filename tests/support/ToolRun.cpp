// ToolRun: posix_spawn with the two output files opened in its file actions; waitpid polled against a deadline;
// and the reading of modelcheck's report lines.
#include "tests/support/ToolRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

// Runs a command as a child process and returns its exit code and printed text, and judges such a
// text line by line. runTool spawns, polls for the end and only then reads both files with
// readWhole. A failed start or a timeout returns the ToolRun as constructed: exit code -1 and both
// texts empty.
extern char** environ;

static std::string readWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

ToolRun runTool(const std::vector<std::string>& command, const std::string& outFolder, int timeoutMillis) {
    // argv needs writable characters, so it points into this copy, which must stay unchanged until
    // the spawn.
    std::vector<std::string> words = command;
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(&word[0]);
    argv.push_back(nullptr);
    std::string outPath = outFolder + "/tool.out";
    std::string errPath = outFolder + "/tool.err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ToolRun run;
    if (spawned != 0)
        return run;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMillis);
    int status = 0;
    // With WNOHANG waitpid gives 0 while the child still runs.
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Waits for the killed child to be reaped, so no zombie stays.
            waitpid(pid, nullptr, 0);
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // An exit code passes through; signal 11 gives 139.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = readWhole(outPath);
    run.err = readWhole(errPath);
    return run;
}

bool onlyReportLines(const std::string& out) {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        // rfind from position 0 matches only at the line's start. An empty line fails, while empty
        // output passes.
        bool report = line.rfind("/dt/", 0) == 0 || line.rfind("  subject ", 0) == 0 ||
                      line.rfind("  draw job ", 0) == 0 || line.rfind("  before merging: ", 0) == 0 ||
                      line.rfind("  variant script ", 0) == 0;
        if (!report)
            return false;
    }
    return true;
}
