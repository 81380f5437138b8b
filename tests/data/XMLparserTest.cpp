// XMLparserTest: the tag scanner, its messages and every value parser, on small inline model files.
// Value parsers are static, so most cases hand them a tag text directly; failures assert the logged text.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "data/XMLparser.h"
#include "tests/support/HexColorCases.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ParsedText.h"
#include "tests/support/TempAppRoot.h"

// A parser that records the name of every tag it is handed by the driving loop.
class RecordingParser : public XMLparser {
public:
    using XMLparser::XMLparser;
    int processTag() override {
        // The name is copied here because tagName changes with the next call of nextTag.
        names.push_back(tagName);
        return 1;
    }
    std::vector<std::string> names;
};

// ---- tags ----

struct TagNameCase {
    std::string text;
    // A closing tag keeps its slash in the name, so "</group>" is "/group" and differs from the
    // opening tag.
    std::string tagName;
    // True when a slash stands directly before the closing bracket. It does not mean a closing
    // tag: "</a>" is false, and so is "<a x='1/'>", where a quote comes between.
    bool closedTag;
};

// The name starts behind the opening brackets and any space, and ends at a space, a line end, an
// equals sign, a slash or the closing bracket. "<number_as=3>" therefore has the name number_as,
// and an empty tag is still a tag, with an empty name.
TEST(XMLparserTest, tagNamesAndClosedTag) {
    const TagNameCase cases[] = {
        {"<a/>", "a", true},
        {"</a>", "/a", false},
        {"< b x=1>", "b", false},
        {"<group>", "group", false},
        {"</group>", "/group", false},
        {"<group/>", "group", true},
        {"<a x=1 />", "a", true},
        {"<a x=1/>", "a", true},
        {"<a x='1/'>", "a", false},
        {"<a\nx=1>", "a", false},
        {"<number_as=3>", "number_as", false},
        {"<<a>", "a", false},
        {"<>", "", false},
        {"< >", "", false},
    };
    for (const TagNameCase& testCase : cases) {
        // The text around the tag must be skipped without becoming part of currentTag or counting
        // in tagLength.
        ParsedText parsed("text before " + testCase.text + " text after");
        ASSERT_TRUE(parsed.parser.nextTag()) << testCase.text;
        EXPECT_EQ(parsed.parser.currentTag, testCase.text);
        EXPECT_EQ(parsed.parser.tagLength, static_cast<int>(testCase.text.size()));
        EXPECT_EQ(parsed.parser.tagName, testCase.tagName) << testCase.text;
        EXPECT_EQ(parsed.parser.closedTag, testCase.closedTag) << testCase.text;
        EXPECT_FALSE(parsed.parser.nextTag());
    }
}

struct TagSequenceCase {
    std::string text;
    std::vector<std::string> tags;
};

// The scanner does not look at quotes: "<a x='>'>" ends at the bracket inside the value, and the
// leftover "'>" holds no further tag. A second opening bracket does not start a new tag either, so
// "<a <b>" is one. A tag that is never closed is not handed out.
TEST(XMLparserTest, tagsEndAtTheirFirstCloseBracket) {
    const TagSequenceCase cases[] = {
        {"<a>text<b/>\n\n<c x=1>", {"<a>", "<b/>", "<c x=1>"}},
        {"<a x='>'>", {"<a x='>"}},
        {"<a <b>", {"<a <b>"}},
        {"<a/><b", {"<a/>"}},
        {"<a/>>>", {"<a/>"}},
        {"<", {}},
        {"", {}},
        {"no tags at all", {}},
    };
    for (const TagSequenceCase& testCase : cases) {
        ParsedText parsed(testCase.text);
        EXPECT_EQ(parsed.tags(), testCase.tags) << testCase.text;
        // Asking again after the end must keep giving false instead of starting over or reading
        // on.
        EXPECT_FALSE(parsed.parser.nextTag()) << "after the end, " << testCase.text;
    }
}

// nextTag only finds the tag; handing it to processTag is the loop's work. The qualified call at
// the end shows that the base class does nothing more visible than return 1.
TEST(XMLparserTest, drivingLoopHandsEveryTagToTheSubclass) {
    TempAppRoot root;
    root.writeFile("/dt/models/m.txt", "<group>\n  <a x=1/>\n</group>");
    RecordingParser parser("/dt/models/m.txt");
    while (parser.nextTag())
        parser.processTag();
    EXPECT_EQ(parser.names, (std::vector<std::string>{"group", "a", "/group"}));
    EXPECT_EQ(parser.XMLparser::processTag(), 1);
}

// Without text the position is null, and both the scanner and the comment removal have to cope
// with that: nextTag stays false on repeated calls and removeComments returns 0.
TEST(XMLparserTest, unreadableFileYieldsNoTags) {
    TempAppRoot root;
    LogCapture capture;
    XMLparser parser("/dt/models/missing.txt");
    EXPECT_EQ(capture.messages, std::vector<std::string>{"ERROR loading " + root.rootPath + "/dt/models/missing.txt\n"});
    EXPECT_EQ(parser.pCurPos, nullptr);
    EXPECT_FALSE(parser.nextTag());
    EXPECT_FALSE(parser.nextTag());
    EXPECT_EQ(parser.tagName, "");
    EXPECT_EQ(parser.removeComments(), 0);
}

struct BrokenTextCase {
    const char* name;
    // Built with an explicit length in the case with NUL bytes, because a plain literal would end
    // at the first of them; 17 counts both NUL bytes.
    std::string text;
    std::vector<std::string> tags;
    std::string message;  // what the parser logs, "%F" standing for the file's full path
};

// Broken input is reported and reading goes on as far as it can. A tag with an open quote is still
// handed out and the next one follows, an open comment costs the rest of the file, and NUL bytes
// turn into spaces. A quote counts only where it opens a value, so the apostrophe in Bob's is
// silent.
TEST(XMLparserTest, unclosedTagsQuotesAndCommentsAndNulBytesAreLogged) {
    // The tag is 103 bytes long, well above the 60 bytes that the message quotes.
    const std::string longTag = "<b " + std::string(100, 'x');
    const BrokenTextCase cases[] = {
        {"tag without >", "<a/>\n<b x=1", {"<a/>"},
         "ERROR in XMLparser::nextTag: no > closes the tag <b x=1\n   file %F\n"},
        {"tag without > quoted up to 60 bytes", "<a/>" + longTag, {"<a/>"},
         "ERROR in XMLparser::nextTag: no > closes the tag " + longTag.substr(0, 60) + "\n   file %F\n"},
        {"quote not closed", "<a v=\"1,2 />\n<b/>", {"<a v=\"1,2 />", "<b/>"},
         "ERROR in XMLparser::nextTag: quote not closed in tag <a v=\"1,2 />\n   file %F\n"},
        {"apostrophe inside an unquoted value", "<a name=Bob's/>", {"<a name=Bob's/>"}, ""},
        {"quoted values holding = and the other quote", "<a p=\"x='1\" q = 'y=\"'/>",
         {"<a p=\"x='1\" q = 'y=\"'/>"}, ""},
        {"block comment not closed", "<a/>/* <b/>", {"<a/>"},
         "ERROR in XMLparser::removeComments: /* without */, the rest of file %F is cut\n"},
        {"XML comment not closed", "<a/><!-- <b/>", {"<a/>"},
         "ERROR in XMLparser::removeComments: <!-- without -->, the rest of file %F is cut\n"},
        {"NUL bytes", std::string("<a/>\0<b x=1\0y=2/>", 17), {"<a/>", "<b x=1 y=2/>"},
         "ERROR in XMLparser: 2 NUL bytes in file %F, read as spaces\n"},
    };
    for (const BrokenTextCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to come before the parser: open comments and NUL bytes are logged while the file is
        // opened, open tags and quotes later by nextTag.
        LogCapture capture;
        ParsedText parsed(c.text);
        EXPECT_EQ(parsed.tags(), c.tags);
        std::string message = c.message;
        // The full path is known only once the temporary folder exists, so the placeholder is
        // filled in here and not in the table.
        size_t fileAt = message.find("%F");
        if (fileAt != std::string::npos)
            message.replace(fileAt, 2, parsed.root.rootPath + MODEL_PATH);
        EXPECT_EQ(capture.text(), message);
    }
}


// ---- attributes ----

struct AttrCase {
    std::string tag;
    std::string name;
    // Needed beside the value, since an absent attribute and one without a value both read as an
    // empty text.
    bool exists;
    std::string value;
};

// A name counts when a space or the opening bracket stands before it, so a tab or line end in
// front hides it, and the tag name itself can be read like an attribute. The search ignores
// quotes: in "<t a='x b=5' b=6>" the b inside the value is found first, and its unquoted value
// runs up to the space, giving "5'". An unquoted value also ends at a slash, while a quote left
// open takes in the rest, closing bracket included.
TEST(XMLparserTest, attributesAreFoundByNameWithTheirValues) {
    const AttrCase cases[] = {
        {"<t w = 2 h='3 4' p='/x'>", "w", true, "2"},
        {"<t w = 2 h='3 4' p='/x'>", "h", true, "3 4"},
        {"<t w = 2 h='3 4' p='/x'>", "p", true, "/x"},
        {"<t w = 2 h='3 4' p='/x'>", "q", false, ""},
        {"<t ab=1 a=2>", "a", true, "2"},
        {"<t ab=1>", "a", false, ""},
        {"<ta=1>", "a", false, ""},
        {"<t x=1\n y=2>", "x", true, "1"},
        {"<t x=1\n y=2>", "y", true, "2"},
        {"<t x=1\ny=2>", "y", false, ""},
        {"<t\tx=1>", "x", false, ""},
        {"<number_as=wheelR val=3>", "number_as", true, "wheelR"},
        {"<number_as=wheelR val=3>", "val", true, "3"},
        // with a space after the tag name, the name itself is the first occurrence and has no value
        {"<number_as number_as=wheelR>", "number_as", true, ""},
        {"<elementProps opaque>", "opaque", true, ""},
        {"<elementProps opaque/>", "opaque", true, ""},
        {"<t a='x b=5' b=6>", "b", true, "5'"},
        {"<t p=\"a 'b' = c\">", "p", true, "a 'b' = c"},
        {"<t p='one\ntwo'>", "p", true, "one\ntwo"},
        {"<t p=a/b>", "p", true, "a"},
        {"<t p=a\nb>", "p", true, "a"},
        // values that run to the end of the tag text
        {"<t p='abc>", "p", true, "abc>"},
        {"<t p='", "p", true, ""},
        {"<t p=>", "p", true, ""},
        {"<t p= >", "p", true, ""},
        {"<t p=abc", "p", true, "abc"},
        {"<t p=", "p", true, ""},
        {"<t p  ", "p", true, ""},
        {"<t p", "p", false, ""},
        {"<t x=1>", "", false, ""},
    };
    for (const AttrCase& testCase : cases) {
        EXPECT_EQ(XMLparser::varExists(testCase.name, testCase.tag), testCase.exists)
            << testCase.name << " in " << testCase.tag;
        EXPECT_EQ(XMLparser::getStringValue(testCase.name, testCase.tag), testCase.value)
            << testCase.name << " in " << testCase.tag;
    }
}

// The position is the index just behind the name, where the value is then looked for. In this tag
// a stands alone at index 8, so the result is 9; the a at index 3 is passed over because it
// continues as ab. The b has no occurrence of its own.
TEST(XMLparserTest, findAttrGivesThePositionAfterTheName) {
    EXPECT_EQ(XMLparser::findAttr("a", "<t ab=1 a=2>"), 9);
    EXPECT_EQ(XMLparser::findAttr("ab", "<t ab=1 a=2>"), 5);
    EXPECT_EQ(XMLparser::findAttr("t", "<t ab=1 a=2>"), 2);
    EXPECT_EQ(XMLparser::findAttr("b", "<t ab=1 a=2>"), -1);
}

// ---- value parsers ----

TEST(XMLparserTest, setCharsValueCutsToTheTargetAndTerminates) {
    // Larger than the sizes passed in, and filled with '#', so a write beyond the stated size
    // shows up as a changed character.
    char target[16];
    {
        LogCapture capture;
        std::memset(target, '#', sizeof(target));
        // Seven characters and the terminator fill the 8 bytes exactly, which is the longest text
        // that goes in without a message.
        EXPECT_TRUE(XMLparser::setCharsValue(target, 8, "n", "<t n=abcdefg>"));
        EXPECT_STREQ(target, "abcdefg");
        EXPECT_TRUE(capture.messages.empty());
    }
    const std::string tag = "<t n=abcdefgh>";
    {
        LogCapture capture;
        std::memset(target, '#', sizeof(target));
        // Eight characters would need 9 bytes, so the last one is dropped and logged. The result
        // is still true: it says that the attribute exists, not that its value fitted.
        EXPECT_TRUE(XMLparser::setCharsValue(target, 8, "n", tag));
        EXPECT_STREQ(target, "abcdefg");
        EXPECT_EQ(target[8], '#');
        EXPECT_EQ(capture.text(), "ERROR in XMLparser::setCharsValue, n=abcdefgh does not fit in 8 bytes in " + tag + "\n");
    }
    {
        LogCapture capture;
        std::memset(target, '#', sizeof(target));
        // One byte has room for the terminator alone. With a size of 0 or below not even that may
        // be written, so the '#' has to stay.
        EXPECT_TRUE(XMLparser::setCharsValue(target, 1, "n", tag));
        EXPECT_STREQ(target, "");
        EXPECT_EQ(target[1], '#');
        EXPECT_TRUE(XMLparser::setCharsValue(target + 4, 0, "n", tag));
        EXPECT_TRUE(XMLparser::setCharsValue(target + 4, -5, "n", tag));
        EXPECT_EQ(target[4], '#');
        EXPECT_EQ(capture.messages.size(), 3u);
        EXPECT_EQ(capture.messages[1], "ERROR in XMLparser::setCharsValue, n=abcdefgh does not fit in 0 bytes in " + tag + "\n");
    }
    LogCapture capture;
    std::memset(target, '#', sizeof(target));
    // An attribute without a value overwrites the target with an empty text, whereas an absent one
    // leaves it as it was.
    EXPECT_TRUE(XMLparser::setCharsValue(target, 8, "n", "<t n>"));
    EXPECT_STREQ(target, "");
    EXPECT_FALSE(XMLparser::setCharsValue(target + 4, 8, "m", tag));
    EXPECT_EQ(target[4], '#');
    EXPECT_TRUE(capture.messages.empty());
}

struct IntCase {
    std::string tag;
    // False both for an absent attribute and for a bad value; the message is what tells the two
    // apart.
    bool result;
    int value;
    std::string message;
};

// Reading stops at the first character that does not belong to the integer, so "12abc" gives 12
// and "2.9" gives 2. At least one digit is needed, which a lone minus sign lacks. Both ends of the
// int range are accepted, and one above the upper end is refused rather than wrapped.
TEST(XMLparserTest, setIntValueReadsDecimalIntegersOrLeavesTheTarget) {
    // No readable case yields 77, so finding it afterwards proves that the target was not written.
    const int untouched = 77;
    const IntCase cases[] = {
        {"<t w=12>", true, 12, ""},
        {"<t w=-7>", true, -7, ""},
        {"<t w=+3>", true, 3, ""},
        {"<t w=12abc>", true, 12, ""},
        {"<t w=' 5'>", true, 5, ""},
        {"<t w=2.9>", true, 2, ""},
        {"<t w=-2147483648>", true, INT_MIN, ""},
        {"<t w=2147483647>", true, INT_MAX, ""},
        {"<t>", false, untouched, ""},
        {"<t w=abc>", false, untouched, "ERROR in XMLparser::setIntValue, w=abc is not a valid number in <t w=abc>\n"},
        {"<t w>", false, untouched, "ERROR in XMLparser::setIntValue, w= is not a valid number in <t w>\n"},
        {"<t w=->", false, untouched, "ERROR in XMLparser::setIntValue, w=- is not a valid number in <t w=->\n"},
        {"<t w=2147483648>", false, untouched,
         "ERROR in XMLparser::setIntValue, w=2147483648 is out of range in <t w=2147483648>\n"},
        {"<t w=-99999999999999999999>", false, untouched,
         "ERROR in XMLparser::setIntValue, w=-99999999999999999999 is out of range in <t w=-99999999999999999999>\n"},
    };
    for (const IntCase& testCase : cases) {
        LogCapture capture;
        int target = untouched;
        EXPECT_EQ(XMLparser::setIntValue(&target, "w", testCase.tag), testCase.result) << testCase.tag;
        EXPECT_EQ(target, testCase.value) << testCase.tag;
        EXPECT_EQ(capture.text(), testCase.message);
    }
}

struct FloatCase {
    std::string tag;
    bool read;
    float value;
    std::string problem;
};

TEST(XMLparserTest, floatValuesAreReadOrRejectedWithAMessage) {
    const float untouched = 7.5f;
    const FloatCase cases[] = {
        {"<t f=1.5>", true, 1.5f, ""},
        {"<t f=-2e3>", true, -2000.0f, ""},
        {"<t f=.25>", true, 0.25f, ""},
        {"<t f=3.25xyz>", true, 3.25f, ""},
        {"<t f=' 4'>", true, 4.0f, ""},
        {"<t f=1e-50>", true, 0.0f, ""},
        {"<t f=-1e6>", true, -1000000.0f, ""},
        {"<t f=1000000.5>", false, untouched, "f=1000000.5 is out of range"},
        {"<t f=1e30>", false, untouched, "f=1e30 is out of range"},
        {"<t f=abc>", false, untouched, "f=abc is not a valid number"},
        {"<t f>", false, untouched, "f= is not a valid number"},
        {"<t f=nan>", false, untouched, "f=nan is not a valid number"},
        {"<t f=inf>", false, untouched, "f=inf is not a valid number"},
        {"<t f=1e40>", false, untouched, "f=1e40 is out of range"},
        {"<t f=-1e40>", false, untouched, "f=-1e40 is out of range"},
    };
    for (const FloatCase& testCase : cases) {
        // Both functions word the problem alike and differ only in the function name before it, so
        // one tail serves both checks.
        std::string tail = testCase.problem.empty() ? "" : ", " + testCase.problem + " in " + testCase.tag + "\n";
        {
            LogCapture capture;
            float target = untouched;
            EXPECT_EQ(XMLparser::setFloatValue(&target, "f", testCase.tag), testCase.read) << testCase.tag;
            EXPECT_EQ(target, testCase.value) << testCase.tag;
            EXPECT_EQ(capture.text(), tail.empty() ? "" : "ERROR in XMLparser::setFloatValue" + tail);
        }
        LogCapture capture;
        // getFloatValue has no result to signal failure with: a refused value comes back as 0, the
        // same as a real zero, and only the log shows the difference.
        EXPECT_EQ(XMLparser::getFloatValue("f", testCase.tag), testCase.read ? testCase.value : 0.0f) << testCase.tag;
        EXPECT_EQ(capture.text(), tail.empty() ? "" : "ERROR in XMLparser::getFloatValue" + tail);
    }
}

// Absence is normal and stays silent, unlike a value that can't be read.
TEST(XMLparserTest, absentFloatLeavesTheTargetAndReadsAsZero) {
    LogCapture capture;
    float target = 7.5f;
    EXPECT_FALSE(XMLparser::setFloatValue(&target, "f", "<t g=1>"));
    EXPECT_EQ(target, 7.5f);
    EXPECT_EQ(XMLparser::getFloatValue("f", "<t g=1>"), 0.0f);
    EXPECT_TRUE(capture.messages.empty());
}

struct FloatArrayCase {
    std::string tag;
    int result;
    std::vector<float> values;
    std::string message;
};

// One number fills the whole array; otherwise the count of values must equal the size. An x keeps
// the element it stands for. Nothing is stored until the list has proved readable: "1,1e40,x"
// leaves 7, 8, 9 although its first value is fine. Without quotes "1, 2, 3" ends at the first
// space, so the value is "1," with two pieces and the count is wrong.
TEST(XMLparserTest, getFloatArrayFillsSetsOrKeepsElements) {
    const FloatArrayCase cases[] = {
        {"<t p=1>", 1, {1, 1, 1}, ""},
        {"<t p=1,2,3>", 1, {1, 2, 3}, ""},
        {"<t p='1, 2 ,3'>", 1, {1, 2, 3}, ""},
        {"<t p=x,5,x>", 1, {7, 5, 9}, ""},
        {"<t p=x>", 1, {7, 8, 9}, ""},
        {"<t q=1>", 0, {7, 8, 9}, ""},
        {"<t p=1,2>", -1, {7, 8, 9}, "ERROR in XMLparser::getFloatArray, p, <t p=1,2>\n"},
        {"<t p=1,2,3,4>", -1, {7, 8, 9}, "ERROR in XMLparser::getFloatArray, p, <t p=1,2,3,4>\n"},
        {"<t p=1, 2, 3>", -1, {7, 8, 9}, "ERROR in XMLparser::getFloatArray, p, <t p=1, 2, 3>\n"},
        {"<t p=1,abc,3>", -1, {7, 8, 9},
         "ERROR in XMLparser::getFloatArray, p=abc is not a valid number in <t p=1,abc,3>\n"},
        {"<t p=1,2,>", -1, {7, 8, 9}, "ERROR in XMLparser::getFloatArray, p= is not a valid number in <t p=1,2,>\n"},
        {"<t p=abc>", -1, {7, 8, 9}, "ERROR in XMLparser::getFloatArray, p=abc is not a valid number in <t p=abc>\n"},
        {"<t p>", -1, {7, 8, 9}, "ERROR in XMLparser::getFloatArray, p= is not a valid number in <t p>\n"},
        {"<t p=1,1e40,x>", -1, {7, 8, 9},
         "ERROR in XMLparser::getFloatArray, p=1e40 is out of range in <t p=1,1e40,x>\n"},
    };
    for (const FloatArrayCase& testCase : cases) {
        LogCapture capture;
        // The 99 lies behind the three elements passed in and must survive in each case.
        float target[4] = {7, 8, 9, 99};
        EXPECT_EQ(XMLparser::getFloatArray(target, 3, "p", testCase.tag), testCase.result) << testCase.tag;
        EXPECT_EQ(std::vector<float>(target, target + 3), testCase.values) << testCase.tag;
        EXPECT_EQ(target[3], 99) << testCase.tag;
        EXPECT_EQ(capture.text(), testCase.message);
    }
}

TEST(XMLparserTest, attributeNamesAreTheWordsOutsideQuotedValues) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"<a=front pxyz=1,2,3 pz=4/>", {"pxyz", "pz"}},
        {"<element=\"w b.txt\" name='x y' noShadow>", {"name", "noShadow"}},
        {"</group flip >", {"flip"}},
        {"<group>", {}},
        {"<vs = box\n  whl = 1,1 >", {"whl"}},
        {"<a v=\"open all", {"v"}},
    };
    for (const auto& [tag, names] : cases)
        EXPECT_EQ(XMLparser::attributeNamesOf(tag), names) << tag;
}

TEST(XMLparserTest, getFloatListReadsTheListThenEachElementOnItsOwn) {
    static const char* const oneNames[3] = {"px", "py", "pz"};
    const FloatArrayCase cases[] = {
        {"<t pxyz=1,2,3>", 1, {1, 2, 3}, ""},
        {"<t pxyz=4>", 1, {4, 4, 4}, ""},
        {"<t px=1 pz=3>", 1, {1, 8, 3}, ""},
        {"<t pxyz=1,2,3 py=5>", 1, {1, 5, 3}, ""},
        {"<t pxyz=x,2,x>", 1, {7, 2, 9}, ""},
        {"<t p=1 x=2>", 0, {7, 8, 9}, ""},
        {"<t pxyz=1,2>", -1, {7, 8, 9}, "ERROR in XMLparser::getFloatArray, pxyz, <t pxyz=1,2>\n"},
        {"<t pxyz=1,2 pz=5>", -1, {7, 8, 5}, "ERROR in XMLparser::getFloatArray, pxyz, <t pxyz=1,2 pz=5>\n"},
        {"<t px=1 py=abc>", -1, {1, 8, 9},
         "ERROR in XMLparser::setFloatValue, py=abc is not a valid number in <t px=1 py=abc>\n"},
    };
    for (const FloatArrayCase& testCase : cases) {
        LogCapture capture;
        float target[4] = {7, 8, 9, 99};
        EXPECT_EQ(XMLparser::getFloatList(target, 3, "pxyz", oneNames, testCase.tag), testCase.result) << testCase.tag;
        EXPECT_EQ(std::vector<float>(target, target + 3), testCase.values) << testCase.tag;
        EXPECT_EQ(target[3], 99) << testCase.tag;
        EXPECT_EQ(capture.text(), testCase.message);
    }
    // Without a list name only the elements' own attributes count, and a pair reads two of them.
    static const char* const angleNames[2] = {"angleFrom", "angleTo"};
    float pair[2] = {7, 8};
    EXPECT_EQ(XMLparser::getFloatList(pair, 2, "", angleNames, "<t angleFromTo=1,2 angleTo=30>"), 1);
    EXPECT_EQ(std::vector<float>(pair, pair + 2), std::vector<float>({7, 30}));
}

struct ColorCase {
    std::string value;
    int result;
    unsigned int color;
    std::string message;
};

// Red goes to the lowest byte, then green, blue and alpha: 10,20,30,40 are 0A, 14, 1E, 28 in hex
// and give 0x281E140A. Missing alpha becomes FF. Decimal parts keep their lowest eight bits and
// are not limited, so 256 turns into 0 and -1 into 255. Hex colors need six digits; alpha may have
// one, so a trailing f gives 0F, and a ninth digit is ignored.
TEST(XMLparserTest, colorsPackRedLowestAndAlphaHighest) {
    const unsigned int untouched = 0x12345678u;
    const std::string unhandled = "ERROR in XMLparser::setUintColorValue: unhandled Color format ";
    const ColorCase cases[] = {
        {"#ff000080", 1, 0x800000FFu, ""},
        {"#00ff00", 1, 0xFF00FF00u, ""},
        {"#0000FF", 1, 0xFFFF0000u, ""},
        {"#0a0b0c0d9", 1, 0x0D0C0B0Au, ""},
        {"255,0,0", 1, 0xFF0000FFu, ""},
        {"10,20,30,40", 1, 0x281E140Au, ""},
        {"'10, 20, 30, 40, 50'", 1, 0x281E140Au, ""},
        {"256,-1,0", 1, 0xFF00FF00u, ""},
        {"1,2,3abc", 1, 0xFF030201u, ""},
        {"#fff", -1, untouched, "unhandled"},
        {"#ff00zz", -1, untouched, "unhandled"},
        {"#ff0000f", 1, 0x0F0000FFu, ""},
        {"#ff00008z", 1, 0x080000FFu, ""},
        {"#ff0000x", -1, untouched, "unhandled"},
        {"#ff0000zz", -1, untouched, "unhandled"},
        {"#-1ff00", -1, untouched, "unhandled"},
        {"#", -1, untouched, "unhandled"},
        {"red", -1, untouched, "unhandled"},
        {"1,2", -1, untouched, "unhandled"},
        {",1,2,3", -1, untouched, "unhandled"},
        {"", -1, untouched, "unhandled"},
        {"1,abc,3", -1, untouched, "c=abc is not a valid number"},
        {"1,,3", -1, untouched, "c= is not a valid number"},
        {"1,2,99999999999", -1, untouched, "c=99999999999 is out of range"},
    };
    for (const ColorCase& testCase : cases) {
        // An empty value is written as an attribute with no equals sign, so that case covers a
        // bare name.
        std::string tag = testCase.value.empty() ? "<t c>" : "<t c=" + testCase.value + ">";
        std::string message;
        if (testCase.message == "unhandled")
            message = unhandled + tag + "\n";
        else if (!testCase.message.empty())
            message = "ERROR in XMLparser::setUintColorValue, " + testCase.message + " in " + tag + "\n";
        LogCapture capture;
        unsigned int target = untouched;
        EXPECT_EQ(XMLparser::setUintColorValue(&target, "c", tag), testCase.result) << tag;
        EXPECT_EQ(target, testCase.color) << tag;
        EXPECT_EQ(capture.text(), message);
    }
    // An absent color gives 0 and no change, apart from the -1 of one that can't be read.
    unsigned int target = untouched;
    EXPECT_EQ(XMLparser::setUintColorValue(&target, "c", "<t d=#ffffff>"), 0);
    EXPECT_EQ(target, untouched);
}

// The "#" colours a variant script reads too: an attribute reads each as the script does.
TEST(XMLparserTest, hexColoursReadAsTheScriptsReadThem) {
    const unsigned int untouched = 0x12345678u;
    for (const HexColorCase& testCase : hexColorCases) {
        std::string tag = std::string("<t c=\"") + testCase.text + "\">";
        LogCapture capture;
        unsigned int target = untouched;
        EXPECT_EQ(XMLparser::setUintColorValue(&target, "c", tag), testCase.isColor ? 1 : -1) << tag;
        EXPECT_EQ(target, testCase.isColor ? testCase.packed : untouched) << tag;
        EXPECT_EQ(capture.text(), testCase.isColor ? ""
                                                   : "ERROR in XMLparser::setUintColorValue: unhandled Color format " +
                                                         tag + "\n");
    }
}

// The result says whether the value was understood, not whether it was true: "b=0" returns 1 and
// stores 0. A bare name counts as true. The words are compared with their case, so "TRUE" and
// "Yes" are refused like any unknown word, with the target left at 5.
TEST(XMLparserTest, booleansAreExactWords) {
    const std::pair<std::string, int> accepted[] = {
        {"<t b>", 1}, {"<t b/>", 1}, {"<t b=1>", 1}, {"<t b=yes>", 1}, {"<t b=true>", 1},
        {"<t b=0>", 0}, {"<t b=no>", 0}, {"<t b=false>", 0},
    };
    for (const auto& testCase : accepted) {
        int target = 5;
        EXPECT_EQ(XMLparser::setIntBoolValue(&target, "b", testCase.first), 1) << testCase.first;
        EXPECT_EQ(target, testCase.second) << testCase.first;
    }
    for (const std::string value : {"on", "TRUE", "Yes", "2"}) {
        std::string tag = "<t b=" + value + ">";
        LogCapture capture;
        int target = 5;
        EXPECT_EQ(XMLparser::setIntBoolValue(&target, "b", tag), -1) << tag;
        EXPECT_EQ(target, 5);
        EXPECT_EQ(capture.text(), "ERROR in XMLparser::setIntBoolValue, b=" + value + " in " + tag + "\n");
    }
    int target = 5;
    EXPECT_EQ(XMLparser::setIntBoolValue(&target, "b", "<t c=1>"), 0);
    EXPECT_EQ(target, 5);
}

// True means just that the attribute exists. An unknown name or an empty value leaves the target
// alone and still gives true, so a caller learns of it only by comparing the target with its start
// value, here -3.
TEST(XMLparserTest, glRepeatNamesGiveTheirGLNumbers) {
    const std::pair<std::string, int> cases[] = {
        {"<t r=GL_REPEAT>", 10497},
        {"<t r=GL_CLAMP_TO_EDGE>", 33071},
        {"<t r=GL_MIRRORED_REPEAT>", 33648},
        {"<t r=GL_CLAMP>", -3},
        {"<t r>", -3},
    };
    for (const auto& testCase : cases) {
        int target = -3;
        EXPECT_TRUE(XMLparser::setGLrepeatValue(&target, "r", testCase.first)) << testCase.first;
        EXPECT_EQ(target, testCase.second) << testCase.first;
    }
    int target = -3;
    EXPECT_FALSE(XMLparser::setGLrepeatValue(&target, "r", "<t s=GL_REPEAT>"));
    EXPECT_EQ(target, -3);
}

// ---- paths ----

TEST(XMLparserTest, resolvePathStartsFromTheFileFolder) {
    ParsedText parsed("<include='../wheel.txt'/>");
    const std::string& r = parsed.root.rootPath;
    // The expected paths below are built on this folder, so the test stops here if it is not the
    // one assumed.
    ASSERT_EQ(parsed.parser.inAppFolder, "/dt/models/cars/a/");
    // Each leading "../" takes one folder off the end: from /dt/models/cars/a/ one step leads to
    // cars and two lead to models. Two dots count as a step only when they are the whole part, so
    // "..x.txt" and "..x" are ordinary names. A leading slash starts from the app root instead of
    // the file's folder, and an empty path stays empty rather than naming the folder.
    const std::pair<std::string, std::string> cases[] = {
        {"../wheel.txt", r + "/dt/models/cars/wheel.txt"},
        {"../../x.txt", r + "/dt/models/x.txt"},
        {"..", r + "/dt/models/cars/"},
        {"..x.txt", r + "/dt/models/cars/a/..x.txt"},
        {"../..x/w.png", r + "/dt/models/cars/..x/w.png"},
        {"tex/w.png", r + "/dt/models/cars/a/tex/w.png"},
        {"/dt/shaders/phong_v.txt", r + "/dt/shaders/phong_v.txt"},
        {"", ""},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(XMLparser::resolvePath(&parsed.parser, testCase.first), testCase.second) << testCase.first;
}

// Follows an include from end to end: the tag's own name carries the path, resolvePath turns it
// into a full path, and the second parser then has the included file's folder, from which its own
// includes would start.
TEST(XMLparserTest, resolvedPathOpensTheNamedFile) {
    ParsedText parsed("<include='../wheel.txt'/>");
    parsed.root.writeFile("/dt/models/cars/wheel.txt", "<wheel/>");
    ASSERT_TRUE(parsed.parser.nextTag());
    std::string included = XMLparser::getStringValue("include", parsed.parser.currentTag);
    XMLparser includedParser(XMLparser::resolvePath(&parsed.parser, included));
    EXPECT_EQ(includedParser.inAppFolder, "/dt/models/cars/");
    ASSERT_TRUE(includedParser.nextTag());
    EXPECT_EQ(includedParser.tagName, "wheel");
}

// ---- where messages come from ----

TEST(XMLparserTest, tagPlaceNamesTheDataPathAndTheLineOfTheTagsStart) {
    ParsedText parsed("/* two\nlines */<a/>\n<b\n x=1/>// c\n<c/>");
    const std::string file = MODEL_PATH;
    EXPECT_EQ(parsed.parser.tagPlace(), file);  // before the first tag
    const char* const lines[] = {":2", ":3", ":5"};
    for (const char* line : lines) {
        ASSERT_TRUE(parsed.parser.nextTag());
        EXPECT_EQ(parsed.parser.tagPlace(), file + line) << parsed.parser.currentTag;
    }
    // Once the tags have run out there is no line to name, so the place falls back to the file
    // alone, as before the first tag.
    EXPECT_FALSE(parsed.parser.nextTag());
    EXPECT_EQ(parsed.parser.tagPlace(), file);  // after the last
}

TEST(XMLparserTest, tagPlaceOfAFileOutsideTheAppFolderIsItsFullPath) {
    ParsedText parsed("<a/>");
    ASSERT_TRUE(parsed.parser.nextTag());
    const std::string fullPath = parsed.root.rootPath + MODEL_PATH;
    // a folder whose name begins like the file's folder holds nothing of it
    const std::string otherRoots[] = {"/elsewhere", parsed.root.rootPath.substr(0, parsed.root.rootPath.size() - 1),
                                      ""};
    for (const std::string& otherRoot : otherRoots) {
        SCOPED_TRACE("app folder [" + otherRoot + "]");
        // The app root is a global read when the place is made, so changing it after the file was
        // opened is enough to put the file outside.
        appRootPath = otherRoot;
        EXPECT_EQ(parsed.parser.tagPlace(), fullPath + ":1");
    }
    // Put back before the temporary folder is destroyed, so that nothing after the loop works with
    // the made-up root.
    appRootPath = parsed.root.rootPath;
}

TEST(XMLparserTest, tagPlaceOfAFileReachedByClimbingOutOfTheAppFolderIsWhereItLies) {
    // Must be created before root: the folder made last becomes the app folder, which leaves this
    // one outside it.
    TempAppRoot outside;
    std::string diskPath = outside.writeFile("/model.txt", "\n<a/>");
    TempAppRoot root;
    std::string dataPath = dataPathOfDiskPath(diskPath);
    ASSERT_EQ(dataPath.compare(0, 4, "/../"), 0) << dataPath;
    XMLparser parser(dataPath);
    ASSERT_TRUE(parser.nextTag());
    EXPECT_EQ(parser.tagPlace(), shownDiskPath(diskPath) + ":2");
    EXPECT_EQ(parser.tagPlace().find("/.."), std::string::npos) << parser.tagPlace();
}

// The living parsers form a chain that a message walks from the newest to the oldest. The link to
// an outer file depends on the tag that file is at: an include gives "included from", an element
// "loaded by element at", and a parser without a current tag "while reading" or just the file
// name.
TEST(XMLparserTest, messageCarriesThePlacesOfTheParsersAliveInnermostFirst) {
    TempAppRoot root;
    root.writeFile("/dt/a.txt", "<model>\n<include=\"b.txt\"/>\n<element=\"c.txt\"/>\n");
    root.writeFile("/dt/b.txt", "\n<wheel/>\n");
    LogCapture log;
    XMLparser outer("/dt/a.txt");
    logMessage("no tag at hand\n");
    ASSERT_TRUE(outer.nextTag());
    ASSERT_TRUE(outer.nextTag());
    {
        XMLparser inner("/dt/b.txt");
        logMessage("inner has no tag yet\n");
        ASSERT_TRUE(inner.nextTag());
        // The place starts on a line of its own even though this message brings no line end.
        logMessage("both at a tag, without a line end");
        // The outer parser moves on while the inner one is still alive, so its part of the place
        // must be worked out for each message and not stored when the inner file is opened.
        ASSERT_TRUE(outer.nextTag());
        logMessage("outer at an element\n");
        EXPECT_FALSE(outer.nextTag());
        logMessage("outer past its last tag\n");
    }
    // The inner parser has been destroyed at the end of the block and has to be out of the chain
    // by now.
    logMessage("outer alone again\n");
    // The received texts include the line with the place, which the messages compared in the
    // earlier tests do not show.
    EXPECT_EQ(log.received,
              (std::vector<std::string>{
                  "no tag at hand\n   at /dt/a.txt\n",
                  "inner has no tag yet\n   at /dt/b.txt, included from /dt/a.txt:2\n",
                  "both at a tag, without a line end\n   at /dt/b.txt:2, included from /dt/a.txt:2\n",
                  "outer at an element\n   at /dt/b.txt:2, loaded by element at /dt/a.txt:3\n",
                  "outer past its last tag\n   at /dt/b.txt:2, while reading /dt/a.txt\n",
                  "outer alone again\n   at /dt/a.txt\n",
              }));
}

TEST(XMLparserTest, withNoParserAliveMessagesCarryNoPlace) {
    LogCapture log;
    {
        // Destroyed at the end of this block, which empties the chain again; a parser that stayed
        // in it would add a place to the message below.
        ParsedText parsed("<a/>");
    }
    logMessage("after the file\n");
    EXPECT_EQ(log.received, std::vector<std::string>{"after the file\n"});
}
