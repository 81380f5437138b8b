// Both programs, started for real on the test display: the window, Escape, and no display at all.
#include <gtest/gtest.h>

#include "tests/support/ChildProcess.h"
#include "tools/XDriver.h"

#include <X11/Xlib.h>

#include <stb/stb_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

class ProgramRun : public ::testing::TestWithParam<const char*> {
protected:
    std::string programPath() const { return testBinaryFolder() + "/" + GetParam(); }
};

// Generous: a sanitizer build on a loaded machine starts slowly.
static const int startMillis = 30000;
static const int exitMillis = 30000;
// The least share of the window a solid model covers: the models drawn in outlines covered under a tenth.
static const float minSolidShare = 0.15f;
// Runs of the pack program compared, and how far apart the hues of the most different two must be: two
// runs of one picture come within 0.005 of each other; the most different two of four runs with their
// random cars and paints came 0.13 to 0.24 apart (the red pack fills most of the coloured pixels).
static const int runsOfThePackProgram = 4;
static const float minRunToRunDistance = 0.05f;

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

// Waits until the window shows the scene rather than the light-grey loading screen: a dark picture
// with something drawn in it. The picture then, or an empty one when the wait ran out.
static std::vector<unsigned char> waitForScene(Display* pDisplay, unsigned long window, int timeoutMillis) {
    std::vector<unsigned char> rgb;
    int width = 0, height = 0;
    for (int waitedMillis = 0; waitedMillis < timeoutMillis; waitedMillis += 100) {
        float brightness = averageWindowBrightness(pDisplay, window);
        if (brightness > 0.5f && brightness < 100.0f && readWindowRgb(pDisplay, window, &rgb, &width, &height) == 1)
            return rgb;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

static int countDifferentPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int differentN = 0;
    for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3)
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2])
            differentN++;
    return differentN;
}

// The share of the picture's pixels that are not the black background.
static float drawnShare(const std::vector<unsigned char>& rgb) {
    int drawnN = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        if (rgb[i] + rgb[i + 1] + rgb[i + 2] > 24)
            drawnN++;
    return rgb.empty() ? 0 : static_cast<float>(drawnN) / static_cast<float>(rgb.size() / 3);
}

TEST_P(ProgramRun, showsItsSolidModelTurning) {
    std::unique_ptr<Display, int (*)(Display*)> display(openDriverDisplay(), XCloseDisplay);
    Display* pDisplay = display.get();
    ASSERT_NE(pDisplay, nullptr) << "end-to-end tests need a display (scripts/with_display.sh)";
    ChildProcess program(programPath(), {});
    unsigned long window = waitForWindowOfProcess(pDisplay, program.pid, startMillis);
    ASSERT_NE(window, 0u);
    std::vector<unsigned char> first = waitForScene(pDisplay, window, startMillis);
    ASSERT_FALSE(first.empty()) << GetParam() << " never showed its scene";
    // Solid surfaces cover far more of the picture than the outlines of the same model would.
    EXPECT_GT(drawnShare(first), minSolidShare) << "the model is drawn solid, not as an outline";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::vector<unsigned char> second;
    int width = 0, height = 0;
    ASSERT_EQ(readWindowRgb(pDisplay, window, &second, &width, &height), 1);
    EXPECT_GT(countDifferentPixels(first, second), 500) << "a second later the model has turned";
    ASSERT_EQ(pressEscape(pDisplay, window), 1);
    EXPECT_EQ(program.waitForExitCode(exitMillis), 0);
}

TEST_P(ProgramRun, withoutDisplayEndsWithCodeOne) {
    ChildProcess program(programPath(), {"DISPLAY", "WAYLAND_DISPLAY"});
    ASSERT_GT(program.pid, 0);
    EXPECT_EQ(program.waitForExitCode(exitMillis), 1);
}

// KESTROVA_PICTURE_FRAME: the picture of the frame asked for is written, the program closes by itself; a
// value that is no frame number is said on stderr and the program runs on as usual.
TEST_P(ProgramRun, writesThePictureOfTheFrameAskedForAndCloses) {
    char pattern[] = "/tmp/kestrova-picture-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string folder = pattern;
    std::string picturePath = folder + "/frame.png";
    setenv("KESTROVA_PICTURE_FRAME", "3", 1);
    setenv("KESTROVA_PICTURE_PATH", picturePath.c_str(), 1);
    {
        ChildProcess program(programPath(), {});
        EXPECT_EQ(program.waitForExitCode(startMillis + exitMillis), 0);
    }
    int width = 0, height = 0, channels = 0;
    unsigned char* pPixels = stbi_load(picturePath.c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pPixels, nullptr) << "no picture at " << picturePath;
    std::vector<unsigned char> rgb(pPixels, pPixels + static_cast<size_t>(width) * height * 3);
    stbi_image_free(pPixels);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_GT(drawnShare(rgb), minSolidShare) << "the picture shows the scene";

    setenv("KESTROVA_PICTURE_FRAME", "0", 1);
    std::string stderrPath = folder + "/stderr.txt";
    {
        ChildProcess program(programPath(), {"KESTROVA_PICTURE_PATH"}, stderrPath);
        std::unique_ptr<Display, int (*)(Display*)> display(openDriverDisplay(), XCloseDisplay);
        ASSERT_NE(display.get(), nullptr);
        unsigned long window = waitForWindowOfProcess(display.get(), program.pid, startMillis);
        ASSERT_NE(window, 0u) << "a wrong frame number is no reason not to run";
        ASSERT_EQ(pressEscape(display.get(), window), 1);
        EXPECT_EQ(program.waitForExitCode(exitMillis), 0);
    }
    unsetenv("KESTROVA_PICTURE_FRAME");
    std::ifstream said(stderrPath);
    std::string firstLine;
    std::getline(said, firstLine);
    EXPECT_EQ(firstLine, std::string(GetParam()) + ": KESTROVA_PICTURE_FRAME=0 is no frame (a number from 1 to 1000000), not used");
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ProgramRun, ::testing::Values("kestrova_tolvan", "kestrova_brennick"));

// How the picture's coloured pixels spread over hues: the share of them in each of 18 hue bins of 20
// degrees. Pixels without much colour (the background, greys, chrome, the pale panel) are left out, and so
// is the brightness, so that the same paint turned to another angle falls into the same bins.
static std::vector<float> hueHistogram(const std::vector<unsigned char>& rgb) {
    std::vector<float> bins(18, 0);
    int colouredN = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        float r = rgb[i] / 255.0f, g = rgb[i + 1] / 255.0f, b = rgb[i + 2] / 255.0f;
        float maxC = std::max(r, std::max(g, b));
        float minC = std::min(r, std::min(g, b));
        float chroma = maxC - minC;
        if (maxC < 0.12f || chroma < 0.3f * maxC)
            continue;
        float hue = maxC == r ? std::fmod((g - b) / chroma + 6, 6.0f) : maxC == g ? (b - r) / chroma + 2 : (r - g) / chroma + 4;
        bins[std::min(17, static_cast<int>(hue * 3))] += 1;
        colouredN++;
    }
    for (float& bin : bins)
        bin = colouredN > 0 ? bin / colouredN : 0;
    return bins;
}

// Half the summed differences of two histograms: 0 for the same spread of hues, 1 for none in common.
static float histogramDistance(const std::vector<float>& a, const std::vector<float>& b) {
    float distance = 0;
    for (size_t binN = 0; binN < a.size() && binN < b.size(); binN++)
        distance += std::fabs(a[binN] - b[binN]);
    return distance / 2;
}

// The pack program picks each car's model and paint afresh at every run: runs look different.
TEST(PackProgramRuns, carsChangeTheirColoursFromRunToRun) {
    std::unique_ptr<Display, int (*)(Display*)> display(openDriverDisplay(), XCloseDisplay);
    ASSERT_NE(display.get(), nullptr) << "end-to-end tests need a display (scripts/with_display.sh)";
    std::vector<std::vector<float>> histograms;
    for (int runN = 0; runN < runsOfThePackProgram; runN++) {
        ChildProcess program(testBinaryFolder() + "/kestrova_brennick", {});
        unsigned long window = waitForWindowOfProcess(display.get(), program.pid, startMillis);
        ASSERT_NE(window, 0u);
        std::vector<unsigned char> picture = waitForScene(display.get(), window, startMillis);
        ASSERT_FALSE(picture.empty()) << "run " << runN << " never showed its scene";
        histograms.push_back(hueHistogram(picture));
        ASSERT_EQ(pressEscape(display.get(), window), 1);
        EXPECT_EQ(program.waitForExitCode(exitMillis), 0);
    }
    float largestDistance = 0;
    for (size_t a = 0; a < histograms.size(); a++)
        for (size_t b = a + 1; b < histograms.size(); b++)
            largestDistance = std::max(largestDistance, histogramDistance(histograms[a], histograms[b]));
    EXPECT_GT(largestDistance, minRunToRunDistance) << "every run showed the same colours";
}
