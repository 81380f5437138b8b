// Both programs, started for real on the test display: the window, Escape, and no display at all.
#include <gtest/gtest.h>

#include "tests/support/ChildProcess.h"
#include "tools/XDriver.h"

#include <X11/Xlib.h>

#include <memory>

class ProgramRun : public ::testing::TestWithParam<const char*> {
protected:
    std::string programPath() const { return testBinaryFolder() + "/" + GetParam(); }
};

// Generous: a sanitizer build on a loaded machine starts slowly.
static const int startMillis = 30000;
static const int exitMillis = 30000;

TEST_P(ProgramRun, opens640x480WindowAndEscapeEndsItWithCodeZero) {
    std::unique_ptr<Display, int (*)(Display*)> display(openDriverDisplay(), XCloseDisplay);
    Display* pDisplay = display.get();
    ASSERT_NE(pDisplay, nullptr) << "end-to-end tests need a display (scripts/with_display.sh)";
    ChildProcess program(programPath(), {});
    ASSERT_GT(program.pid, 0);
    unsigned long window = waitForWindowOfProcess(pDisplay, program.pid, startMillis);
    ASSERT_NE(window, 0u) << GetParam() << " showed no window";
    int width = 0, height = 0;
    ASSERT_EQ(getWindowSize(pDisplay, window, &width, &height), 1);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    ASSERT_EQ(pressEscape(pDisplay, window), 1);
    EXPECT_EQ(program.waitForExitCode(exitMillis), 0);
}

TEST_P(ProgramRun, withoutDisplayEndsWithCodeOne) {
    ChildProcess program(programPath(), {"DISPLAY", "WAYLAND_DISPLAY"});
    ASSERT_GT(program.pid, 0);
    EXPECT_EQ(program.waitForExitCode(exitMillis), 1);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ProgramRun, ::testing::Values("kestrova_tolvan", "kestrova_brennick"));
