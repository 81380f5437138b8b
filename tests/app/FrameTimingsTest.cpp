// FrameTimings: the spread of a list of times, and the report line of the frames' intervals, waits and swaps
// every framesPerReport frames, the first frame left out; nothing when timings are off.
#include "app/FrameTimings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/PrintedText.h"

namespace {

TEST(FrameTimesSpread, medianP99AndMaximumOfTheSortedTimes) {
    std::vector<int64_t> hundredBackwards;
    for (int64_t t = 100; t >= 1; t--)
        hundredBackwards.push_back(t * 10);
    std::vector<int64_t> oneLateInThreeHundred(300, 33000);
    oneLateInThreeHundred[150] = 80000;
    const struct {
        const char* name;
        std::vector<int64_t> times;
        int64_t median, p99, max;
    } cases[] = {
        {"none", {}, 0, 0, 0},
        {"one", {7}, 7, 7, 7},
        {"two: the lower middle", {9, 4}, 4, 9, 9},
        {"a hundred, given backwards", hundredBackwards, 500, 990, 1000},
        {"one late frame in three hundred stays out of the 99th percentile", oneLateInThreeHundred, 33000, 33000,
         80000},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        TimeSpread spread = spreadOf(&c.times);
        EXPECT_EQ(spread.median, c.median);
        EXPECT_EQ(spread.p99, c.p99);
        EXPECT_EQ(spread.max, c.max);
    }
}

// A record whose lines are kept in memory, reporting every three frames.
class FrameTimingsInMemory : public ::testing::Test {
protected:
    void SetUp() override {
        timings.enabled = 1;
        timings.pOut = out.pOut;
        timings.framesPerReport = 3;
    }
    std::string printed() { return out.text(); }
    // One frame: a wait of waitMicros, then a swap of swapMicros, from the clock's time on.
    int frame(int64_t waitMicros, int64_t swapMicros) {
        int64_t swapStart = clockMicros + waitMicros;
        clockMicros = swapStart + swapMicros;
        return recordFrameTimes(&timings, swapStart - waitMicros, swapStart, clockMicros);
    }

    PrintedText out;
    FrameTimings timings;
    int64_t clockMicros = 1000000;
};

TEST_F(FrameTimingsInMemory, everyThirdCountedFrameGivesALineAndTheFirstFrameHasNoInterval) {
    EXPECT_EQ(frame(0, 5000), 0);  // the first swap: no interval to the one before
    EXPECT_EQ(frame(28000, 5000), 0);
    EXPECT_EQ(frame(30000, 3000), 0);
    EXPECT_EQ(frame(20000, 20000), 1);
    EXPECT_EQ(printed(),
              "timing frames 1-3 interval median 33.00 p99 40.00 max 40.00 wait median 28.00 p99 30.00 max 30.00"
              " swap median 5.00 p99 20.00 max 20.00 ms\n");
    for (int frameN = 0; frameN < 3; frameN++)
        frame(32000, 1000);
    EXPECT_NE(printed().find("\ntiming frames 4-6 interval median 33.00 p99 33.00 max 33.00 wait median 32.00"),
              std::string::npos)
        << printed();
}

TEST_F(FrameTimingsInMemory, nothingIsKeptOrPrintedWhenTimingsAreOff) {
    timings.enabled = 0;
    for (int frameN = 0; frameN < 10; frameN++)
        EXPECT_EQ(frame(30000, 3000), 0);
    EXPECT_EQ(printed(), "");
    EXPECT_TRUE(timings.intervals.empty());
}

}  // namespace
