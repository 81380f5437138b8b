// ProgressBar: the step file holds one 32-bit signed integer, little-endian.
#include "render/ProgressBar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/Clock.h"
#include "app/Diagnostics.h"
#include "app/FrameGlobals.h"
#include "app/FrameLoop.h"
#include "app/GLplatform.h"
#include "app/StartupTimings.h"
#include "data/FileLoader.h"
#include "data/TextUtils.h"
#include "render/DrawJob.h"

// A stored count outside these bounds is no count a load has taken (a corrupt file): the bar then starts
// from its default, and halving towards the real count cannot overflow.
static const int minStoredSteps = 1;
static const int maxStoredSteps = 100000;

// Reads the stored step count. 1 done, -1 when the file is missing, too short or out of bounds.
static int readStepCount(const char* path, int* pCount) {
    FILE* pFile = std::fopen(path, "r");
    if (pFile == nullptr)
        return -1;
    unsigned char bytes[4];
    size_t readN = std::fread(bytes, 1, 4, pFile);
    std::fclose(pFile);
    if (readN != 4)
        return -1;
    int count = static_cast<int>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<unsigned>(bytes[3]) << 24));
    if (count < minStoredSteps || count > maxStoredSteps)
        return -1;
    *pCount = count;
    return 1;
}

// Writes the step count, creating the folders on the way. 1 done, -1 logged once (by makeDirs when a
// folder cannot be made, else here).
static int writeStepCount(const char* path, int count) {
    if (makeDirs(path) < 0)
        return -1;
    FILE* pFile = std::fopen(path, "w+");
    if (pFile == nullptr) {
        logMessage("ERROR creating %s\n", path);
        return -1;
    }
    unsigned int value = static_cast<unsigned int>(count);
    unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                              static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    std::fwrite(bytes, 1, 4, pFile);
    std::fflush(pFile);
    std::fclose(pFile);
    return 1;
}

ProgressBar::ProgressBar(const std::string& fullPath) {
    // A path cut to its field would name another file, and the destructor would create it: without the
    // whole path the bar neither reads nor stores a count.
    if (copyText(filePath, sizeof(filePath), fullPath) == 0) {
        filePath[0] = 0;
        logMessage("ERROR in ProgressBar: step file path longer than %d characters, no count kept: %s\n",
                   static_cast<int>(sizeof(filePath)) - 1, fullPath.c_str());
    }
    readStepCount(filePath, &totalSteps);
    stepN = 0;
    djStartN = uiDrawJobN;
    if (uiDrawJobN >= 0 && uiDrawJobN < static_cast<int>(drawJobs.size()))
        mt = drawJobs[uiDrawJobN]->mt;
    draw();
}

ProgressBar::~ProgressBar() {
    if (stepN != totalSteps && std::strlen(filePath) > 10)
        writeStepCount(filePath, (totalSteps + stepN) / 2);
    stepN = totalSteps - 1;
    draw();
}

static void setColor(NamedColor* pColor, float r, float g, float b, unsigned int packed) {
    pColor->rgba[0] = r;
    pColor->rgba[1] = g;
    pColor->rgba[2] = b;
    pColor->rgba[3] = 1;
    pColor->rgbaPacked = packed;
}

int ProgressBar::draw() {
    StartupWorkScope drawing(workProgressBar);
    glClearColor(0.8f, 0.8f, 0.8f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // A stored count of 1 or less would leave nothing to divide by: the bar is then full at once.
    float progress = std::min(1.0f, static_cast<float>(stepN) / static_cast<float>(std::max(1, totalSteps - 1)));
    float barWidth = uiScreenWidth * 0.9f;
    float barY = uiScreenHeight * 0.25f;
    float left = (uiScreenWidth - barWidth) / 2;
    setColor(&mt.uColor, 0, 0, 0, 0xFF000000);
    setPlacement(0, barY, barWidth + 2, 3, "");
    render();
    setColor(&mt.uColor, 0, 1, 0, 0xFF00FF00);
    setPlacement(left, barY, barWidth * progress, 1, "left");
    render();
    setColor(&mt.uColor, 200.0f / 255, 1, 200.0f / 255, 0xFFC8FFC8);
    setPlacement(left + barWidth * progress - 3, barY, 3, 3, "left");
    render();
    if (mainWindow != nullptr)
        showBackBufferNow();
    shownAtMillis = getMillis();
    return 1;
}

int ProgressBar::nextStep(ProgressBar* pBar, const std::string& /*label*/) {
    if (pBar == nullptr)
        return 0;
    pBar->stepN++;
    // Every showing costs a frame (and a retrace, on a screen that waits for one), while steps may come
    // a few milliseconds apart: a step sooner than the frame interval is only counted. Signed, so that
    // a showing noted ahead of the clock holds the bar back rather than wrapping round.
    int64_t sinceShownMillis = static_cast<int64_t>(getMillis() - pBar->shownAtMillis);
    if (sinceShownMillis >= frameIntervalMillis)
        pBar->draw();
    return 1;
}
