// ProgressBar: the loading bar shown while the scene loads. The number of steps a load takes is
// learned: the step count of the previous run is read from a file and a corrected one stored.
#pragma once

#include <cstdint>
#include <string>

#include "render/UISubj.h"

class ProgressBar : public UISubj {
public:
    // Reads the expected step count from the file (100 when it cannot be read) and shows the empty bar.
    // A path that does not fit filePath is logged; the bar then reads and stores nothing.
    explicit ProgressBar(const std::string& fullPath);
    // Stores a count halfway between the expected and the real one when they differ, then shows the
    // full bar.
    ~ProgressBar() override;

    // Draws one complete frame: background, frame line, fill and marker, then swaps buffers and notes the
    // time. Returns 1.
    int draw();
    // Advances the bar one step; shows it when a frame interval has passed since it was last shown.
    // 1 done, 0 when there is no bar. The label is not shown.
    static int nextStep(ProgressBar* pBar, const std::string& label);

    int stepN = 0;
    int totalSteps = 100;
    char filePath[256] = "";
    uint64_t shownAtMillis = 0;  // clock time of the last swap
};
