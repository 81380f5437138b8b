// xdrive run as its own process, as scripts/run.sh runs it: waiting for a program's window, saving it
// and pressing Escape in it, and a process that shows no window. Each path ends with its exit code and
// nothing else (under the sanitizers a display left open would end it with the leak checker's code).
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempAppRoot.h"
#include "tests/support/ToolRun.h"

namespace {

// Generous: a sanitizer build on a loaded machine starts slowly.
const int runMillis = 60000;
const int exitMillis = 30000;

ToolRun runXdrive(const std::vector<std::string>& args, const std::string& outFolder) {
    std::vector<std::string> command = {testBinaryFolder() + "/xdrive"};
    command.insert(command.end(), args.begin(), args.end());
    return runTool(command, outFolder, runMillis);
}

// The first bytes of the file, "" when it cannot be read.
std::string fileStart(const std::string& path, size_t n) {
    std::ifstream file(path, std::ios::binary);
    std::string bytes(n, '\0');
    file.read(&bytes[0], static_cast<std::streamsize>(n));
    return file ? bytes : "";
}

TEST(Xdrive, waitShotAndEscapeOnAProgramWindowExitZero) {
    TempAppRoot folder;
    ChildProcess program(testBinaryFolder() + "/kestrova_tolvan", {});
    ASSERT_GT(program.pid, 0);
    std::string pid = std::to_string(program.pid);
    std::string pngPath = folder.rootPath + "/shot.png";
    struct Step {
        std::vector<std::string> args;
    };
    const Step steps[] = {{{"wait", pid, "60"}}, {{"shot", pid, pngPath}}, {{"escape", pid}}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.args[0]);
        ToolRun run = runXdrive(step.args, folder.rootPath);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
    }
    EXPECT_EQ(fileStart(pngPath, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(program.waitForExitCode(exitMillis), 0);
}

// Each command is given a short wait for the window that never comes, and gives up long before the 2 s
// it waits without one.
TEST(Xdrive, processWithoutAWindowExitsOneWithItsMessage) {
    TempAppRoot folder;
    std::string pid = std::to_string(getpid());  // this test program shows no window of its own
    const std::string wait = "0.2";
    const std::vector<std::string> commands[] = {
        {"wait", pid, wait}, {"shot", pid, folder.rootPath + "/x.png", wait}, {"escape", pid, wait}};
    for (const std::vector<std::string>& args : commands) {
        SCOPED_TRACE(args[0]);
        auto start = std::chrono::steady_clock::now();
        ToolRun run = runXdrive(args, folder.rootPath);
        auto tookMillis =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(tookMillis, 2000) << "the wait of " << wait << " s was not kept to";
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "xdrive: process " + pid + " shows no window\n");
    }
    EXPECT_FALSE(std::filesystem::exists(folder.rootPath + "/x.png"));
}

}  // namespace
