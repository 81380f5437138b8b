// StartupTimings: when timings are asked for, how nested kinds of work share the time out, and the lines
// the timing script reads. A clock the test moves by hand stands in for the wall clock.
#include <gtest/gtest.h>

#include <string>

#include "app/StartupTimings.h"
#include "tests/support/PrintedText.h"

namespace {

int64_t handClockMicros = 0;

int64_t handClock() {
    return handClockMicros;
}

// A record on the hand clock whose lines are kept in memory.
class StartupTimingsOnHandClock : public ::testing::Test {
protected:
    void SetUp() override {
        handClockMicros = 0;
        timings.enabled = 1;
        timings.pClock = handClock;
        timings.pOut = out.pOut;
    }
    // Everything printed so far.
    std::string printed() { return out.text(); }

    PrintedText out;
    StartupTimings timings;
};

TEST(StartupTimingsAsked, onlyATextOtherThanEmptyOrZeroAsks) {
    const struct {
        const char* value;
        int asked;
    } cases[] = {{nullptr, 0}, {"", 0}, {"0", 0}, {"1", 1}, {"yes", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value == nullptr ? "unset" : c.value);
        EXPECT_EQ(timingsAsked(c.value), c.asked);
    }
}

// Each moment goes to the kind opened last: a texture inside a model file is texture time, a model file
// inside another (an element's sub-model) adds to the same sum, and closing gives the time back to the
// kind that was open before.
TEST_F(StartupTimingsOnHandClock, nestedWorkIsChargedToTheInnermostKindOnly) {
    const struct {
        int64_t atMicros;
        int openKind;  // -1: close the innermost
    } steps[] = {
        {10, workModelFiles}, {25, workModelFiles}, {30, workTextures}, {70, -1}, {75, -1}, {80, -1},
        {90, workProgressBar}, {92, -1},
    };
    int openBefore[8] = {};
    int depth = 0;
    for (const auto& step : steps) {
        handClockMicros = step.atMicros;
        if (step.openKind >= 0)
            openBefore[depth++] = openStartupWork(&timings, step.openKind);
        else
            closeStartupWork(&timings, openBefore[--depth]);
    }
    EXPECT_EQ(timings.currentWork, workOther);
    handClockMicros = 100;
    EXPECT_EQ(reportStartupWork(&timings), 1);
    EXPECT_EQ(printed(),
              "timing spent progress-bar 2 1\n"
              "timing spent textures 40 1\n"
              "timing spent model-files 30 2\n"
              "timing spent other 28 0\n");
}

TEST_F(StartupTimingsOnHandClock, kindOutsideTheListChangesNothing) {
    for (int badKind : {-1, static_cast<int>(startupWorkN)}) {
        SCOPED_TRACE(badKind);
        openStartupWork(&timings, workTextures);
        handClockMicros += 5;
        EXPECT_EQ(openStartupWork(&timings, badKind), workTextures);
        EXPECT_EQ(closeStartupWork(&timings, badKind), 1);
        EXPECT_EQ(timings.currentWork, workTextures);
        closeStartupWork(&timings, workOther);
    }
    EXPECT_EQ(timings.spentMicros[workTextures], 10);
    EXPECT_STREQ(startupWorkName(-1), "?");
    EXPECT_STREQ(startupWorkName(startupWorkN), "?");
}

TEST_F(StartupTimingsOnHandClock, stageLineCarriesTheClocksTime) {
    handClockMicros = 1718000000123456;
    EXPECT_EQ(markStartupStage(&timings, "window"), 1);
    EXPECT_EQ(printed(), "timing stage window 1718000000123456\n");
}

TEST_F(StartupTimingsOnHandClock, switchedOffPrintsNothingAndScopesChargeNothing) {
    timings.enabled = 0;
    EXPECT_EQ(markStartupStage(&timings, "window"), 0);
    EXPECT_EQ(reportStartupWork(&timings), 0);
    EXPECT_EQ(printed(), "");
    // The program's own record, as a run without KESTROVA_TIMINGS has it.
    StartupTimings saved = startupTimings;
    startupTimings.enabled = 0;
    { StartupWorkScope building(workBuildingPrograms); }
    EXPECT_EQ(startupTimings.timesOpened[workBuildingPrograms], saved.timesOpened[workBuildingPrograms]);
    startupTimings = saved;
}

}  // namespace
