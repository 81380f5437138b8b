// LineCurvesTest: closing a line: rounded corners and their cut points, pass-through points, curves,
// the points laid along an arc, segment directions, and the "/line" tag with its failures.
#include "builder/ModelBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/ModelLoader.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempAppRoot.h"

static void expectPos(const Vertex* pVertex, float x, float y, float z) {
    EXPECT_NEAR(pVertex->aPos[0], x, 1e-4f);
    EXPECT_NEAR(pVertex->aPos[1], y, 1e-4f);
    EXPECT_NEAR(pVertex->aPos[2], z, 1e-4f);
}

static void expectDirection(const Vertex* pVertex, float x, float y, float z) {
    EXPECT_NEAR(pVertex->aNormal[0], x, 1e-4f);
    EXPECT_NEAR(pVertex->aNormal[1], y, 1e-4f);
    EXPECT_NEAR(pVertex->aNormal[2], z, 1e-4f);
}

// True when no position or direction of the list is NaN.
static bool allFinite(const std::vector<Vertex*>& vertices) {
    for (const Vertex* pVertex : vertices)
        for (int axisN = 0; axisN < 3; axisN++)
            if (!std::isfinite(pVertex->aPos[axisN]) || !std::isfinite(pVertex->aNormal[axisN]))
                return false;
    return true;
}

struct LinePoint {
    float x, y, z;
    float curveR;
};

// A builder holding one line of points, each with its corner code, its ends marked as "/line" marks them.
class LineCurvesFixture : public ::testing::Test {
protected:
    int addLine(const std::vector<LinePoint>& points) {
        int firstN = static_cast<int>(builder.vertices.size());
        for (const LinePoint& point : points) {
            int n = builder.addVertex(point.x, point.y, point.z, 0, 0, 1);
            builder.vertices[n]->curveR = point.curveR;
        }
        builder.vertices[firstN]->lineMark = -1;
        builder.vertices.back()->lineMark = 1;
        return firstN;
    }

    ModelBuilder builder;
};

// ---- rounded corners ----

TEST_F(LineCurvesFixture, roundedCornerIsReplacedByCutPointsAndAnArc) {
    addLine({{0, 0, 0, 0}, {10, 0, 0, 2}, {10, 10, 0, 0}});
    EXPECT_EQ(builder.processCurves(0), 1);
    const std::vector<Vertex*>& v = builder.vertices;
    ASSERT_EQ(v.size(), 6u);  // the corner goes, two cut points and 2 arc points (2.83 rounded up to 3) come
    expectPos(v[0], 0, 0, 0);
    expectPos(v[1], 8, 0, 0);
    expectPos(v[4], 10, 2, 0);
    expectPos(v[5], 10, 10, 0);
    expectDirection(v[1], 1, 0, 0);  // the incoming cut point runs along the incoming segment
    expectDirection(v[4], 0, 1, 0);  // the outgoing one along the outgoing segment
    // the arc is symmetric about the corner's bisector and bends towards the corner
    EXPECT_NEAR(v[2]->aPos[0] - 10, -(v[3]->aPos[1]), 1e-4f);
    EXPECT_NEAR(v[2]->aPos[1], -(v[3]->aPos[0] - 10), 1e-4f);
    EXPECT_GT(v[2]->aPos[0], 8);
    EXPECT_LT(v[2]->aPos[1], 1);
    EXPECT_NEAR(v[2]->aPos[0], 8.7771f, 1e-3f);
    for (int n = 1; n < 5; n++) {
        EXPECT_EQ(v[n]->lineMark, 0);
        EXPECT_EQ(v[n]->curveR, 0);
    }
    EXPECT_EQ(v[0]->lineMark, -1);
    EXPECT_EQ(v[5]->lineMark, 1);
}

TEST_F(LineCurvesFixture, radiusReachingBothNeighboursKeepsNoCutPoints) {
    addLine({{0, 0, 0, 0}, {2, 0, 0, 5}, {2, 2, 0, 0}});
    builder.processCurves(0);
    const std::vector<Vertex*>& v = builder.vertices;
    ASSERT_EQ(v.size(), 4u);  // the corner goes; its neighbours, 2.83 apart, get 2 points between them
    expectPos(v[0], 0, 0, 0);
    expectPos(v[3], 2, 2, 0);
    expectDirection(v[0], 0, 0, 0);  // the line's ends have no segment beyond them
    expectDirection(v[3], 0, 0, 0);
    EXPECT_EQ(v[0]->lineMark, -1);
    EXPECT_EQ(v[3]->lineMark, 1);
}

TEST_F(LineCurvesFixture, roundedLastPointStaysAndGetsOnlyAnIncomingCut) {
    addLine({{0, 0, 0, 0}, {10, 0, 0, 2}});
    builder.processCurves(0);
    const std::vector<Vertex*>& v = builder.vertices;
    ASSERT_EQ(v.size(), 4u);
    expectPos(v[1], 8, 0, 0);
    expectPos(v[2], 9.25f, 0, 0);  // leaves the cut point along the line, reaches the end with no direction
    expectPos(v[3], 10, 0, 0);
    EXPECT_EQ(v[3]->lineMark, 1);
}

TEST_F(LineCurvesFixture, cornerWithoutRoomForItsCutPointsStaysAPlainCorner) {
    // Entries before the line are never read: empty ones fill the model up to its limit.
    builder.vertices.resize(ModelBuilder::maxVerticesN - 3, nullptr);
    int firstN = addLine({{0, 0, 0, 0}, {10, 0, 0, 2}, {10, 10, 0, 0}});
    LogCapture log;
    EXPECT_EQ(builder.processCurves(firstN), 1);
    EXPECT_EQ(log.text(), "ERROR in ModelBuilder::processCurves: no room for 2 more vertices (1000000 at most in a "
                          "model)\n");
    ASSERT_EQ(builder.vertices.size(), static_cast<size_t>(ModelBuilder::maxVerticesN));
    expectPos(builder.vertices[firstN + 1], 10, 0, 0);
    expectPos(builder.vertices[firstN + 2], 10, 10, 0);
}

TEST_F(LineCurvesFixture, cornersOfAnEarlierLineAreLeftAlone) {
    addLine({{0, 0, 0, 0}, {10, 0, 0, 2}, {10, 10, 0, 0}});
    int firstN = addLine({{0, 5, 0, 0}, {0, 6, 0, 0}});
    builder.processCurves(firstN);
    ASSERT_EQ(builder.vertices.size(), 5u);
    expectPos(builder.vertices[1], 10, 0, 0);
    EXPECT_EQ(builder.vertices[1]->curveR, 2);
}

// ---- pass-through points and curves ----

TEST_F(LineCurvesFixture, passThroughLeansTowardsItsShorterSegment) {
    addLine({{-2, 0, 0, 0}, {0, 0, 0, 0}, {2, 0, 0, -1}, {2, 6, 0, 0}, {2, 8, 0, 0}});
    Vertex* pThrough = builder.vertices[2];
    builder.processCurves(0);
    // reached by a segment of length 2, left by one of length 6: 6/8 of the incoming direction
    float x = 0.75f, y = 0.25f, length = std::sqrt(x * x + y * y);
    expectDirection(pThrough, x / length, y / length, 0);
    expectDirection(builder.vertices[1], 1, 0, 0);  // the neighbours take their far segments' directions
    const std::vector<Vertex*>& v = builder.vertices;
    ASSERT_EQ(v.size(), 11u);  // 1 point laid before it, 5 after it
    EXPECT_EQ(v[3], pThrough);
    expectPos(v[9], 2, 6, 0);
    expectDirection(v[9], 0, 1, 0);
    EXPECT_GT(v[2]->aPos[0], 0);
    EXPECT_LT(v[2]->aPos[0], 2);
}

TEST_F(LineCurvesFixture, curvePointIsReplacedByAnArcBetweenItsNeighbours) {
    addLine({{-10, 0, 0, 0}, {0, 0, 0, 0}, {10, 0, 0, -2}, {10, 10, 0, 0}, {10, 20, 0, 0}});
    builder.processCurves(0);
    const std::vector<Vertex*>& v = builder.vertices;
    ASSERT_EQ(v.size(), 18u);  // the point goes; 14.14 apart, its neighbours get 14 points between them
    expectPos(v[1], 0, 0, 0);
    expectPos(v[16], 10, 10, 0);
    expectDirection(v[1], 1, 0, 0);
    expectDirection(v[16], 0, 1, 0);
    for (int n = 2; n < 16; n++) {
        SCOPED_TRACE(n);
        EXPECT_GE(v[n]->aPos[0], v[n - 1]->aPos[0]);  // the arc runs from one neighbour to the other
        EXPECT_GE(v[n]->aPos[1], v[n - 1]->aPos[1]);
        EXPECT_LT(v[n]->aPos[1], v[n]->aPos[0]);      // on the corner's side of the chord
        EXPECT_NEAR(v[n]->aPos[0] - 10, -(v[17 - n]->aPos[1]), 1e-3f);
    }
}

TEST_F(LineCurvesFixture, curveOnALineEndStaysAPlainPoint) {
    addLine({{0, 0, 0, -2}, {5, 0, 0, 0}, {5, 0.5f, 0, -2}});
    builder.processCurves(0);
    ASSERT_EQ(builder.vertices.size(), 3u);
    expectPos(builder.vertices[0], 0, 0, 0);
    expectPos(builder.vertices[2], 5, 0.5f, 0);
}

TEST_F(LineCurvesFixture, coincidingPointsGiveZeroDirectionsNotNaN) {
    addLine({{1, 1, 1, 0}, {1, 1, 1, -1}, {1, 1, 1, 3}, {1, 1, 1, -2}, {1, 1, 1, 0}});
    EXPECT_EQ(builder.processCurves(0), 1);
    EXPECT_TRUE(allFinite(builder.vertices));
    for (const Vertex* pVertex : builder.vertices)
        expectPos(pVertex, 1, 1, 1);
}

TEST_F(LineCurvesFixture, firstIndexOutsideTheListChangesNothingAndIsLogged) {
    addLine({{0, 0, 0, 0}, {10, 0, 0, 2}, {10, 10, 0, 0}});
    LogCapture log;
    EXPECT_EQ(builder.processCurves(3), -1);
    EXPECT_EQ(builder.processCurves(-1), -1);
    EXPECT_EQ(builder.vertices.size(), 3u);
    ASSERT_EQ(log.messages.size(), 2u);
    EXPECT_EQ(log.messages[0], "ERROR in ModelBuilder::processCurves: first index 3 out of range, 3 vertices\n");
}

// ---- laying points along an arc ----

TEST_F(LineCurvesFixture, fillCurveLaysOnePointPerUnitInOrderFromQToP) {
    addLine({{0, 0, 0, 0}, {4, 0, 0, 0}});
    builder.vertices[0]->aNormal[0] = 1;
    builder.vertices[0]->aNormal[2] = 0;
    builder.vertices[1]->aNormal[0] = 1;
    builder.vertices[1]->aNormal[2] = 0;
    EXPECT_EQ(builder.fillCurve(1, &builder.vertices, 0), 3);
    const std::vector<Vertex*>& v = builder.vertices;
    ASSERT_EQ(v.size(), 5u);
    expectPos(v[1], 0.7f, 0, 0);
    expectPos(v[2], 2, 0, 0);
    expectPos(v[3], 3.3f, 0, 0);
    for (int n = 1; n < 4; n++) {
        EXPECT_EQ(v[n]->lineMark, 0);  // copies of the first point, not line starts
        expectDirection(v[n], 1, 0, 0);
    }
}

struct FillCase {
    int s;
    int firstN;
    float gap;  // distance between the points at 1 and 2; 0 and 1 are 5 apart
};

TEST_F(LineCurvesFixture, fillCurveLaysNothingOutsideTheLineOrForShortGaps) {
    const FillCase cases[] = {
        {2, 1, 1},    // one unit apart
        {2, 1, 0},    // coinciding
        {1, 1, 5},    // s is the line's first point
        {3, 0, 5},    // s past the list
        {0, -1, 5},   // no point before s
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.s << " " << c.firstN << " " << c.gap);
        ModelBuilder lineBuilder;
        lineBuilder.addVertex(-5, 0, 0, 0, 0, 1);
        lineBuilder.addVertex(0, 0, 0, 0, 0, 1);
        lineBuilder.addVertex(c.gap, 0, 0, 0, 0, 1);
        EXPECT_EQ(lineBuilder.fillCurve(c.s, &lineBuilder.vertices, c.firstN), 0);
        EXPECT_EQ(lineBuilder.vertices.size(), 3u);
    }
}

TEST_F(LineCurvesFixture, fillCurveLaysAPointPerUnitUpToTenThousandApart) {
    struct Case {
        float gap;
        int laidN;
        std::string message;
    };
    const Case cases[] = {
        {10000, 9999, ""},
        {20000, 0, "ERROR in ModelBuilder::fillCurve: segment of length 20000.000000, no points laid\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        LogCapture log;
        ModelBuilder lineBuilder;
        lineBuilder.addVertex(0, 0, 0, 0, 0, 1);
        lineBuilder.addVertex(c.gap, 0, 0, 0, 0, 1);
        EXPECT_EQ(lineBuilder.fillCurve(1, &lineBuilder.vertices, 0), c.laidN);
        EXPECT_EQ(lineBuilder.vertices.size(), 2u + c.laidN);
        EXPECT_EQ(log.text(), c.message);
    }
}

TEST_F(LineCurvesFixture, fillCurveLaysNothingWhenTheModelIsFull) {
    // The list is at the limit: empty entries, then the two points of the segment, 5 apart.
    std::vector<Vertex*> vertices(ModelBuilder::maxVerticesN - 2, nullptr);
    Vertex q;
    Vertex p;
    p.aPos[0] = 5;
    vertices.push_back(&q);
    vertices.push_back(&p);
    LogCapture log;
    int lastN = ModelBuilder::maxVerticesN - 1;
    EXPECT_EQ(builder.fillCurve(lastN, &vertices, lastN - 1), 0);
    EXPECT_EQ(vertices.size(), static_cast<size_t>(ModelBuilder::maxVerticesN));
    EXPECT_EQ(log.text(), "ERROR in ModelBuilder::fillCurve: no room for 4 points (1000000 vertices at most in a "
                          "model), none laid\n");
}

struct DirectionCase {
    int j, k;
    int result;
    float direction[3];
};

TEST_F(LineCurvesFixture, segmentDirectionIsZeroBeyondTheLine) {
    addLine({{9, 9, 9, 0}, {0, 0, 0, 0}, {0, 3, 0, 0}, {0, 3, 0, 0}});
    const DirectionCase cases[] = {
        {1, 2, 1, {0, 1, 0}},
        {0, 1, 0, {0, 0, 0}},   // k is the line's first point
        {2, 3, 0, {0, 0, 0}},   // the points coincide
        {3, 4, 0, {0, 0, 0}},   // j is the last point
        {-1, 2, 0, {0, 0, 0}},
    };
    for (const DirectionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.j << "," << c.k);
        float direction[3] = {7, 7, 7};
        EXPECT_EQ(builder.setSegmentDirection(direction, &builder.vertices, c.j, c.k, 1), c.result);
        EXPECT_FLOAT_EQ(direction[0], c.direction[0]);
        EXPECT_FLOAT_EQ(direction[1], c.direction[1]);
        EXPECT_FLOAT_EQ(direction[2], c.direction[2]);
    }
}

// ---- the "/line" tag ----

// Runs every tag of the model text against the builder; returns the loader's full path of the file.
static std::string runModel(const std::string& text, ModelBuilder* pBuilder, int* pLineStartsAt) {
    TempAppRoot root;
    root.writeFile("/dt/models/line.txt", text);
    std::vector<SceneSubj*> subjs;
    ModelLoader loader(&subjs, nullptr, nullptr, 0, nullptr, pBuilder, "/dt/models/line.txt", nullptr);
    while (loader.nextTag())
        loader.processTag();
    *pLineStartsAt = loader.lineStartsAt;
    return loader.fullPath;
}

class LineCurvesCloseTag : public ::testing::Test {
protected:
    void SetUp() override {
        builder.lockGroup();
        builder.materialsList.push_back(new Material());
        builder.usingMaterialN = 0;
        pRootGroup = builder.pCurGroup;
    }

    ModelBuilder builder;
    Group* pRootGroup = nullptr;
    int lineStartsAt = 0;
};

TEST_F(LineCurvesCloseTag, closingALineMarksItsEndsRoundsItAndRestoresTheMaterial) {
    builder.addVertex(5, 5, 5, 0, 0, 1);
    runModel("<line>\n<p pxyz=\"0,0,0\" />\n<p px=10 r=2 />\n<p dy=10 />\n</line>\n", &builder, &lineStartsAt);
    const std::vector<Vertex*>& v = builder.vertices;
    ASSERT_EQ(v.size(), 7u);
    EXPECT_EQ(v[0]->lineMark, 0);
    EXPECT_EQ(v[1]->lineMark, -1);
    expectPos(v[2], 8, 0, 0);
    expectPos(v[5], 10, 2, 0);
    EXPECT_EQ(v[6]->lineMark, 1);
    EXPECT_EQ(lineStartsAt, -1);
    EXPECT_EQ(builder.pCurGroup, pRootGroup);
    EXPECT_EQ(builder.usingMaterialN, 0);
    EXPECT_TRUE(builder.materialsStack.empty());
    EXPECT_EQ(v[1]->materialN, 1);  // the points keep the line's own material
}

TEST_F(LineCurvesCloseTag, closingWithNoOpenLineChangesNothingAndIsLogged) {
    builder.materialsStack.push_back(3);
    LogCapture log;
    std::string fullPath = runModel("</line>", &builder, &lineStartsAt);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0],
              "ERROR in ModelLoader::processTag_lineClose: no open line, tag </line>\n   file " + fullPath + "\n");
    EXPECT_EQ(builder.pCurGroup, pRootGroup);
    EXPECT_EQ(builder.materialsStack.size(), 1u);
    EXPECT_EQ(builder.usingMaterialN, 0);
}

TEST_F(LineCurvesCloseTag, lineWithoutPointsStillClosesItsGroupAndMaterial) {
    builder.addVertex(5, 5, 5, 0, 0, 1);
    LogCapture log;
    std::string fullPath = runModel("<line>\n</line>\n", &builder, &lineStartsAt);
    ASSERT_FALSE(log.messages.empty());  // the line material without colour is reported first
    EXPECT_EQ(log.messages.back(),
              "ERROR in ModelLoader::processTag_lineClose: line has no points, tag </line>\n   file " + fullPath +
                  "\n");
    EXPECT_EQ(builder.vertices[0]->lineMark, 0);
    EXPECT_EQ(lineStartsAt, -1);
    EXPECT_EQ(builder.pCurGroup, pRootGroup);
    EXPECT_EQ(builder.usingMaterialN, 0);
}
