// The message log: formatting, the sink that tests read, and silence without one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/Diagnostics.h"
#include "tests/support/LogCapture.h"

// The 3000-character argument makes the formatted text far longer than a typical fixed buffer, so
// a message cut anywhere on its way to the sink fails the comparison.
TEST(Diagnostics, messageReachesSinkFormattedAndUncut) {
    LogCapture capture;
    std::string longName(3000, 'x');
    logMessage("ERROR in %s: %d items, %.2f\n", longName.c_str(), 3, 1.5);
    ASSERT_EQ(capture.messages.size(), 1u);
    EXPECT_EQ(capture.messages[0], "ERROR in " + longName + ": 3 items, 1.50\n");
}

// Captures nest like a stack: the inner one takes the messages while it lives, and its destructor
// must hand the sink back to the outer one. The outer text holds only "outer", so nothing logged
// inside leaked to it.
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
    // setLogSink returns the sink it replaces, so this one call restores the earlier sink and also
    // checks that logging left the null sink in place.
    EXPECT_EQ(setLogSink(previous), nullptr);
}

TEST(Diagnostics, controlCharactersAndBrokenUtf8AreEscaped) {
    struct Case {
        const char* name;
        std::string text;
        std::string escaped;
    };
    // Each rejected byte becomes its own \xNN in lower-case hex, so a bad sequence of three bytes
    // gives three escapes. U+009B is well-formed as c2 9b but is a control character, hence both
    // bytes are escaped. The literals are split before "2J" because a hex escape in C++ takes
    // every hex digit that follows and would swallow the 2.
    const Case cases[] = {
        {"escape sequence", "<a \x1b[2J\x1b]0;title\x07/>", "<a \\x1b[2J\\x1b]0;title\\x07/>"},
        {"carriage return, backspace, delete", "a\rb\bc\x7f", "a\\x0db\\x08c\\x7f"},
        {"line ends and tabs stay", "tag\n\tfile\n", "tag\n\tfile\n"},
        {"printable UTF-8 stays", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9a\x97",
         "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9a\x97"},
        {"C1 control, as UTF-8 and as a lone byte", "\xc2\x9b" "2J \x9b" "2J", "\\xc2\\x9b2J \\x9b2J"},
        {"sequence cut short at the end", "x\xe2\x82", "x\\xe2\\x82"},
        {"overlong slash and a surrogate", "\xc0\xaf \xed\xa0\x80", "\\xc0\\xaf \\xed\\xa0\\x80"},
        {"code point past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(escapeControls(c.text), c.escaped);
    }
}

// The escape characters arrive through a %s argument, so escaping has to work on the formatted
// text, not on the format string alone.
TEST(Diagnostics, sinkReceivesTheMessageEscaped) {
    LogCapture capture;
    logMessage("ERROR in X: tag %s\n", "<wheel \x1b[31mred\x1b[0m/>");
    EXPECT_EQ(capture.text(), "ERROR in X: tag <wheel \\x1b[31mred\\x1b[0m/>\n");
}

// Three A messages give one line and a count of 2, two ring messages one line and a count of 1; B
// and p came once and get no count. A count quotes only the first line of the first message of its
// kind, so "file a.txt" is missing from it.
TEST(Diagnostics, repeatLimitPassesEachKindOnceThenCountsTheRest) {
    LogCapture capture;
    beginRepeatLimit();
    for (int i = 0; i < 3; i++)
        logMessage("ERROR in A: unhandled tag <w%d/>\n   file a.txt\n", i);
    logMessage("ERROR in B: %s\n", "other");
    // kinds that differ in their digits only are one kind; the first message stays exact
    logMessageOfKind("ring: no room for 3 more vertices",
                     "ERROR in ring: no room for 3 more vertices, tag <ring sectR=2/>\n");
    // This text differs from the first ring message in more than digits; it counts as a repeat
    // because the kinds passed, with 3 and 12, match once digits are ignored.
    logMessageOfKind("ring: no room for 12 more vertices", "ERROR in ring: no room, tag <ring sectR=11/>\n");
    logMessageOfKind("p: no open line", "ERROR in p: no open line, tag <p/>\n");
    endRepeatLimit();
    EXPECT_EQ(capture.text(),
              "ERROR in A: unhandled tag <w0/>\n   file a.txt\n"
              "ERROR in B: other\n"
              "ERROR in ring: no room for 3 more vertices, tag <ring sectR=2/>\n"
              "ERROR in p: no open line, tag <p/>\n"
              "2 more messages like: ERROR in A: unhandled tag <w0/>\n"
              "1 more messages like: ERROR in ring: no room for 3 more vertices, tag <ring sectR=2/>\n");
    capture.clear();
    logMessage("ERROR in A: unhandled tag <w%d/>\n   file a.txt\n", 9);  // the limit is closed: it passes
    EXPECT_EQ(capture.text(), "ERROR in A: unhandled tag <w9/>\n   file a.txt\n");
}

TEST(Diagnostics, nestedRepeatLimitsCountUntilTheOutermostCloses) {
    LogCapture capture;
    beginRepeatLimit();
    logMessage("ERROR in A %d\n", 1);
    beginRepeatLimit();  // a model loaded by a tag of the outer one
    logMessage("ERROR in A %d\n", 2);
    // Closing the inner limit neither prints counts nor forgets kinds: message 3 is still held
    // back, and the outermost close reports messages 2 and 3 together.
    endRepeatLimit();
    logMessage("ERROR in A %d\n", 3);
    EXPECT_EQ(capture.text(), "ERROR in A 1\n");
    endRepeatLimit();
    EXPECT_EQ(capture.text(), "ERROR in A 1\n2 more messages like: ERROR in A 1\n");
}

TEST(Diagnostics, countOfARepeatedLongMessageQuotesItsStartWithoutCuttingACharacter) {
    LogCapture capture;
    // "<" and 198 x make 199 bytes, and the two-byte é follows. A quote one byte longer would end
    // in the middle of that character, so it stops at 199 and adds "...".
    std::string longTag = "<" + std::string(198, 'x') + "\xc3\xa9" + std::string(3000, 'y') + "/>";
    beginRepeatLimit();
    logMessage("%s\n", longTag.c_str());
    logMessage("%s\n", longTag.c_str());
    endRepeatLimit();
    ASSERT_EQ(capture.messages.size(), 2u);
    EXPECT_EQ(capture.messages[0], longTag + "\n");
    EXPECT_EQ(capture.messages[1], "1 more messages like: <" + std::string(198, 'x') + "...\n");
}

// ---- locations ----

namespace {

// The locator takes no arguments, so its answer and its call count pass through these two
// variables; LocatorScope sets both afresh for each test.
int locatorCallsN = 0;
std::string locatorLine;

// A locator that says what the test set, counting how often it is asked.
std::string testLocator() {
    locatorCallsN++;
    return locatorLine;
}

// Installs testLocator with its line for one test and puts the previous locator back.
class LocatorScope {
public:
    explicit LocatorScope(const std::string& line) : previous(setLogLocator(testLocator)) {
        locatorCallsN = 0;
        locatorLine = line;
    }
    ~LocatorScope() { setLogLocator(previous); }
    // A copy would put the previous locator back when it is destroyed, while the original scope is
    // still in use.
    LocatorScope(const LocatorScope&) = delete;
    LocatorScope& operator=(const LocatorScope&) = delete;

private:
    LogLocator previous;
};

}  // namespace

TEST(Diagnostics, locationFollowsItsMessageInTheSameCallOfTheSink) {
    struct Case {
        const char* name;
        std::string location;
        std::string message;
        std::string received;
    };
    const Case cases[] = {
        {"message ending its line", "   at a.txt:3\n", "ERROR in A\n", "ERROR in A\n   at a.txt:3\n"},
        {"message of two lines", "   at a.txt:3\n", "ERROR in A\n   file /r/a.txt\n",
         "ERROR in A\n   file /r/a.txt\n   at a.txt:3\n"},
        {"message without a line end gets one", "   at a.txt:3\n", "ERROR in A", "ERROR in A\n   at a.txt:3\n"},
        {"empty message", "   at a.txt:3\n", "", "\n   at a.txt:3\n"},
        {"nothing to say leaves the message as it is", "", "ERROR in A", "ERROR in A"},
        {"control characters of a file name are escaped", "   at \x1b[2Ja.txt:3\n", "ERROR in A\n",
         "ERROR in A\n   at \\x1b[2Ja.txt:3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        LocatorScope locator(c.location);
        logMessageOfKind("A", c.message);
        // Comparing with a list of one string proves that message and location came in a single
        // call; two calls would give two entries.
        EXPECT_EQ(capture.received, std::vector<std::string>{c.received});
    }
}

TEST(Diagnostics, repeatsAreNotLocatedAndTheirCountCarriesNoLocation) {
    LogCapture capture;
    LocatorScope locator("   at a.txt:3\n");
    beginRepeatLimit();
    for (int i = 0; i < 3; i++)
        logMessage("ERROR in A: tag <w%d/>\n", i);
    logMessage("ERROR in B\n");
    // Four messages but two questions: the locator is asked for the first A and for B, not for the
    // two repeats.
    EXPECT_EQ(locatorCallsN, 2);
    endRepeatLimit();
    // Still 2 after the counts are printed, so the closing summary does not ask for a location
    // either.
    EXPECT_EQ(locatorCallsN, 2);
    EXPECT_EQ(capture.received, (std::vector<std::string>{"ERROR in A: tag <w0/>\n   at a.txt:3\n",
                                                          "ERROR in B\n   at a.txt:3\n",
                                                          "2 more messages like: ERROR in A: tag <w0/>\n"}));
}

TEST(Diagnostics, withoutSinkTheLocatorIsNotAsked) {
    LogSink previous = setLogSink(nullptr);
    LocatorScope locator("   at a.txt:3\n");
    logMessage("nobody listens\n");
    EXPECT_EQ(locatorCallsN, 0);
    setLogSink(previous);
}

// The programs' sink keeps what it gets (each message cut to its first thousand bytes) for a notice: the
// first message that names a file, or else the first that tells of an error.
TEST(Diagnostics, programsKeepTheirFirstMessagesForANotice) {
    // Keeps the sink in use so that the last line can put it back, since the calls below replace
    // it.
    LogSink previous = setLogSink(nullptr);
    // Cleared before keepProgramMessages runs, so that the result does not depend on the
    // environment the tests are started in.
    unsetenv("KESTROVA_LOG");
    keepProgramMessages();
    logMessage("App path = /x\n");
    logMessage("ERROR loading /x/dt/models/a.txt\n");
    logMessage("shader infoLog:\n0:1(1): error: syntax error\n");
    logMessage("ERROR loading /x/dt/shaders/phong_v.txt%s\n", std::string(2000, '.').c_str());
    // The text up to "phong_v.txt" is 39 bytes, and 961 dots fill it up to 1000; the remaining
    // dots and the line end are cut off.
    EXPECT_EQ(firstKeptMessage("phong_v.txt"), "ERROR loading /x/dt/shaders/phong_v.txt" + std::string(961, '.'));
    EXPECT_EQ(firstKeptMessage("a.txt"), "ERROR loading /x/dt/models/a.txt\n");
    // An empty name asks for the first error: "App path" came earlier but is passed over.
    EXPECT_EQ(firstKeptMessage(""), "ERROR loading /x/dt/models/a.txt\n");
    // A name that no kept message contains gives an empty string, not the first error.
    EXPECT_EQ(firstKeptMessage("nm_v.txt"), "");
    keepProgramMessages();  // starts anew
    logMessage("shader infoLog:\n0:1(1): error: syntax error\n");
    // The a.txt error would come first if the earlier messages were still kept. The lower-case
    // "error" on the second line is enough for a message to count as one.
    EXPECT_EQ(firstKeptMessage(""), "shader infoLog:\n0:1(1): error: syntax error\n");
    setLogSink(previous);
}
