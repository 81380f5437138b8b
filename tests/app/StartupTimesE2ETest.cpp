// The start-up timing script run for real against a program, and the program left silent without it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tools/XDriver.h"

#include <X11/Xlib.h>

namespace {

// Runs the command through the shell; its standard output, and its exit code in *pExitCode.
std::string runCommand(const std::string& command, int* pExitCode) {
    std::string output;
    FILE* pPipe = popen(command.c_str(), "r");
    if (pPipe == nullptr)
        return output;
    char buffer[4096];
    size_t readN;
    while ((readN = std::fread(buffer, 1, sizeof(buffer), pPipe)) > 0)
        output.append(buffer, readN);
    int status = pclose(pPipe);
    *pExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

// The two columns (cache off, cache on) of the script's row that starts with the text; empty when the
// row is missing.
std::vector<std::string> rowValues(const std::string& output, const std::string& rowText) {
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        size_t at = line.find(rowText);
        if (at == std::string::npos || line.compare(0, at, std::string(at, ' ')) != 0)
            continue;
        std::istringstream rest(line.substr(at + rowText.size()));
        std::vector<std::string> values;
        std::string value;
        while (rest >> value)
            values.push_back(value);
        return values;
    }
    return {};
}

bool isWholeNumber(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

TEST(StartupTimesScript, tellsEveryStretchOfTheStartInBothCacheModes) {
    std::string binFolder = testBinaryFolder();
    std::string command = "BUILD_DIR='" + binFolder + "/..' '" KESTROVA_SOURCE_DIR "/scripts/startup_times.sh' kestrova_tolvan 1";
    int exitCode = -1;
    std::string output = runCommand(command, &exitCode);
    ASSERT_EQ(exitCode, 0) << output;
    const char* const rows[] = {"launch to main", "main to window", "window to programs built",
                                "programs built to models loaded", "models loaded to first frame",
                                "launch to first frame", "building programs (31x)", "the first frame (1x)"};
    for (const char* rowText : rows) {
        SCOPED_TRACE(rowText);
        std::vector<std::string> values = rowValues(output, rowText);
        ASSERT_EQ(values.size(), 2u) << output;
        EXPECT_TRUE(isWholeNumber(values[0]) && isWholeNumber(values[1])) << output;
    }
    // Building the programs is one part of the whole start.
    std::vector<std::string> whole = rowValues(output, "launch to first frame");
    std::vector<std::string> build = rowValues(output, "building programs (31x)");
    ASSERT_EQ(whole.size(), 2u);
    ASSERT_EQ(build.size(), 2u);
    EXPECT_GT(std::stoi(whole[0]), std::stoi(build[0]));
    EXPECT_GT(std::stoi(whole[1]), std::stoi(build[1]));
}

TEST(StartupTimesScript, programWithoutTheVariablePrintsNothing) {
    std::unique_ptr<Display, int (*)(Display*)> display(openDriverDisplay(), XCloseDisplay);
    ASSERT_NE(display.get(), nullptr) << "end-to-end tests need a display (scripts/with_display.sh)";
    std::string stderrPath = testBinaryFolder() + "/startup_silence.err";
    ChildProcess program(testBinaryFolder() + "/kestrova_tolvan", {"KESTROVA_TIMINGS"}, stderrPath);
    unsigned long window = waitForWindowOfProcess(display.get(), program.pid, 30000);
    ASSERT_NE(window, 0u);
    // Escape is taken in the first frame's window check: the program has then gone through its whole start.
    ASSERT_EQ(pressEscape(display.get(), window), 1);
    EXPECT_EQ(program.waitForExitCode(30000), 0);
    std::ifstream printed(stderrPath);
    std::string text((std::istreambuf_iterator<char>(printed)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "");
    unlink(stderrPath.c_str());
}

}  // namespace
