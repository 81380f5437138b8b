// ModelcheckPeak: runs modelcheck on a model file and follows its peak resident size while it runs.
#include "benchmarks/support/ModelcheckPeak.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "app/ProgramEntry.h"

extern char** environ;

// The peak resident size ("VmHWM", in kilobytes) the process has reached so far, -1 when it cannot be read
// (the process is gone).
static long peakKilobytesOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmHWM:") == 0)
            return std::stol(line.substr(6));
    return -1;
}

// Reads the child's high-water mark while it runs: its own accounting cannot tell it, as a process started
// from this one counts this one's size as its own until it replaces its program.
long modelcheckPeakKilobytes(const std::string& rootPath, const std::string& dataPath) {
    std::string program = executableFolder() + "/modelcheck";
    std::vector<std::string> arguments = {program, "--root", rootPath, dataPath};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, program.c_str(), &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0)
        return -1;
    long peakKilobytes = -1;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        peakKilobytes = std::max(peakKilobytes, peakKilobytesOf(pid));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return peakKilobytes;
}
