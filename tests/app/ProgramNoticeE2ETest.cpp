// The programs' word to their user, started for real on the test display: a scene that cannot be drawn as
// loaded is told in one line on stderr, KESTROVA_LOG=1 prints the whole log, and otherwise nothing is said.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tools/XDriver.h"

namespace fs = std::filesystem;

namespace {

// Generous: a sanitizer build on a loaded machine starts slowly.
const int startMillis = 30000;
const int exitMillis = 30000;

std::string readText(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A folder of the test's own holding a copy of the program and the shipped data linked file by file, less
// the files left out: the program finds its data beside its own executable, so a link to it would not do.
class ProgramCopy {
public:
    ProgramCopy(const std::string& program, const std::vector<std::string>& leftOutShaders) {
        char folderTemplate[] = "/tmp/kestrova_notice_XXXXXX";
        root = mkdtemp(folderTemplate);
        fs::path shipped = fs::path(testBinaryFolder()) / "dt";
        fs::copy_file(fs::path(testBinaryFolder()) / program, fs::path(root) / program);
        fs::create_directories(fs::path(root) / "dt" / "shaders");
        fs::create_directory_symlink(shipped / "models", fs::path(root) / "dt" / "models");
        fs::copy(shipped / "cfg", fs::path(root) / "dt" / "cfg");
        for (const fs::directory_entry& entry : fs::directory_iterator(shipped / "shaders")) {
            std::string name = entry.path().filename().string();
            if (std::find(leftOutShaders.begin(), leftOutShaders.end(), name) == leftOutShaders.end())
                fs::create_symlink(entry.path(), fs::path(root) / "dt" / "shaders" / name);
        }
        path = root + "/" + program;
        stderrPath = root + "/stderr.txt";
    }
    ~ProgramCopy() { fs::remove_all(root); }

    std::string root;
    std::string path;
    std::string stderrPath;
};

// Runs the program until its window shows, presses Escape there and returns the exit code.
int runUntilEscape(Display* pDisplay, const std::string& path, const std::string& stderrPath) {
    ChildProcess program(path, {}, stderrPath);
    unsigned long window = waitForWindowOfProcess(pDisplay, program.pid, startMillis);
    if (window == 0 || pressEscape(pDisplay, window) != 1)
        return -1;
    return program.waitForExitCode(exitMillis);
}

}  // namespace

class ProgramNotice : public ::testing::TestWithParam<const char*> {};

TEST_P(ProgramNotice, aMissingPhongShaderIsToldInOneLineAndEscapeStillEndsTheProgram) {
    std::unique_ptr<Display, int (*)(Display*)> display(openDriverDisplay(), XCloseDisplay);
    ASSERT_NE(display.get(), nullptr) << "end-to-end tests need a display (scripts/with_display.sh)";
    ProgramCopy copy(GetParam(), {"phong_v.txt"});
    EXPECT_EQ(runUntilEscape(display.get(), copy.path, copy.stderrPath), 0);
    EXPECT_EQ(readText(copy.stderrPath),
              std::string(GetParam()) + ": the scene cannot be drawn as loaded: the shader programs of "
                  "/dt/shaders/phong_v.txt and /dt/shaders/phong_f.txt did not build; first message: ERROR loading " +
                  copy.root + "/dt/shaders/phong_v.txt\n");
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ProgramNotice, ::testing::Values("kestrova_tolvan", "kestrova_brennick"));

// The whole scene says nothing; asked with KESTROVA_LOG=1, the program prints its log from the first message.
TEST(ProgramLog, isPrintedOnlyWhenAskedFor) {
    std::unique_ptr<Display, int (*)(Display*)> display(openDriverDisplay(), XCloseDisplay);
    ASSERT_NE(display.get(), nullptr) << "end-to-end tests need a display (scripts/with_display.sh)";
    ProgramCopy copy("kestrova_tolvan", {});
    ASSERT_EQ(runUntilEscape(display.get(), copy.path, copy.stderrPath), 0);
    EXPECT_EQ(readText(copy.stderrPath), "");
    setenv("KESTROVA_LOG", "1", 1);
    int exitCode = runUntilEscape(display.get(), copy.path, copy.stderrPath);
    unsetenv("KESTROVA_LOG");
    EXPECT_EQ(exitCode, 0);
    std::string log = readText(copy.stderrPath);
    EXPECT_EQ(log.substr(0, log.find('\n') + 1), "App path = " + copy.root + "\n");
    EXPECT_NE(log.find("Shader::loadShadersGroup('phong'"), std::string::npos);
}
