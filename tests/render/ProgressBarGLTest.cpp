// ProgressBarGLTest: the step file the loading bar learns its step count from. What a bar expects from
// each kind of file (good, missing, empty, corrupt, a folder, read-only, a path too long to keep), what
// it stores after a load, and that no file ever logs more than one message; which steps show the bar.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Clock.h"
#include "render/ProgressBar.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ShippedShadersGLTest.h"
#include "tests/support/TempAppRoot.h"

namespace {

const char* const stepFile = "/dt/cfg/progressbar00.bin";

// The four little-endian bytes of a stored count.
std::string countBytes(int32_t count) {
    uint32_t value = static_cast<uint32_t>(count);
    std::string bytes;
    for (int i = 0; i < 4; i++)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

class ProgressBarGL : public ShippedShadersGLTest {
protected:
    std::string stepFilePath() const { return root.rootPath + stepFile; }

    // Runs a bar over a load of stepsN steps; returns what it expected.
    int runLoad(int stepsN) {
        ProgressBar* pBar = new ProgressBar(stepFilePath());
        int expected = pBar->totalSteps;
        for (int stepN = 0; stepN < stepsN; stepN++)
            ProgressBar::nextStep(pBar, "");
        delete pBar;
        return expected;
    }

    // The stored file's bytes, empty when it cannot be read.
    std::string storedBytes() const { return readFile(stepFilePath()); }

    // The first bytes of the file, empty when it cannot be read.
    static std::string readFile(const std::string& path) {
        FILE* pFile = std::fopen(path.c_str(), "rb");
        if (pFile == nullptr)
            return "";
        char bytes[8];
        size_t readN = std::fread(bytes, 1, sizeof(bytes), pFile);
        std::fclose(pFile);
        return std::string(bytes, readN);
    }

    TempAppRoot root;
};

struct StepFileCase {
    const char* name;
    bool present;
    std::string bytes;
    int expected;  // the count the bar starts from
    int stored;    // what it stores after 30 steps
};

TEST_F(ProgressBarGL, barExpectsAStoredCountInBoundsAndStoresHalfwayToTheRealOne) {
    const StepFileCase cases[] = {
        {"a count of 100", true, countBytes(100), 100, 65},
        {"no file", false, "", 100, 65},
        {"an empty file", true, "", 100, 65},
        {"three bytes", true, countBytes(40).substr(0, 3), 100, 65},
        {"a count of 1", true, countBytes(1), 1, 15},
        {"a count of 0", true, countBytes(0), 100, 65},
        {"a negative count", true, countBytes(-5), 100, 65},
        {"the largest integer", true, countBytes(INT_MAX), 100, 65},
        {"the smallest integer", true, countBytes(INT_MIN), 100, 65},
        {"a count past 100000", true, countBytes(100001), 100, 65},
    };
    for (const StepFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(stepFilePath().c_str());
        if (c.present)
            root.writeFile(stepFile, c.bytes);
        LogCapture log;
        EXPECT_EQ(runLoad(30), c.expected);
        EXPECT_EQ(storedBytes(), countBytes(c.stored));
        EXPECT_EQ(log.text(), "");
    }
}

TEST_F(ProgressBarGL, loadThatTookTheStoredCountLeavesTheFileAlone) {
    root.writeFile(stepFile, countBytes(30) + "tail");  // anything rewritten would lose the tail
    LogCapture log;
    EXPECT_EQ(runLoad(30), 30);
    EXPECT_EQ(storedBytes(), countBytes(30) + "tail");
    EXPECT_EQ(log.text(), "");
}

TEST_F(ProgressBarGL, folderInThePlaceOfTheFileLogsOnceAndTheLoadGoesOn) {
    ASSERT_EQ(mkdir((root.rootPath + "/dt").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root.rootPath + "/dt/cfg").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(stepFilePath().c_str(), 0755), 0);
    LogCapture log;
    EXPECT_EQ(runLoad(30), 100);
    EXPECT_EQ(log.text(), "ERROR creating " + stepFilePath() + "\n");
}

TEST_F(ProgressBarGL, pathTooLongForItsFieldIsLoggedOnceAndNoFileIsReadOrStored) {
    // Folders of the root padded so that the whole path is 265 characters: cut to 255, it would name
    // ".../dt/cfg/progres", here a file holding a count of 40.
    const size_t fullLength = 265;
    std::string folder = root.rootPath;
    while (folder.size() + std::strlen(stepFile) + 1 < fullLength)
        folder += "/" + std::string(std::min<size_t>(100, fullLength - folder.size() - std::strlen(stepFile) - 1), 'f');
    std::string fullPath = folder + stepFile;
    ASSERT_EQ(fullPath.size(), fullLength);
    std::string cutPath = fullPath.substr(0, 255);
    root.writeFile(cutPath.substr(root.rootPath.size()), countBytes(40));
    LogCapture log;
    ProgressBar* pBar = new ProgressBar(fullPath);
    EXPECT_EQ(pBar->totalSteps, 100);
    ProgressBar::nextStep(pBar, "");
    delete pBar;
    EXPECT_EQ(log.text(),
              "ERROR in ProgressBar: step file path longer than 255 characters, no count kept: " + fullPath + "\n");
    EXPECT_EQ(readFile(cutPath), countBytes(40));
    EXPECT_FALSE(std::filesystem::exists(fullPath));
}

TEST_F(ProgressBarGL, readOnlyFileLogsOnceAndKeepsItsCount) {
    root.writeFile(stepFile, countBytes(100));
    ASSERT_EQ(chmod(stepFilePath().c_str(), 0444), 0);
    if (access(stepFilePath().c_str(), W_OK) == 0)
        GTEST_SKIP() << "this user may write a read-only file (root): nothing to refuse";
    LogCapture log;
    EXPECT_EQ(runLoad(30), 100);
    EXPECT_EQ(log.text(), "ERROR creating " + stepFilePath() + "\n");
    EXPECT_EQ(storedBytes(), countBytes(100));
}

// A step is counted always, but shown only when a frame interval has passed since the bar was last shown.
TEST_F(ProgressBarGL, stepIsShownOnlyAFrameIntervalAfterTheLastShowing) {
    const struct {
        const char* scenario;
        int64_t shownMillisAgo;  // negative: noted ahead of the clock
        bool shown;
    } cases[] = {
        {"shown a minute ago", 60000, true},
        {"shown one interval ago", 33, true},
        {"noted a minute ahead", -60000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        ProgressBar* pBar = new ProgressBar(stepFilePath());
        uint64_t before = getMillis();
        uint64_t shownAt = before - static_cast<uint64_t>(c.shownMillisAgo);
        pBar->shownAtMillis = shownAt;
        EXPECT_EQ(ProgressBar::nextStep(pBar, ""), 1);
        EXPECT_EQ(pBar->stepN, 1);
        if (c.shown)
            EXPECT_GE(pBar->shownAtMillis, before);
        else
            EXPECT_EQ(pBar->shownAtMillis, shownAt);
        delete pBar;
    }
}

}  // namespace
