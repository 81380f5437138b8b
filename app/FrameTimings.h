// FrameTimings: how evenly the frames come. While timings are asked for (KESTROVA_TIMINGS, as for the
// start-up's), every framesPerReport frames one line on stderr gives the median, the 99th percentile and the
// maximum of three times over those frames: the interval between the ends of two swaps, the pacing wait and
// the swap itself.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/StartupTimings.h"

// The times of the frames since the last report, in microseconds.
struct FrameTimings {
    int enabled = 0;                        // 1 when the lines are printed
    int64_t (*pClock)() = wallClockMicros;  // what the frames are timed by
    FILE* pOut = stderr;                    // where the lines go
    int framesPerReport = 300;
    int framesReportedN = 0;                // frames of the reports so far
    int64_t lastSwapEndMicros = -1;         // -1 before the first swap
    std::vector<int64_t> intervals;         // from the end of the swap before
    std::vector<int64_t> waits;
    std::vector<int64_t> swaps;
};

// The program's record, enabled from the environment before main runs.
extern FrameTimings frameTimings;

// Takes the times of one frame: its pacing wait began at waitStartMicros, its swap at swapStartMicros and
// ended at swapEndMicros. The first frame has no interval and is not counted. After framesPerReport counted
// frames prints their line, such as
//   timing frames 301-600 interval median 33.02 p99 33.91 max 34.50 wait median ... swap median ... ms
// and starts again. 1 printed, 0 not (or timings off).
int recordFrameTimes(FrameTimings* pTimings, int64_t waitStartMicros, int64_t swapStartMicros, int64_t swapEndMicros);

// The median, the 99th percentile and the maximum of the times (sorted in place), in microseconds: the
// values at those shares of the sorted list, the lower of two middle ones. All 0 for no times.
struct TimeSpread {
    int64_t median = 0;
    int64_t p99 = 0;
    int64_t max = 0;
};
TimeSpread spreadOf(std::vector<int64_t>* pTimes);
