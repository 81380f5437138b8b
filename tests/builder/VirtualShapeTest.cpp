// VirtualShapeTest: reading a shape's attributes from a tag: the order in which later attributes win,
// fields a tag does not name, sizes and counts out of range, texts cut to their fields, and numbers
// named through the name map.
#include "builder/VirtualShape.h"
#include "model/ModelLoader.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/LogCapture.h"

// The six extensions in the order up, down, left, right, front, back.
static void expectExtensions(const VirtualShape& vs, float u, float d, float l, float r, float f, float b) {
    // expectExtensions compares with EXPECT, not ASSERT, so one wrong extension does not hide the
    // others: a test that fails on up still reports down, left and the rest.
    EXPECT_FLOAT_EQ(vs.extU, u);
    EXPECT_FLOAT_EQ(vs.extD, d);
    EXPECT_FLOAT_EQ(vs.extL, l);
    EXPECT_FLOAT_EQ(vs.extR, r);
    EXPECT_FLOAT_EQ(vs.extF, f);
    EXPECT_FLOAT_EQ(vs.extB, b);
}

struct ExtensionCase {
    const char* tag;
    // The index order has to match the parameters of expectExtensions, since the test passes the
    // elements on by position.
    float ext[6];  // up, down, left, right, front, back
};

// The reading order goes from wide to narrow: ext sets six values, extX, extY and extZ then set a
// pair, and the single letters come last. In "ext=1 extY=3 extD=4" the 1 goes everywhere, extY
// lifts up and down to 3, and extD changes down to 4, which gives 3, 4, 1, 1, 1, 1.
TEST(VirtualShapeProps, laterExtensionAttributesWinOverEarlierOnes) {
    const ExtensionCase cases[] = {
        {"<vs ext=1 />", {1, 1, 1, 1, 1, 1}},
        {"<vs extX=2 ext=1 />", {1, 1, 2, 2, 1, 1}},  // the order of reading, not of writing
        {"<vs ext=1 extY=3 extD=4 />", {3, 4, 1, 1, 1, 1}},
        {"<vs extZ=5 extB=0.5 extR=6 />", {0, 0, 0, 6, 5, 0.5f}},
    };
    for (const ExtensionCase& c : cases) {
        SCOPED_TRACE(c.tag);
        // A fresh shape for each case, so an extension no attribute reaches shows its default of
        // 0, as up, down and left do in the last case.
        VirtualShape vs;
        EXPECT_EQ(readShapeProps(&vs, nullptr, c.tag), 1);
        expectExtensions(vs, c.ext[0], c.ext[1], c.ext[2], c.ext[3], c.ext[4], c.ext[5]);
    }
}

// Two attributes overlap here and the more specific one has to win: whl gives the length 4 before
// length=6 replaces it, and angleFromTo gives -90 and 90 before angleTo=45 replaces the second.
// The comma that opens the side text is part of the value and must survive.
TEST(VirtualShapeProps, sizesSectionsAnglesAndTextsAreRead) {
    VirtualShape vs;
    readShapeProps(&vs, nullptr,
                   "<vs=\"cylinder\" whl=\"2,1,4\" length=6 sectX=2 sectY=3 sectZ=4 sectR=12 "
                   "angleFromTo=\"-90,90\" angleTo=45 side=\",in:dark\" />");
    EXPECT_STREQ(vs.type, "cylinder");
    EXPECT_FLOAT_EQ(vs.width, 2);
    EXPECT_FLOAT_EQ(vs.height, 1);
    EXPECT_FLOAT_EQ(vs.length, 6);
    EXPECT_EQ(vs.sectX, 2);
    EXPECT_EQ(vs.sectY, 3);
    EXPECT_EQ(vs.sectZ, 4);
    EXPECT_EQ(vs.sectR, 12);
    EXPECT_FLOAT_EQ(vs.angleFrom, -90);
    EXPECT_FLOAT_EQ(vs.angleTo, 45);
    EXPECT_STREQ(vs.side, ",in:dark");
}

// The shape is filled before reading, so a reader that first reset the fields would fail here. The
// tag has no "vs" attribute, therefore the type stays "box". A whl of two values is refused as a
// whole: width keeps 3 instead of becoming 1, and height gets its 2 from its own attribute.
TEST(VirtualShapeProps, fieldsTheTagDoesNotNameKeepTheirValues) {
    VirtualShape vs;
    vs.width = 3;
    vs.extL = 0.25f;
    vs.sectR = 8;
    vs.angleFrom = 10;
    readShapeProps(&vs, nullptr, "<a=front height=2 whl=\"1,2\" />");  // "whl" with two values: logged, ignored
    EXPECT_STREQ(vs.type, "box");
    EXPECT_FLOAT_EQ(vs.width, 3);
    EXPECT_FLOAT_EQ(vs.height, 2);
    EXPECT_FLOAT_EQ(vs.length, 0);
    expectExtensions(vs, 0, 0, 0.25f, 0, 0, 0);
    EXPECT_EQ(vs.sectR, 8);
    EXPECT_FLOAT_EQ(vs.angleFrom, 10);
    EXPECT_FLOAT_EQ(vs.angleTo, 180);
}

// Values out of range are reported but still stored, so the fields show what the tag said. One
// message comes per tag even when two sizes are negative: with height -1 and length -3 the height
// alone is named. The last case holds the limits that pass silently, a width of 0 and counts of 1.
TEST(VirtualShapeProps, negativeSizesAndCountsBelowOneAreLoggedAndKept) {
    struct Case {
        const char* tag;
        std::string message;  // without its ", tag ..." end
        float width;
        int sectR;
    };
    const Case cases[] = {
        {"<vs whl=-2 />", "width -2 is below 0, the faces turn inside out", -2, 1},
        {"<vs whl=2,-1,1 length=-3 />", "height -1 is below 0, the faces turn inside out", 2, 1},
        {"<vs=cylinder whl=1 sectR=-3 />", "sectR -3 is below 1 and gives no faces", 1, -3},
        {"<vs=cylinder whl=1 sectR_use=none />", "sectR 0 is below 1 and gives no faces", 1, 0},
        {"<vs whl=1 sectX=0 />", "sectX 0 is below 1 and gives no faces", 1, 1},
        {"<vs whl=0 sectX=1 sectY=1 sectZ=1 />", "", 0, 1},
    };
    // The name "none" stands for 0, which lets sectR_use=none bring a count below 1 in through the
    // map instead of through a literal.
    std::map<std::string, float> numbers = {{"none", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        VirtualShape vs;
        LogCapture log;
        readShapeProps(&vs, &numbers, c.tag);
        std::string expected = "ERROR in readShapeProps: " + c.message + ", tag " + c.tag + "\n";
        EXPECT_EQ(log.text(), c.message.empty() ? "" : expected);
        EXPECT_FLOAT_EQ(vs.width, c.width);
        EXPECT_EQ(vs.sectR, c.sectR);
    }
}

// One byte of each field goes to the terminator: 40 letters are cut to 31 for the type and 20
// letters to 15 for the side. What is logged meanwhile is captured but not checked.
TEST(VirtualShapeProps, textsAreCutToTheirFields) {
    VirtualShape vs;
    LogCapture log;
    std::string longType(40, 't');
    std::string longSide(20, 's');
    readShapeProps(&vs, nullptr, "<vs=" + longType + " side=" + longSide + " />");
    EXPECT_EQ(std::string(vs.type), longType.substr(0, 31));
    EXPECT_EQ(std::string(vs.side), longSide.substr(0, 15));
}

// The named number is applied after sectR=3 and cut, not rounded: 8.7 becomes 8, where rounding
// would give 9.
TEST(VirtualShapeProps, sectRUseTakesTheIntegerPartOfANamedNumber) {
    std::map<std::string, float> numbers = {{"around", 8.7f}};
    VirtualShape vs;
    readShapeProps(&vs, &numbers, "<ring sectR=3 sectR_use=around />");
    EXPECT_EQ(vs.sectR, 8);
}

TEST(VirtualShapeProps, sectRUseWithAnUnknownNameKeepsTheCountAndIsLogged) {
    std::map<std::string, float> numbers = {{"around", 8}};
    VirtualShape vs;
    LogCapture log;
    const std::string tag = "<ring sectR=3 sectR_use=missing />";
    readShapeProps(&vs, &numbers, tag);
    EXPECT_EQ(vs.sectR, 3);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0], "ERROR in ModelLoader::setIntValueFromHashMap, sectR_use not found, " + tag + "\n");
}

// The result tells three outcomes apart: 0 when the tag lacks the attribute, -1 when there is no
// map to look in, 1 when the target was set. The target has to keep its 5 through the first two
// calls, and the three calls together log one message.
TEST(VirtualShapeHashMap, absentAttributeIsNothingToDo) {
    std::map<std::string, float> numbers = {{"n", 2}};
    int target = 5;
    LogCapture log;
    EXPECT_EQ(ModelLoader::setIntValueFromHashMap(&target, &numbers, "sectR_use", "<vs sectR=4 />"), 0);
    EXPECT_EQ(ModelLoader::setIntValueFromHashMap(&target, nullptr, "sectR_use", "<vs sectR_use=n />"), -1);
    EXPECT_EQ(target, 5);
    EXPECT_EQ(ModelLoader::setIntValueFromHashMap(&target, &numbers, "sectR_use", "<vs sectR_use=n />"), 1);
    EXPECT_EQ(target, 2);
    EXPECT_EQ(log.messages.size(), 1u);
}

// Converting a float beyond the range of int is undefined in C++, so 1e20 has to be refused before
// the conversion, with the target left at 5.
TEST(VirtualShapeHashMap, numberTooLargeForAnIntegerIsRefused) {
    std::map<std::string, float> numbers = {{"big", 1e20f}};
    int target = 5;
    LogCapture log;
    EXPECT_EQ(ModelLoader::setIntValueFromHashMap(&target, &numbers, "sectR_use", "<vs sectR_use=big />"), -1);
    EXPECT_EQ(target, 5);
    EXPECT_EQ(log.text(), "ERROR in ModelLoader::setIntValueFromHashMap, sectR_use is no integer, <vs sectR_use=big />\n");
}

// A null shape gives 0, unlike the 1 of a tag that was read into a shape.
TEST(VirtualShapeProps, noRecordIsNothingToDo) {
    EXPECT_EQ(readShapeProps(nullptr, nullptr, "<vs whl=1 />"), 0);
}
