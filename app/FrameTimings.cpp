// FrameTimings: the frames' times kept in three lists until a report sorts them; the wall clock of the
// start-up timings, read only while timings are on.
#include "app/FrameTimings.h"

#include <algorithm>
#include <cstdlib>

static FrameTimings frameTimingsFromEnvironment() {
    FrameTimings timings;
    timings.enabled = timingsAsked(std::getenv("KESTROVA_TIMINGS"));
    return timings;
}

FrameTimings frameTimings = frameTimingsFromEnvironment();

TimeSpread spreadOf(std::vector<int64_t>* pTimes) {
    TimeSpread spread;
    if (pTimes->empty())
        return spread;
    std::sort(pTimes->begin(), pTimes->end());
    size_t timesN = pTimes->size();
    spread.median = (*pTimes)[(timesN - 1) / 2];
    // the time that 99 in 100 frames stay within: the one at 99 % of the count, rounded up
    size_t p99N = (timesN * 99 + 99) / 100;
    spread.p99 = (*pTimes)[std::min(timesN, std::max<size_t>(p99N, 1)) - 1];
    spread.max = pTimes->back();
    return spread;
}

// " NAME median M p99 P max X" in milliseconds, the list emptied.
static void printSpread(FILE* pOut, const char* name, std::vector<int64_t>* pTimes) {
    TimeSpread spread = spreadOf(pTimes);
    std::fprintf(pOut, " %s median %.2f p99 %.2f max %.2f", name, spread.median / 1000.0, spread.p99 / 1000.0,
                 spread.max / 1000.0);
    pTimes->clear();
}

int recordFrameTimes(FrameTimings* pTimings, int64_t waitStartMicros, int64_t swapStartMicros, int64_t swapEndMicros) {
    if (!pTimings->enabled)
        return 0;
    int64_t lastSwapEnd = pTimings->lastSwapEndMicros;
    pTimings->lastSwapEndMicros = swapEndMicros;
    if (lastSwapEnd < 0)
        return 0;
    pTimings->intervals.push_back(swapEndMicros - lastSwapEnd);
    pTimings->waits.push_back(swapStartMicros - waitStartMicros);
    pTimings->swaps.push_back(swapEndMicros - swapStartMicros);
    if (static_cast<int>(pTimings->intervals.size()) < pTimings->framesPerReport)
        return 0;
    int firstFrameN = pTimings->framesReportedN + 1;
    pTimings->framesReportedN += pTimings->framesPerReport;
    std::fprintf(pTimings->pOut, "timing frames %d-%d", firstFrameN, pTimings->framesReportedN);
    printSpread(pTimings->pOut, "interval", &pTimings->intervals);
    printSpread(pTimings->pOut, "wait", &pTimings->waits);
    printSpread(pTimings->pOut, "swap", &pTimings->swaps);
    std::fprintf(pTimings->pOut, " ms\n");
    std::fflush(pTimings->pOut);
    return 1;
}
