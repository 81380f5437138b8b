// LineTagsTest: the tags that use a finished line, on model files of a few lines: "lastLineTexure" laying v
// along the last line, "tip" at either end of a wire line, and "group2line" sweeping the current group along
// a marked line or placing it at one end, with the line's range, and the tags' refusals that change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "builder/ModelBuilder.h"
#include "tests/support/ModelFileTest.h"

namespace {

class LineTags : public ModelFileTest {
protected:
    // Runs the text against a builder of the case's own (root group open), with the log emptied first.
    void loadCase(ModelBuilder* pCaseBuilder, const std::string& text) {
        pCaseBuilder->lockGroup();
        log.clear();
        load(modelPath, text, 0, pCaseBuilder);
    }
};

// A wire line strip, two units wide: (0,0,0), (3,0,0), (3,4,0).
const std::string wireLine = "<line mt_type=wire uColor=#ffffff lineWidth=2>\n<p pxyz=0,0,0/>\n<p dx=3/>\n<p dy=4/>\n"
                             "</line>\n";

// A line marked "path" along z: (0,0,0), (0,0,5), (0,0,10), (0,0,15).
const std::string pathLine = "<line mt_type=phong uColor=#ffffff mark=path>\n<p pxyz=0,0,0/>\n<p dz=5/>\n<p dz=5/>\n"
                             "<p dz=5/>\n</line>\n";

// The wall of a cylinder 2 across and 1 long, centred on z = 0, in a group of its own.
const std::string tubeWall = "<mt_type=phong uColor=#808080/>\n<group mark=tube>\n<vs=cylinder whl=2,2,1 sectR=4/>\n"
                             "<a=wrap/>\n";

// The number of "p" tags in the text: the vertices its lines have.
size_t pointTagsIn(const std::string& text) {
    size_t count = 0;
    for (size_t at = text.find("<p "); at != std::string::npos; at = text.find("<p ", at + 1))
        count++;
    return count;
}

// ---- lastLineTexure ----

TEST_F(LineTags, lineTextureRunsVAlongTheLastLineByItsLength) {
    load("<line mt_type=phong uColor=#ffffff>\n<p pxyz=9,9,9/>\n<p dx=1/>\n</line>\n"
         "<line mt_type=phong uColor=#ffffff>\n<p pxyz=0,0,0/>\n<p dx=2/>\n<p dy=4/>\n</line>\n"
         "<ring whl=2 sectR=2/>\n<lastLineTexure vStep_GL=0.5 vStep2nm_GL=0.25/>\n");
    EXPECT_EQ(log.text(), "");
    const std::vector<Vertex*>& v = builder.vertices;
    ASSERT_EQ(v.size(), 8u);
    const float expected[8][2] = {{0, 0}, {0, 0}, {0, 0}, {1, 0.5f}, {3, 1.5f}, {0, 0}, {0, 0}, {0, 0}};
    for (int n = 0; n < 8; n++) {
        SCOPED_TRACE(n);
        EXPECT_FLOAT_EQ(v[n]->aTuv[1], expected[n][0]);
        EXPECT_FLOAT_EQ(v[n]->aTuv2[1], expected[n][1]);
        EXPECT_EQ(v[n]->aTuv[0], 0);
    }
}

TEST_F(LineTags, lineTextureInsideALineOrWithoutOneChangesNothing) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"<line mt_type=phong uColor=#ffffff>\n<p pxyz=0,0,0/>\n<p dx=2/>\n<lastLineTexure vStep_GL=1/>\n</line>\n",
         "ERROR in ModelLoader::processTag_lineTexture: tag is inside of <line>: <lastLineTexure vStep_GL=1/>\n"},
        {"<ring whl=2 sectR=2/>\n<lastLineTexure vStep_GL=1/>\n",
         "ERROR in ModelLoader::processTag_lineTexture: line startPoint not found: <lastLineTexure vStep_GL=1/>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ModelBuilder caseBuilder;
        loadCase(&caseBuilder, c.text);
        EXPECT_EQ(log.text(), c.message);
        for (const Vertex* pVertex : caseBuilder.vertices)
            EXPECT_EQ(pVertex->aTuv[1], 0);
    }
}

// ---- tip ----

TEST_F(LineTags, tipExtendsTheWireLineByHalfItsWidth) {
    struct Case {
        const char* name;
        std::string text;
        float from[3];
        float direction[3];
        float halfWidth;
    };
    const Case cases[] = {
        {"start of a strip", wireLine + "<tip=start/>\n", {0, 0, 0}, {-1, 0, 0}, 1},
        {"end of a strip", wireLine + "<tip=end/>\n", {3, 4, 0}, {0, 1, 0}, 1},
        {"no value: the end", wireLine + "<tip/>\n", {3, 4, 0}, {0, 1, 0}, 1},
        // lines of their own pairs: the start tip is the end tip
        {"wire segment", "<short p0=0,0,0 p1=0,0,2 mt_type=wire uColor=#ffffff lineWidth=1/>\n<tip=start/>\n",
         {0, 0, 2}, {0, 0, 1}, 0.5f},
        // a phong line after the wire one is not the tip's
        {"last wire line", wireLine + "<line mt_type=phong uColor=#ffffff>\n<p pxyz=7,7,7/>\n<p dx=1/>\n</line>\n<tip/>\n",
         {3, 4, 0}, {0, 1, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelBuilder caseBuilder;
        loadCase(&caseBuilder, c.text);
        EXPECT_EQ(log.text(), "");
        const std::vector<Vertex*>& v = caseBuilder.vertices;
        ASSERT_GE(v.size(), 2u);
        const Vertex* pFrom = v[v.size() - 2];
        const Vertex* pTo = v[v.size() - 1];
        for (int axisN = 0; axisN < 3; axisN++) {
            EXPECT_NEAR(pFrom->aPos[axisN], c.from[axisN], 1e-5f);
            EXPECT_NEAR(pTo->aPos[axisN], c.from[axisN] + c.direction[axisN] * c.halfWidth, 1e-5f);
            EXPECT_NEAR(pFrom->aNormal[axisN], c.direction[axisN], 1e-5f);
            EXPECT_NEAR(pTo->aNormal[axisN], c.direction[axisN], 1e-5f);
        }
        EXPECT_EQ(pFrom->lineMark, 0);
        EXPECT_EQ(pTo->lineMark, 0);
        EXPECT_EQ(pFrom->subjN, 0);
        ASSERT_EQ(pFrom->materialN, pTo->materialN);
        const Material* pMt = caseBuilder.materialsList[pFrom->materialN];
        EXPECT_EQ(pMt->primitiveType, 1);
        EXPECT_STREQ(pMt->shaderType, "phong");
        EXPECT_EQ(pMt->uDiscardNormalsOut, 1);
        EXPECT_FLOAT_EQ(pMt->lineWidth, c.halfWidth * 2);
    }
}

TEST_F(LineTags, tipsOfOneLineShareOneMaterial) {
    load(wireLine + "<tip=start/>\n<tip/>\n");
    ASSERT_EQ(builder.vertices.size(), 7u);
    EXPECT_EQ(builder.materialsList.size(), 2u);
    EXPECT_EQ(builder.vertices[3]->materialN, builder.vertices[6]->materialN);
}

TEST_F(LineTags, tipWithoutASegmentToExtendAddsNothing) {
    struct Case {
        const char* name;
        std::string text;
        std::string what;
        std::string tag;
    };
    const std::string onePoint = "<line mt_type=wire uColor=#ffffff>\n<p pxyz=1,1,1/>\n</line>\n";
    const std::string sameMaterialPoint = "<line mt_type=wire uColor=#ffffff lineWidth=2>\n<p pxyz=1,1,1/>\n</line>\n";
    const Case cases[] = {
        {"no wire line", "<line mt_type=phong uColor=#ffffff>\n<p pxyz=0,0,0/>\n<p dx=1/>\n</line>\n<tip/>\n",
         "no wire line, no tip", "<tip/>"},
        {"first vertex of the model", onePoint + "<tip/>\n", "the line has one point, no tip", "<tip/>"},
        {"start of a one-point line", onePoint + "<tip=start/>\n", "the line has one point, no tip", "<tip=start/>"},
        // the wire line before it, in the same material, is another line: neither its start nor its last segment
        {"start of a one-point line after another", wireLine + sameMaterialPoint + "<tip=start/>\n",
         "the line has one point, no tip", "<tip=start/>"},
        {"end of a one-point line after another", wireLine + sameMaterialPoint + "<tip/>\n",
         "the line has one point, no tip", "<tip/>"},
        {"start of a line still open", wireLine + "<line mt_type=wire uColor=#ffffff lineWidth=2>\n<p pxyz=1,1,1/>\n"
         "<tip=start/>\n</line>\n", "the line has one point, no tip", "<tip=start/>"},
        {"end point on the one before",
         "<line mt_type=wire uColor=#ffffff>\n<p pxyz=0,0,0/>\n<p dx=1/>\n<p dx=0/>\n</line>\n<tip/>\n",
         "the line's end segment has length 0, no tip", "<tip/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelBuilder caseBuilder;
        loadCase(&caseBuilder, c.text);
        EXPECT_EQ(caseBuilder.vertices.size(), pointTagsIn(c.text));
        ASSERT_FALSE(log.messages.empty());
        EXPECT_EQ(log.messages.back(), skipped("processTag_tip", c.what, c.tag));
    }
}

// ---- group2line ----

TEST_F(LineTags, group2lineSweepsTheGroupAlongTheMarkedLineAndKeepsOnlyTheSweep) {
    // a later line without the mark is not the path
    load(pathLine + "<line mt_type=phong uColor=#ffffff>\n<p pxyz=5,5,5/>\n<p dx=1/>\n</line>\n" + tubeWall +
         "<group2line=path/>\n");
    EXPECT_EQ(log.text(), "");
    const std::vector<Vertex*>& v = builder.vertices;
    const int profileN = 10;  // two rings of five points
    ASSERT_EQ(v.size(), 6u + 3 * profileN);
    ASSERT_EQ(builder.triangles.size(), 3u * 8);
    EXPECT_EQ(builder.pCurGroup->firstVertexN, 6);
    EXPECT_EQ(builder.pCurGroup->firstTriangleN, 0);
    for (int segmentN = 0; segmentN < 3; segmentN++) {
        SCOPED_TRACE(segmentN);
        for (int n = 0; n < profileN; n++) {
            const Vertex* pVertex = v[6 + segmentN * profileN + n];
            EXPECT_NEAR(std::hypot(pVertex->aPos[0], pVertex->aPos[1]), 1, 1e-5f);
            float z = pVertex->aPos[2];
            EXPECT_TRUE(std::fabs(z - 5 * segmentN) < 1e-5f || std::fabs(z - 5 * segmentN - 5) < 1e-5f) << z;
            EXPECT_STREQ(pVertex->marks, "<tube>");
        }
    }
    for (const Triangle* pTriangle : builder.triangles)
        for (int cornerN = 0; cornerN < 3; cornerN++)
            EXPECT_GE(pTriangle->idx[cornerN], 6);
}

TEST_F(LineTags, group2lineSweepsOnlyThePartOfTheLineWithinFromLAndToL) {
    struct Case {
        const char* range;
        int segmentsN;
        float firstZ;
    };
    const Case cases[] = {
        {"", 3, 0},
        {" fromL=4", 2, 5},
        {" toL=11", 2, 0},
        {" fromL=4 toL=11", 1, 5},
        {" fromL=5 toL=10", 1, 5},  // both bounds belong to the range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        ModelBuilder caseBuilder;
        loadCase(&caseBuilder, pathLine + tubeWall + "<group2line=path" + c.range + "/>\n");
        EXPECT_EQ(log.text(), "");
        ASSERT_EQ(caseBuilder.vertices.size(), 4u + c.segmentsN * 10);
        float lowestZ = 1000;
        for (size_t n = 4; n < caseBuilder.vertices.size(); n++)
            lowestZ = std::fmin(lowestZ, caseBuilder.vertices[n]->aPos[2]);
        EXPECT_NEAR(lowestZ, c.firstZ, 1e-5f);
    }
}

TEST_F(LineTags, group2lineWithApplyToPlacesOneCopyAtEitherEnd) {
    struct Case {
        const char* applyTo;
        float pos[3];  // where the ring point (1,0,1) lands
    };
    const Case cases[] = {
        {"front", {1, 0, -1}},  // at (0,0,0), turned from +Z to +X
        {"back", {6, 0, 8}},    // at (5,0,7), reached along +Z: not turned
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.applyTo);
        ModelBuilder caseBuilder;
        loadCase(&caseBuilder, "<line mt_type=phong uColor=#ffffff mark=path>\n<p pxyz=0,0,0/>\n<p dx=5/>\n<p dz=7/>\n</line>\n"
             "<group>\n<ring whl=2 sectR=4/>\n<group2line=path applyTo=" + std::string(c.applyTo) + "/>\n</group>\n");
        EXPECT_EQ(log.text(), "");
        ASSERT_EQ(caseBuilder.vertices.size(), 3u + 5);
        const float* pos = caseBuilder.vertices[5]->aPos;  // the ring's point at angle 0
        for (int axisN = 0; axisN < 3; axisN++)
            EXPECT_NEAR(pos[axisN], c.pos[axisN], 1e-5f);
    }
}

TEST_F(LineTags, group2lineLeavesOutRepeatedPoints) {
    load("<line mt_type=phong uColor=#ffffff mark=path>\n<p pxyz=0,0,0/>\n<p dz=5/>\n<p dz=0/>\n<p dx=5/>\n</line>\n" +
         tubeWall + "<group2line=path/>\n");
    EXPECT_EQ(log.text(), "");
    ASSERT_EQ(builder.vertices.size(), 4u + 2 * 10);
    // the bend at (0,0,5) is mitred as if the point were there once: in the plane x + (z - 5) = 0
    for (int n = 0; n < 10; n++) {
        const float* pos = builder.vertices[4 + n]->aPos;
        if (pos[2] > 2)
            EXPECT_NEAR(pos[0] + pos[2] - 5, 0, 1e-4f) << n;
    }
}

TEST_F(LineTags, group2lineThatCannotBuildLeavesTheGroupAsItWas) {
    struct Case {
        const char* name;
        std::string line;
        std::string tag;
        std::string what;
        int ringN = 5;  // points of the ring that is the profile
    };
    std::string hundredSteps;
    for (int n = 0; n < 100; n++)
        hundredSteps += "<p dz=1/>\n";
    const Case cases[] = {
        {"no line", "", "<group2line=path/>", "0 distinct line points, at least 2 needed"},
        {"one point", "<line mt_type=phong uColor=#ffffff mark=path>\n<p pxyz=0,0,0/>\n</line>\n",
         "<group2line=path applyTo=front/>", "1 distinct line points, at least 2 needed"},
        {"points on one place", "<line mt_type=phong uColor=#ffffff mark=path>\n<p pxyz=1,0,0/>\n<p dx=0/>\n</line>\n",
         "<group2line=path/>", "1 distinct line points, at least 2 needed"},
        {"range holds one point", pathLine, "<group2line=path fromL=4 toL=6/>", "1 distinct line points, at least 2 needed"},
        // 100 segments of a ring of 10000 points
        {"no room", "<line mt_type=phong uColor=#ffffff mark=path>\n<p pxyz=0,0,0/>\n" + hundredSteps + "</line>\n",
         "<group2line=path/>", "no room for 1000000 more vertices (1000000 at most in a model)", 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelBuilder caseBuilder;
        std::string sections = std::to_string(c.ringN - 1);
        loadCase(&caseBuilder, c.line + "<group mark=ring>\n<ring whl=2 sectR=" + sections + "/>\n" + c.tag + "\n");
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_EQ(log.messages[0], skipped("processTag_group2line", c.what + ", the group is left as it was", c.tag));
        // the ring is where it was, with its marks
        size_t ringN = c.ringN;
        ASSERT_GE(caseBuilder.vertices.size(), ringN);
        size_t firstRingN = caseBuilder.vertices.size() - ringN;
        EXPECT_EQ(caseBuilder.pCurGroup->firstVertexN, static_cast<int>(firstRingN));
        const Vertex* pRingPoint = caseBuilder.vertices[firstRingN + ringN / 2];
        EXPECT_STREQ(pRingPoint->marks, "<ring>");
        EXPECT_NEAR(pRingPoint->aPos[0], 1, 1e-5f);
        EXPECT_NEAR(pRingPoint->aPos[2], 1, 1e-5f);
    }
}

}  // namespace
