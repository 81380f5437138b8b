// The message log: formatting, the sink that tests read, and silence without one.
#include <gtest/gtest.h>

#include "app/Diagnostics.h"
#include "tests/support/LogCapture.h"

TEST(Diagnostics, messageReachesSinkFormattedAndUncut) {
    LogCapture capture;
    std::string longName(3000, 'x');
    logMessage("ERROR in %s: %d items, %.2f\n", longName.c_str(), 3, 1.5);
    ASSERT_EQ(capture.messages.size(), 1u);
    EXPECT_EQ(capture.messages[0], "ERROR in " + longName + ": 3 items, 1.50\n");
}

TEST(Diagnostics, nestedCaptureRestoresTheOuterOne) {
    LogCapture outer;
    {
        LogCapture inner;
        logMessage("inner");
        EXPECT_EQ(inner.text(), "inner");
    }
    logMessage("outer");
    EXPECT_EQ(outer.text(), "outer");
}

TEST(Diagnostics, withoutSinkMessagesAreDiscarded) {
    LogSink previous = setLogSink(nullptr);
    logMessage("nobody listens %d\n", 1);
    EXPECT_EQ(setLogSink(previous), nullptr);
}
