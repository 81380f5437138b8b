// GroupTransformTest: reading the placement attributes, selecting by group, mark, box and axis distance,
// the order of the placement matrix, "onThe", "headZto", "align", the graded application, and marks texts.
#include "model/GroupTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/Math3D.h"
#include "builder/ModelBuilder.h"
#include "tests/support/LogCapture.h"

// Checks how a GroupTransform record is filled from tag text, how it selects vertices and
// triangles, and how it moves the selection. Data takes one path: fillGroupTransform sets the
// fields, flagSelection writes 0 for selected and -1 for not selected into the flags, and
// transformVertices reads those flags and changes vertices in place. The order counts, because
// boxes, fading and alignment are measured on flagged vertices. Tests on the fixture share a
// builder with an open root group, while the others make their own records. The switch
// walkWholeLists is static, so a test that sets it has to put it back.
static void expectPos(const Vertex* pVertex, float x, float y, float z) {
    EXPECT_NEAR(pVertex->aPos[0], x, 1e-4f);
    EXPECT_NEAR(pVertex->aPos[1], y, 1e-4f);
    EXPECT_NEAR(pVertex->aPos[2], z, 1e-4f);
}

static void expectNormal(const Vertex* pVertex, float x, float y, float z) {
    EXPECT_NEAR(pVertex->aNormal[0], x, 1e-4f);
    EXPECT_NEAR(pVertex->aNormal[1], y, 1e-4f);
    EXPECT_NEAR(pVertex->aNormal[2], z, 1e-4f);
}

// Compares to within a few units in the last place, unlike the absolute tolerance used for
// positions. That suits fields which are set or parsed; a float cosine of 90 degrees, about -4e-8,
// would not pass as 0 here.
static void expectTriple(const float* actual, float x, float y, float z) {
    EXPECT_FLOAT_EQ(actual[0], x);
    EXPECT_FLOAT_EQ(actual[1], y);
    EXPECT_FLOAT_EQ(actual[2], z);
}

// The flags of the list, in order.
template <typename Record>
static std::vector<int> flagsOf(const std::vector<Record*>& records) {
    std::vector<int> flags;
    for (const Record* pRecord : records)
        flags.push_back(pRecord->flag);
    return flags;
}

// A builder with a root group and the vertices given, each with its marks.
class GroupTransformPlacement : public ::testing::Test {
protected:
    // Opens the root group before any vertex is added, so a tag without a nested group around it
    // takes this one as its scope and selects from vertex 0 on.
    void SetUp() override { builder.lockGroup(); }

    // Gives every vertex the normal (0, 0, 1), so that a turn shows in the normal as well as in
    // the position. The returned pointer stays usable while the list grows, because the list holds
    // pointers. The marks are copied without a length check and must fit the field.
    Vertex* add(float x, float y, float z, const char* marks = "") {
        int n = builder.addVertex(x, y, z, 0, 0, 1);
        std::strcpy(builder.vertices[n]->marks, marks);
        return builder.vertices[n];
    }

    // Fills a fresh record from the tag, selects and applies it, as the "/group" tag does.
    void place(const std::string& tag) {
        // The record lives for one call, so a second place() starts from default fields but works
        // on vertices the first one has already moved.
        GroupTransform gt;
        fillGroupTransform(&gt, &builder, tag);
        gt.flagSelection(&builder.vertices, &builder.triangles);
        gt.transformVertices(&builder.vertices);
    }

    // GoogleTest makes a new fixture object for each test, so the lists start empty and the
    // indices in the tests count from 0.
    ModelBuilder builder;
};

// ---- the record and its attributes ----

TEST(GroupTransformRecord, setDefaultsRestoresEveryFieldOfAFreshRecord) {
    GroupTransform gt;
    Group group;
    gt.pxyz[1] = 5;
    gt.scale[2] = 3;
    gt.xyzMin[0] = 0;
    gt.toR[2] = 4;
    // The group is a local of the test: the record only borrows it, and setDefaults may drop the
    // pointer but not delete what it points to.
    gt.pGroup = &group;
    gt.rotated = true;
    std::strcpy(gt.align, "left");
    std::strcpy(gt.markedAs, "<a>");
    std::strcpy(gt.applyTo, "top");
    EXPECT_EQ(gt.setDefaults(), 1);
    expectTriple(gt.pxyz, 0, 0, 0);
    expectTriple(gt.scale, 1, 1, 1);
    // An unset bound is a very large number and not 0, because 0 is a bound a tag can ask for, as
    // in fromX=0.
    expectTriple(gt.xyzMin, -1000000, -1000000, -1000000);
    expectTriple(gt.toR, 1000000, 1000000, 1000000);
    EXPECT_EQ(gt.pGroup, nullptr);
    EXPECT_FALSE(gt.rotated);
    EXPECT_STREQ(gt.align, "");
    EXPECT_STREQ(gt.markedAs, "");
    EXPECT_STREQ(gt.applyTo, "");
}

// Each case lists all three triples, so it also shows that an attribute leaves the other two at
// their defaults, 0 for moves and turns and 1 for scale.
struct TripleCase {
    const char* tag;
    float pxyz[3];
    float axyz[3];
    float scale[3];
};

// A list is taken first and single components then replace their axis: "1,2,3" with py=5 gives 1,
// 5, 3. One value alone fills all three axes. An "x" keeps what the field already holds, so scale
// "x,3,x" gives 1, 3, 1 from the default of 1.
TEST(GroupTransformFill, listsAndComponentsFollowTheValueRules) {
    const TripleCase cases[] = {
        {"<group pxyz=\"1,2,3\" py=5 />", {1, 5, 3}, {0, 0, 0}, {1, 1, 1}},
        {"<group pxyz=\"1,x,3\" />", {1, 0, 3}, {0, 0, 0}, {1, 1, 1}},
        {"<group pxyz=2 ax=10 />", {2, 2, 2}, {10, 0, 0}, {1, 1, 1}},
        {"<group axyz=\"0,90,0\" az=-30 scale=2 />", {0, 0, 0}, {0, 90, -30}, {2, 2, 2}},
        {"<group scale=\"x,3,x\" />", {0, 0, 0}, {0, 0, 0}, {1, 3, 1}},
    };
    ModelBuilder builder;
    for (const TripleCase& c : cases) {
        SCOPED_TRACE(c.tag);
        GroupTransform gt;
        EXPECT_EQ(fillGroupTransform(&gt, &builder, c.tag), 1);
        expectTriple(gt.pxyz, c.pxyz[0], c.pxyz[1], c.pxyz[2]);
        expectTriple(gt.axyz, c.axyz[0], c.axyz[1], c.axyz[2]);
        expectTriple(gt.scale, c.scale[0], c.scale[1], c.scale[2]);
    }
}

// Two values cannot be shared out over three axes, so the list is refused as a whole: x stays 0
// and does not become 1.
TEST(GroupTransformFill, listWithWrongCountLeavesTheFieldAndIsLogged) {
    ModelBuilder builder;
    GroupTransform gt;
    LogCapture log;
    fillGroupTransform(&gt, &builder, "<group pxyz=\"1,2\" />");
    expectTriple(gt.pxyz, 0, 0, 0);
    EXPECT_TRUE(log.contains("getFloatArray"));
}

// The name in markedAs is stored as a whole tag, <wheel>, the form in which marks are kept. In a
// bound, "x" leaves that axis open at -1000000 or 1000000, and a single attribute sets one axis
// only: toY=2 goes to xyzMax[1], fromRZ to fromR[2], toRX to toR[0].
TEST(GroupTransformFill, textsSelectionBoundsAndActionAreRead) {
    ModelBuilder builder;
    GroupTransform gt;
    fillGroupTransform(&gt, &builder,
                       "<do=\"calcNormals\" onThe=top align=\"left bottom\" headZto=\"1,0,0\" markedAs=wheel "
                       "xyzMin=\"0,x,1\" toY=2 fromRZ=0.5 toRX=3 applyTo=\"left pow2\" xyz=\"1,2,3\" refPoint=4 />");
    EXPECT_STREQ(gt.action, "calcNormals");
    EXPECT_STREQ(gt.onThe, "top");
    EXPECT_STREQ(gt.align, "left bottom");
    expectTriple(gt.headZto, 1, 0, 0);
    EXPECT_STREQ(gt.markedAs, "<wheel>");
    expectTriple(gt.xyzMin, 0, -1000000, 1);
    expectTriple(gt.xyzMax, 1000000, 2, 1000000);
    expectTriple(gt.fromR, -1000000, -1000000, 0.5f);
    expectTriple(gt.toR, 3, 1000000, 1000000);
    EXPECT_STREQ(gt.applyTo, "left pow2");
    expectTriple(gt.xyz, 1, 2, 3);
    expectTriple(gt.refPoint, 4, 4, 4);
}

// The second tag has clone as its name and again as a bare word, both without a value. The action
// then ends up empty and does not fall back to the calcNormals of "do".
TEST(GroupTransformFill, cloneReplacesTheDoActionEvenWithoutAValue) {
    ModelBuilder builder;
    GroupTransform gt;
    fillGroupTransform(&gt, &builder, "<clone=reflect do=calcNormals />");
    EXPECT_STREQ(gt.action, "reflect");
    gt.setDefaults();
    fillGroupTransform(&gt, &builder, "</clone do=calcNormals clone />");
    EXPECT_STREQ(gt.action, "");
}

TEST(GroupTransformFill, groupScopeIsTheCurrentGroupUnlessAllOrLastClosedGroup) {
    ModelBuilder builder;
    builder.lockGroup();
    builder.lockGroup();
    // Two opened groups and one closed leave the root group current and the inner one last closed,
    // so the two pointers compared below differ.
    builder.releaseGroup();
    GroupTransform gt;
    fillGroupTransform(&gt, &builder, "<group />");
    EXPECT_EQ(gt.pGroup, builder.pCurGroup);
    gt.setDefaults();
    fillGroupTransform(&gt, &builder, "<group all />");
    EXPECT_EQ(gt.pGroup, nullptr);
    gt.setDefaults();
    fillGroupTransform(&gt, &builder, "<group lastClosedGroup all />");
    EXPECT_EQ(gt.pGroup, builder.pLastClosedGroup);
    // Without this check the comparison above could pass with null on both sides, and null is also
    // what "all" gives.
    ASSERT_NE(builder.pLastClosedGroup, nullptr);
}

// ---- scaleTo and sizeD measure the selection made before them ----

TEST_F(GroupTransformPlacement, scaleToMeasuresTheSelectionMadeByTheAttributesBeforeIt) {
    add(0, 0, 0, "<big>");
    add(4, 1, 0, "<big>");
    // Lies outside the mark. Were it measured too, the x extent would be 100 and the factor 0.02
    // instead of 2 / 4 = 0.5.
    add(100, 50, 0, "<other>");
    GroupTransform gt;
    // The test does not call flagSelection itself, so the fill has to select by markedAs before it
    // can measure for scaleTo.
    fillGroupTransform(&gt, &builder, "<group markedAs=big scaleTo=\"2,x,x\" />");
    // x: 4 wide becomes 2; y: "x" keeps the size; z: no extent gives factor 0
    expectTriple(gt.scale, 0.5f, 1, 0);
}

// The box is 4 x 2 x 1, so the factors are 2/4, 2/2 and 2/1. They replace the scale=5 of the same
// tag and are not multiplied with it.
TEST_F(GroupTransformPlacement, scaleToWithOneValueScalesEveryAxisToIt) {
    add(0, 0, 0);
    add(4, 2, 1);
    GroupTransform gt;
    fillGroupTransform(&gt, &builder, "<group scale=5 scaleTo=2 />");
    expectTriple(gt.scale, 0.5f, 1, 2);
}

TEST_F(GroupTransformPlacement, sizeDGrowsTheSelectionAndKeepsTheFactorOfAnXOrAFlatAxis) {
    add(0, 0, 0);
    add(4, 2, 0);
    LogCapture log;
    GroupTransform gt;
    const std::string tag = "<group scale=3 sizeD=\"1,x,5\" />";
    fillGroupTransform(&gt, &builder, tag);
    // x grows from 4 to 5, a factor of 1.25 that replaces the 3. The "x" keeps 3 on y. The flat z
    // axis cannot grow by any factor, so it keeps 3 as well and the request is logged, whereas
    // scaleTo gives such an axis 0.
    expectTriple(gt.scale, 1.25f, 3, 3);
    EXPECT_EQ(log.text(), "ERROR in fillGroupTransform: sizeD on an axis without extent, its scale stays, tag " + tag + "\n");
    GroupTransform unasked;
    fillGroupTransform(&unasked, &builder, "<group sizeD=\"1,1,0\" />");  // nothing asked of the flat axis
    // The box is still 4 x 2 x 0, as filling a record moves nothing: 5/4 and 3/2, with z left at
    // its default.
    expectTriple(unasked.scale, 1.25f, 1.5f, 1);
    EXPECT_EQ(log.messages.size(), 1u);
}

TEST_F(GroupTransformPlacement, scaleToOverNothingSelectedLeavesTheScale) {
    add(0, 0, 0, "<a>");
    add(4, 2, 1, "<a>");
    GroupTransform gt;
    fillGroupTransform(&gt, &builder, "<group markedAs=none scale=3 scaleTo=2 sizeD=1 />");
    expectTriple(gt.scale, 3, 3, 3);
}

// ---- selection ----

TEST_F(GroupTransformPlacement, groupSelectsFromItsFirstIndicesToTheEndOfBothLists) {
    add(0, 0, 0);
    builder.addTriangle(0, 0, 0);
    // The group notes the list sizes at this moment, one vertex and one triangle, and these become
    // its first indices.
    builder.lockGroup();
    add(1, 0, 0);
    add(2, 0, 0);
    builder.addTriangle(1, 2, 1);
    builder.lockGroup();  // nested: still part of the outer group
    add(3, 0, 0);
    builder.releaseGroup();
    builder.vertices[0]->flag = 7;  // left over from an earlier tag
    GroupTransform gt;
    // The inner group is already closed, so the scope is the outer one, which starts at vertex 1
    // and triangle 1.
    fillGroupTransform(&gt, &builder, "</group>");
    EXPECT_EQ(gt.flagSelection(&builder.vertices, &builder.triangles), 1);
    // The walk starts at the group: what lies before it is neither selected nor touched.
    EXPECT_EQ(gt.fromVertexN, 1);
    EXPECT_EQ(gt.fromTriangleN, 1);
    EXPECT_EQ(flagsOf(builder.vertices), (std::vector<int>{7, 0, 0, 0}));
    EXPECT_EQ(flagsOf(builder.triangles), (std::vector<int>{0, 0}));
    // The reference walk flags the whole lists.
    GroupTransform::walkWholeLists = true;
    gt.flagSelection(&builder.vertices, &builder.triangles);
    // Put back at once, since the static switch would otherwise stay on for the records of later
    // tests.
    GroupTransform::walkWholeLists = false;
    EXPECT_EQ(gt.fromVertexN, 0);
    // Walking the whole list gives the same selection but also writes -1 before the group, which
    // replaces the 7.
    EXPECT_EQ(flagsOf(builder.vertices), (std::vector<int>{-1, 0, 0, 0}));
    EXPECT_EQ(flagsOf(builder.triangles), (std::vector<int>{-1, 0}));
}

TEST_F(GroupTransformPlacement, groupStartingPastTheEndSelectsNothing) {
    add(0, 0, 0);
    add(1, 0, 0);
    builder.addTriangle(0, 1, 0);
    Group group;
    group.firstVertexN = 99;
    group.firstTriangleN = 99;
    GroupTransform gt;
    gt.pGroup = &group;
    gt.pxyz[0] = 5;
    gt.flagSelection(&builder.vertices, &builder.triangles);
    // The start of 99 is cut to the list sizes, 2 and 1, so a walk from there takes no step and
    // does not index past the end.
    EXPECT_EQ(gt.fromVertexN, 2);
    EXPECT_EQ(gt.fromTriangleN, 1);
    gt.transformVertices(&builder.vertices);
    // A selected vertex would have moved by 5 to x = 6.
    expectPos(builder.vertices[1], 1, 0, 0);
    GroupTransform::walkWholeLists = true;
    gt.flagSelection(&builder.vertices, &builder.triangles);
    GroupTransform::walkWholeLists = false;
    EXPECT_EQ(flagsOf(builder.vertices), (std::vector<int>{-1, -1}));
    EXPECT_EQ(flagsOf(builder.triangles), (std::vector<int>{-1}));
}

// Neighbouring records are told apart by their whole texts: one that goes on past the text before it, one
// that stops short of it, and one with a stale mark behind its end, which is no part of it.
TEST_F(GroupTransformPlacement, markedAsNeedsTheWholeMarkTag) {
    add(0, 0, 0, "<wheels>");
    add(0, 0, 0, "<body>");
    add(0, 0, 0, "<body><wheel>");
    add(0, 0, 0, "<body>");
    // The text "<body>" takes characters 0 to 5 and its terminator is character 6, so this writes
    // behind the end. A search that ran on through the whole field would wrongly find the mark.
    std::strcpy(builder.vertices[3]->marks + 7, "<wheel>");
    add(0, 0, 0, "");
    for (const char* marks : {"<wheel>", "<wheel", "<wheel><x>"}) {
        builder.addTriangle(0, 1, 2);
        std::strcpy(builder.triangles.back()->marks, marks);
    }
    GroupTransform gt;
    // The text looked for is "<wheel>" with both brackets, which is why "<wheels>" and the
    // unclosed "<wheel" do not match, while "<body><wheel>" and "<wheel><x>" do.
    fillGroupTransform(&gt, &builder, "<mark markedAs=wheel />");
    gt.flagSelection(&builder.vertices, &builder.triangles);
    EXPECT_EQ(flagsOf(builder.vertices), (std::vector<int>{-1, -1, 0, -1, -1}));
    EXPECT_EQ(flagsOf(builder.triangles), (std::vector<int>{0, -1, 0}));
}

// The flags are listed in the order the vertices were added, 0 for selected and -1 for not.
struct SelectionCase {
    const char* tag;
    std::vector<int> flags;
};

TEST_F(GroupTransformPlacement, boxAndAxisDistanceSelectByPosition) {
    // vertices on the x axis at 0, 1, 2, and one at distance 2 from the Y axis line through (1, 0, 0)
    add(0, 0, 0);
    add(1, 0, 0);
    add(2, 0, 0);
    add(1, 5, 2);
    // Distances from the line x=1, z=0 are 1, 0, 1 and 2, so fromRY=1 drops only the second vertex
    // and toRY=1.5 only the last. From the X axis the last vertex is at sqrt(25 + 4), the others
    // at 0. Bounds of both kinds must hold together: in the last case the first vertex fails the
    // box and the fourth the distance.
    const SelectionCase cases[] = {
        {"<mark fromX=0 toX=1 />", {0, 0, -1, 0}},             // bounds inclusive
        {"<mark xyzMax=\"x,1,x\" />", {0, 0, 0, -1}},
        {"<mark fromRY=1 refPoint=\"1,0,0\" />", {0, -1, 0, 0}},  // distance from the line x=1, z=0
        {"<mark toRY=1.5 refPoint=\"1,0,0\" />", {0, 0, 0, -1}},
        {"<mark fromRX=1 />", {-1, -1, -1, 0}},                // distance from the X axis: sqrt(29)
        {"<mark fromX=0.5 toRY=1.5 refPoint=\"1,0,0\" />", {-1, 0, 0, -1}},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.tag);
        GroupTransform gt;
        fillGroupTransform(&gt, &builder, c.tag);
        // The triangle list may be null when only vertices are to be selected.
        gt.flagSelection(&builder.vertices, nullptr);
        EXPECT_EQ(flagsOf(builder.vertices), c.flags);
    }
}

TEST_F(GroupTransformPlacement, trianglesAreNeverSelectedByPosition) {
    add(0, 0, 0);
    add(5, 0, 0);
    builder.addTriangle(1, 1, 1);
    GroupTransform gt;
    // The bound takes out vertex 0, whose x of 0 is below 1, and leaves the flag of the triangle
    // on vertex 1 at 0.
    fillGroupTransform(&gt, &builder, "<mark fromX=1 />");
    gt.flagSelection(&builder.vertices, &builder.triangles);
    EXPECT_EQ(flagsOf(builder.vertices), (std::vector<int>{-1, 0}));
    EXPECT_EQ(flagsOf(builder.triangles), (std::vector<int>{0}));
}

// ---- the placement matrix ----

// Returns M x (x, y, z, w) of the record's matrix at the factor k.
static std::vector<float> applyMatrix(GroupTransform& gt, float k, float x, float y, float z, float w) {
    // With w = 1 the input is a point and takes part in the move; with w = 0 it is a direction,
    // which the move leaves alone. The result of buildTransformMatrix is not looked at and m
    // starts unset, so the record needs some placement or side. The call also updates gt.rotated,
    // which tests read afterwards.
    float m[16];
    gt.buildTransformMatrix(m, k);
    float v[4] = {x, y, z, 0};
    float out[4];
    multiplyMatrixByVector(out, m, v, w);
    return {out[0], out[1], out[2]};
}

static void expectNear3(const std::vector<float>& actual, float x, float y, float z) {
    EXPECT_NEAR(actual[0], x, 1e-4f);
    EXPECT_NEAR(actual[1], y, 1e-4f);
    EXPECT_NEAR(actual[2], z, 1e-4f);
}

TEST(GroupTransformMatrix, scalesThenTurnsZXYThenMovesThenTurnsOnTheSide) {
    GroupTransform gt;
    gt.scale[0] = 2;
    gt.axyz[1] = 90;
    gt.pxyz[2] = 5;
    // (1,0,0) scaled to (2,0,0), turned about Y to (0,0,-2), moved to (0,0,3)
    expectNear3(applyMatrix(gt, 1, 1, 0, 0, 1), 0, 0, 3);
    // The half turn comes after the move and so carries (0,0,3) to (0,0,-3). Done before the move,
    // it would have given (0,0,7).
    std::strcpy(gt.onThe, "back");
    expectNear3(applyMatrix(gt, 1, 1, 0, 0, 1), 0, 0, -3);
    EXPECT_TRUE(gt.rotated);

    GroupTransform turns;
    // These two turns tell the order apart: with Y first, (0,1,0) would stay as it is and the X
    // turn would end at (0,0,1).
    turns.axyz[0] = 90;
    turns.axyz[1] = 90;
    // X before Y: (0,1,0) turned about X to (0,0,1), then about Y to (1,0,0)
    expectNear3(applyMatrix(turns, 1, 0, 1, 0, 0), 1, 0, 0);
}

struct OnTheCase {
    const char* side;
    float front[3];  // where the front normal (0, 0, 1) turns
};

// "front" and an unknown name such as "aside" leave the direction as it is, yet a matrix is still
// built and the record still counts as rotated.
TEST(GroupTransformMatrix, onTheTurnsTheFrontOntoTheNamedSide) {
    const OnTheCase cases[] = {
        {"back", {0, 0, -1}}, {"left", {-1, 0, 0}}, {"right", {1, 0, 0}},
        {"top", {0, 1, 0}},   {"bottom", {0, -1, 0}}, {"front", {0, 0, 1}}, {"aside", {0, 0, 1}},
    };
    for (const OnTheCase& c : cases) {
        SCOPED_TRACE(c.side);
        GroupTransform gt;
        std::strcpy(gt.onThe, c.side);
        float m[16];
        EXPECT_TRUE(gt.buildTransformMatrix(m, 1));
        EXPECT_TRUE(gt.rotated);
        expectNear3(applyMatrix(gt, 1, 0, 0, 1, 0), c.front[0], c.front[1], c.front[2]);
    }
}

// The factor fades the scale towards 1 and not towards 0: at one half, a scale of 3 becomes 1 +
// 0.5 * 2 = 2.
TEST(GroupTransformMatrix, factorScalesEveryStepButNotTheSideTurn) {
    GroupTransform gt;
    gt.pxyz[0] = 4;
    gt.axyz[2] = 90;
    gt.scale[1] = 3;
    // half the placement: scale y 2, turn 45 degrees about Z, move by 2
    std::vector<float> moved = applyMatrix(gt, 0.5f, 0, 1, 0, 1);
    float half = std::sqrt(2.0f);  // (0,2,0) turned 45 degrees: (-sqrt2, sqrt2, 0)
    expectNear3(moved, 2 - half, half, 0);

    std::strcpy(gt.onThe, "back");
    float m[16];
    // At factor 0 nothing of the placement is left, but the side turn stays whole, so there is
    // still a matrix and (1,1,0) goes to (-1,1,0).
    EXPECT_TRUE(gt.buildTransformMatrix(m, 0));
    expectNear3(applyMatrix(gt, 0, 1, 1, 0, 1), -1, 1, 0);
}

TEST(GroupTransformMatrix, defaultsGiveNoMatrixAndNoTurn) {
    GroupTransform gt;
    float m[16];
    EXPECT_FALSE(gt.buildTransformMatrix(m, 1));
    EXPECT_FALSE(gt.rotated);
    gt.pxyz[0] = 1;
    // A plain move needs a matrix but does not set rotated, which lets the normals be left alone.
    EXPECT_TRUE(gt.buildTransformMatrix(m, 1));
    EXPECT_FALSE(gt.rotated);
}

// ---- application ----

TEST_F(GroupTransformPlacement, closingGroupMovesOnlyItsContentsAndTurnsTheirNormals) {
    add(1, 0, 0);
    builder.lockGroup();
    add(1, 0, 0);
    // Both vertices start at the same place, but the first lies before the group and stays. The
    // second turns to (0,0,-1) and then moves up by 1; its normal takes the turn but not the move.
    place("</group pxyz=\"0,1,0\" axyz=\"0,90,0\">");
    expectPos(builder.vertices[0], 1, 0, 0);
    expectNormal(builder.vertices[0], 0, 0, 1);
    expectPos(builder.vertices[1], 0, 1, -1);
    expectNormal(builder.vertices[1], 1, 0, 0);
}

TEST_F(GroupTransformPlacement, normalsAreRenormalisedOnlyWhenTheMatrixTurns) {
    Vertex* pVertex = add(0, 0, 0);
    pVertex->aNormal[2] = 2;
    place("<group pxyz=\"1,0,0\" />");
    expectNormal(pVertex, 0, 0, 2);
    // "front" changes no direction but counts as a turn, so the normal of length 2 is now made
    // unit length. The x of 1 checked next comes from the first tag.
    place("<group onThe=front />");
    expectPos(pVertex, 1, 0, 0);
    expectNormal(pVertex, 0, 0, 1);
}

TEST(GroupTransformApply, zeroNormalStaysZero) {
    std::vector<Vertex*> vertices = {new Vertex()};
    float m[16];
    setIdentityMatrix(m);
    // The last argument says that the matrix turns, so normals are to be made unit length. A
    // normal of length 0 has no direction, and dividing by its length would give NaN.
    EXPECT_EQ(transformVerticesByMatrix(&vertices, m, true), 1);
    expectNormal(vertices[0], 0, 0, 0);
    EXPECT_FLOAT_EQ(vertices[0]->aPos[3], 1);
    delete vertices[0];
}

struct HeadCase {
    float to[3];
    float front[3];  // where the vertex at (0, 0, 1) with normal (0, 0, 1) goes
};

// Only the direction of headZto counts, not its length: (0,0,-3) gives (0,0,-1). Straight ahead
// and straight back are the special cases, because +Z and the direction are then parallel and
// their cross product gives no axis to turn about.
TEST(GroupTransformApply, headZtoTurnsPlusZAlongTheDirection) {
    const HeadCase cases[] = {
        {{0, 0, 1}, {0, 0, 1}}, {{1, 0, 0}, {1, 0, 0}}, {{0, 1, 0}, {0, 1, 0}}, {{0, 0, -3}, {0, 0, -1}},
    };
    for (const HeadCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.to[0] << "," << c.to[1] << "," << c.to[2]);
        Vertex vertex;
        vertex.aPos[2] = 1;
        vertex.aNormal[2] = 2;  // made unit length even when nothing turns
        // The list only borrows the local vertex. No selection is made here, and the new vertex
        // counts as selected.
        std::vector<Vertex*> vertices = {&vertex};
        GroupTransform gt;
        std::copy(c.to, c.to + 3, gt.headZto);
        gt.transformVertices(&vertices);
        expectPos(&vertex, c.front[0], c.front[1], c.front[2]);
        expectNormal(&vertex, c.front[0], c.front[1], c.front[2]);
    }
}

TEST_F(GroupTransformPlacement, headZtoTurnsAfterThePlacement) {
    Vertex* pVertex = add(0, 0, 0);
    // The vertex first moves to (0,0,2) and is then turned onto +X. In the other order it would
    // stay at the origin during the turn and end at (0,0,2).
    place("<group pxyz=\"0,0,2\" headZto=\"1,0,0\" />");
    expectPos(pVertex, 2, 0, 0);
}

struct AlignCase {
    const char* align;
    float first[3];  // where the vertex at (1, 2, 3) ends; the other starts at (3, 5, 4)
};

TEST_F(GroupTransformPlacement, alignMovesTheNamedSidesOntoTheZeroPlanes) {
    // The box runs from (1,2,3) to (3,5,4). Left, bottom and back bring its smallest value on
    // their axis to 0, while right, top and front bring the largest: "top front" moves y by -5 and
    // z by -4. When both sides of an axis are named, left wins over right, giving x = 0 and not
    // -2.
    const AlignCase cases[] = {
        {"left bottom", {0, 0, 3}},
        {"right left", {0, 2, 3}},
        {"top front", {1, -3, -1}},
        {"back right", {-2, 2, 0}},
    };
    for (const AlignCase& c : cases) {
        SCOPED_TRACE(c.align);
        // The previous case has moved the vertices, so each case starts again from new ones. The
        // list is emptied after the deletes because it holds plain pointers.
        for (Vertex* pVertex : builder.vertices)
            delete pVertex;
        builder.vertices.clear();
        Vertex* pFirst = add(1, 2, 3);
        add(3, 5, 4);
        place(std::string("<group align=\"") + c.align + "\" />");
        expectPos(pFirst, c.first[0], c.first[1], c.first[2]);
        expectNormal(pFirst, 0, 0, 1);
    }
}

// ---- the graded application ----

TEST_F(GroupTransformPlacement, gradedPlacementFadesFromTheNamedSide) {
    Vertex* pLeft = add(0, 0, 0);
    Vertex* pMiddle = add(2, 0, 0);
    Vertex* pRight = add(4, 0, 0);
    // The share falls from 1 at x = 0 to 0 at x = 4, measured on the box of the selection, and is
    // then raised to the power.
    place("<group py=8 applyTo=\"left pow2\" />");
    expectPos(pLeft, 0, 8, 0);
    expectPos(pMiddle, 2, 2, 0);  // a quarter: 0.5 squared
    expectPos(pRight, 4, 0, 0);
}

TEST_F(GroupTransformPlacement, gradedOnlyMovesFullyWhatIsAtTheSide) {
    Vertex* pLeft = add(0, 0, 0);
    Vertex* pNear = add(0.001f, 0, 0);
    Vertex* pMiddle = add(2, 0, 0);
    // Makes the box 4 wide, so the middle vertex would have a share of 0.25 that "only" must take
    // away. Without this vertex its share would be 0 in either case.
    add(4, 0, 0);
    place("<group py=8 applyTo=\"left pow2 only\" />");
    expectPos(pLeft, 0, 8, 0);
    // Fading alone would give about 7.996 here. Being this close to the side counts as being on
    // it, so the move is full.
    expectPos(pNear, 0.001f, 8, 0);
    expectPos(pMiddle, 2, 0, 0);
}

TEST_F(GroupTransformPlacement, gradedVertexWithNoShareStillTurnsOnTheSide) {
    Vertex* pLeft = add(0, 0, 0);
    Vertex* pRight = add(4, 0, 0);
    // The right vertex has a share of 0 and does not move by pz, but it cannot be skipped: the
    // half turn takes it to x = -4 and turns its normal.
    place("<group pz=1 onThe=back applyTo=left />");
    expectPos(pLeft, 0, 0, -1);
    expectPos(pRight, -4, 0, 0);
    expectNormal(pRight, 0, 0, -1);
}

struct FactorCase {
    const char* applyTo;
    float power;
    float pos[3];
    float factor;
};

// Each named side gives a share from 0 to 1, and the shares are multiplied: "left top" at (1,1,0)
// is 0.75 * 0.5. For midX the share is 1 at x = 2 and falls to 0 at both ends, so x = 1 gives 0.5.
// At x = -4, "right" would come to -1 and is cut to 0.
TEST_F(GroupTransformPlacement, gradedFactorBySideAndPower) {
    add(0, 0, 0);
    add(4, 2, 0);  // box 4 x 2, flat in z
    const FactorCase cases[] = {
        {"right", 1, {4, 0, 0}, 1},
        {"right", 1, {0, 0, 0}, 0},
        {"midX", 1, {1, 0, 0}, 0.5f},
        {"midX", 1, {4, 0, 0}, 0},
        {"left", 0.5f, {2, 0, 0}, std::sqrt(0.5f)},
        {"left top", 1, {1, 1, 0}, 0.75f * 0.5f},
        {"front", 2, {2, 1, 0}, 1},  // no extent in z: no fading there
        {"right", 1, {-4, 0, 0}, 0},  // outside the box: no share, never negative
    };
    GroupTransform gt;
    gt.flagSelection(&builder.vertices, nullptr);
    // gradedFactor reads this box, so it has to be built first, from the flags just set. The
    // vertices tested below are not part of it; only their positions count.
    gt.buildBoundingBox(&builder.vertices);
    for (const FactorCase& c : cases) {
        SCOPED_TRACE(c.applyTo);
        std::strcpy(gt.applyTo, c.applyTo);
        Vertex vertex;
        std::copy(c.pos, c.pos + 3, vertex.aPos);
        EXPECT_NEAR(gt.gradedFactor(&vertex, c.power), c.factor, 1e-5f);
    }
}

TEST_F(GroupTransformPlacement, boundingBoxOfNothingSelectedKeepsItsStartingValues) {
    // The flag is set by hand, as flagSelection is not called here. The box starts inverted, with
    // its minimum above its maximum, so it stays recognisable as empty.
    add(1, 1, 1)->flag = -1;
    GroupTransform gt;
    EXPECT_EQ(gt.buildBoundingBox(&builder.vertices), 0);
    expectTriple(gt.bbMin, 1000000, 1000000, 1000000);
    expectTriple(gt.bbMax, -1000000, -1000000, -1000000);
}

// ---- marks ----

struct MarksCase {
    const char* before;
    const char* list;
    bool result;
    const char* after;
};

// Blanks around an item are dropped, but an empty item between two commas still becomes the mark
// "<>". An empty list adds nothing, and only then is the result false.
TEST(GroupTransformMarks, addMarksEnclosesEveryItemOfTheList) {
    const MarksCase cases[] = {
        {"<a>", "", false, "<a>"},
        {"", "wheel", true, "<wheel>"},
        {"<a>", " b , c ", true, "<a><b><c>"},
        {"", "a,,b", true, "<a><><b>"},
    };
    for (const MarksCase& c : cases) {
        SCOPED_TRACE(c.list);
        char marks[128];
        std::strcpy(marks, c.before);
        EXPECT_EQ(addMarks(marks, c.list), c.result);
        EXPECT_STREQ(marks, c.after);
    }
}

TEST(GroupTransformMarks, markThatWouldPassTheFieldIsLeftOutAndLogged) {
    char marks[128];
    std::string full = "<" + std::string(120, 'm') + ">";  // 122 characters
    std::strcpy(marks, full.c_str());
    LogCapture log;
    // "<toolong>" has 9 characters and would make 131, too many for a field of 128 with its
    // terminator. The shorter mark after it still fits at 126, so one item left out does not end
    // the list.
    EXPECT_TRUE(addMarks(marks, "toolong,ab"));
    EXPECT_EQ(std::string(marks), full + "<ab>");
    EXPECT_EQ(std::strlen(marks), 126u);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0], "ERROR in addMarks: no room for <toolong> in " + full + "\n");
}

TEST(GroupTransformMarks, appendedMarkTagsCountWhatIsLeftOut) {
    char marks[128];
    std::string full = "<" + std::string(120, 'm') + ">";  // 122 characters
    std::strcpy(marks, full.c_str());
    LogCapture log;
    size_t length = full.size();
    // The tags come in already enclosed, and the caller keeps the length, which grows only by what
    // was really appended. After "<ab>" it is 126, so "<cd>" no longer fits and is counted along
    // with "<toolong>". Nothing is logged here; reporting is left to the caller.
    EXPECT_EQ(appendMarkTags(marks, &length, markTagsOf("toolong,ab,cd")), 2);
    EXPECT_EQ(std::string(marks), full + "<ab>");
    EXPECT_EQ(length, full.size() + 4);
    EXPECT_EQ(appendMarkTags(marks, &length, markTagsOf("")), 0);
    EXPECT_EQ(std::string(marks), full + "<ab>");
    EXPECT_EQ(log.text(), "");
}

TEST(GroupTransformMarks, setMarkedAsKeepsAWholeMarkTagWithinTheField) {
    GroupTransform gt;
    gt.setMarkedAs("wheel");
    EXPECT_STREQ(gt.markedAs, "<wheel>");
    LogCapture log;
    std::string longName(40, 'n');
    gt.setMarkedAs(longName);
    // The name is cut to 29 characters so that the closing bracket still fits, 31 in all. Without
    // that bracket the text would no longer be a whole mark tag.
    EXPECT_EQ(std::string(gt.markedAs), "<" + std::string(29, 'n') + ">");
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0], "ERROR in GroupTransform::setMarkedAs, name too long: " + longName + "\n");
}
