// DoTagTest: the "do" tag on model files of a few lines: the action its text chooses, normals calculated,
// welded, set and aimed (and kept where the vector has no direction), triangles removed with the groups
// behind them kept right, the mirror with its turned triangles and line strips reversed each on its own,
// clones that mirror their copy, and the points dropped onto a surface.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "builder/ModelBuilder.h"
#include "tests/support/ModelFileTest.h"

namespace {

using DoTag = ModelFileTest;

void expectNormal(const Vertex* pVertex, float x, float y, float z, float tolerance = 1e-5f) {
    EXPECT_NEAR(pVertex->aNormal[0], x, tolerance);
    EXPECT_NEAR(pVertex->aNormal[1], y, tolerance);
    EXPECT_NEAR(pVertex->aNormal[2], z, tolerance);
}

// The unit vector of (x, y, z).
std::vector<float> unit(float x, float y, float z) {
    float length = std::sqrt(x * x + y * y + z * z);
    return {x / length, y / length, z / length};
}

// The cosine between the triangle's front (by the winding of its corners) and its first corner's normal:
// near 1 when the front faces the way the normals say.
float frontAgainstNormal(const ModelBuilder& builder, int triangleN) {
    const int* idx = builder.triangles[triangleN]->idx;
    const float* a = builder.vertices[idx[0]]->aPos;
    const float* b = builder.vertices[idx[1]]->aPos;
    const float* c = builder.vertices[idx[2]]->aPos;
    float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    float front[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const float* n = builder.vertices[idx[0]]->aNormal;
    float length = std::sqrt(front[0] * front[0] + front[1] * front[1] + front[2] * front[2]);
    return (front[0] * n[0] + front[1] * n[1] + front[2] * n[2]) / length;
}

float distance(const float* a, const float* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

const std::string grey = "<mt_type=phong uColor=#808080/>\n";

// A face of 2.01 x 2 at z = 0 facing +Z: vertex 0 at (-1.005, 1, 0), which the welding rounds to (-1, 1, 0).
const char* const face = "<a=front whl=2.01,2,0/>\n";

// ---- the action the text chooses ----

TEST_F(DoTag, actionTextChoosesTheAction) {
    struct Case {
        const char* action;
        float pos[3];       // vertex 0 after the tag "do" with xyz=0,2,0 and px=5
        float normal[3];    // and its normal
        float maxArea;      // set by the calculation only
    };
    const std::vector<float> toPoint = unit(1.005f, 1, 0);
    const Case cases[] = {
        // contains "normal" (case matters), then "calc", "merge", "set": the normals only, no placement
        {"calc normals", {-1.005f, 1, 0}, {0, 0, 1}, 2.01f},
        {"normals merge calc", {-1.005f, 1, 0}, {0, 0, 1}, 2.01f},  // "calc" comes first
        {"merge normals", {-1, 1, 0}, {0, 0, 1}, 0},
        {"set normals", {-1.005f, 1, 0}, {0, 1, 0}, 0},
        {"normalsTo", {-1.005f, 1, 0}, {toPoint[0], toPoint[1], toPoint[2]}, 0},
        {"normalsFrom", {-1.005f, 1, 0}, {-toPoint[0], -toPoint[1], -toPoint[2]}, 0},
        {"normalsD", {-1.005f, 1, 0}, {0, 0.8944272f, 0.4472136f}, 0},
        {"normalsSet", {-1.005f, 1, 0}, {0, 0, 1}, 0},  // a normal action that names none: nothing at all
        {"normalsToward", {-1.005f, 1, 0}, {0, 0, 1}, 0},
        {"Normals set", {3.995f, 1, 0}, {0, 0, 1}, 0},  // no "normal": the placement
        // "reflect" mirrors y (the component 2), then places
        {"reflect", {3.995f, -1, 0}, {0, 0, 1}, 0},
        // anything else, also a bare "calc" or nothing, places the selection
        {"calc", {3.995f, 1, 0}, {0, 0, 1}, 0},
        {"", {3.995f, 1, 0}, {0, 0, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.action + "\"");
        ModelBuilder caseBuilder;
        caseBuilder.lockGroup();
        load(modelPath, std::string(face) + "<do=\"" + c.action + "\" xyz=0,2,0 px=5 all/>\n", 0, &caseBuilder);
        ASSERT_EQ(caseBuilder.vertices.size(), 4u);
        const Vertex* pVertex = caseBuilder.vertices[0];
        EXPECT_NEAR(pVertex->aPos[0], c.pos[0], 1e-5f);
        EXPECT_NEAR(pVertex->aPos[1], c.pos[1], 1e-5f);
        EXPECT_NEAR(pVertex->aPos[2], c.pos[2], 1e-5f);
        expectNormal(pVertex, c.normal[0], c.normal[1], c.normal[2]);
        EXPECT_FLOAT_EQ(pVertex->maxTriangleArea, c.maxArea);
    }
    EXPECT_EQ(log.text(), "");
}

TEST_F(DoTag, gradedDefaultActionFadesThePlacement) {
    load(std::string(face) + "<do=calc applyTo=left px=2 all/>\n");
    expectPosition(0, 0.995f, 1, 0);  // at the left edge: all of it
    expectPosition(1, 1.005f, 1, 0);  // at the right edge: none
}

// A vector without direction leaves the normal as it was: a zero xyz, the vertex standing at the point
// itself, a bend that cancels the normal. The other vertices still turn.
TEST_F(DoTag, vectorWithoutDirectionKeepsTheNormal) {
    struct Case {
        const char* tag;
        float otherNormal[3];  // vertex 3 at (1.005, -1, 0)
    };
    const std::vector<float> toCorner = unit(-2.01f, 2, 0);
    const Case cases[] = {
        {"<do=\"set normals\" xyz=0,0,0/>", {0, 0, 1}},
        {"<do=normalsTo xyz=-1.005,1,0/>", {toCorner[0], toCorner[1], toCorner[2]}},
        {"<do=normalsFrom xyz=-1.005,1,0/>", {-toCorner[0], -toCorner[1], -toCorner[2]}},
        {"<do=normalsD xyz=0,0,-1/>", {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        ModelBuilder caseBuilder;
        caseBuilder.lockGroup();
        load(modelPath, std::string(face) + c.tag + "\n", 0, &caseBuilder);
        ASSERT_EQ(caseBuilder.vertices.size(), 4u);
        expectNormal(caseBuilder.vertices[0], 0, 0, 1);
        EXPECT_FALSE(std::isnan(caseBuilder.vertices[0]->aNormal[0]));
        expectNormal(caseBuilder.vertices[3], c.otherNormal[0], c.otherNormal[1], c.otherNormal[2]);
    }
}

// The points are written in the frame, which px moves one unit along x: the two on the face's left lie over
// it and land on it; the two on its right lie over nothing, stay and are reported, and all four move with
// the frame.
TEST_F(DoTag, points2meshDropsThePointsOfTheFrameOntoTheSurface) {
    const std::string tag = "<do=points2mesh px=1/>";
    load(std::string(face) + tag + "\n");
    const std::string outOfRange = "ERROR in ModelLoader::processTag_points2mesh: point out of range, tag " + tag +
                                   "\n   file: " + full(modelPath) + "\n";
    EXPECT_EQ(log.text(), outOfRange + outOfRange);
    expectPosition(0, -0.005f, 1, 0);
    expectPosition(1, 2.005f, 1, 0);
}

// ---- calculated and welded normals ----

// Every vertex of a box built face by face takes its face's normal; welding then changes none of them,
// since the normals at a corner are 90 degrees apart, but rounds the positions.
TEST_F(DoTag, boxCalculatedThenWeldedKeepsItsFaceNormals) {
    load("<vs=box whl=2.01,2,2/>\n<a=front,back,left,right,top,bottom/>\n<do=\"set normals\" xyz=1,1,1/>\n"
         "<do=\"calc normals\"/>\n");
    ASSERT_EQ(builder.vertices.size(), 24u);
    std::vector<std::vector<float>> calculated;
    for (const Vertex* pVertex : builder.vertices) {
        const float* n = pVertex->aNormal;
        const float* p = pVertex->aPos;
        EXPECT_EQ(std::fabs(n[0]) + std::fabs(n[1]) + std::fabs(n[2]), 1) << "an axis";
        EXPECT_GT(n[0] * p[0] + n[1] * p[1] + n[2] * p[2], 0) << "outwards";
        EXPECT_EQ(pVertex->equalNormalsN, 3);
        calculated.push_back({n[0], n[1], n[2]});
    }
    load("<do=\"merge normals\"/>\n");
    for (size_t vN = 0; vN < builder.vertices.size(); vN++) {
        SCOPED_TRACE(vN);
        const Vertex* pVertex = builder.vertices[vN];
        expectNormal(pVertex, calculated[vN][0], calculated[vN][1], calculated[vN][2], 0);
        EXPECT_EQ(std::fabs(pVertex->aPos[0]), 1) << "1.005 rounded to the 0.02 grid";
        EXPECT_EQ(pVertex->flag, 0);
    }
}

// The wall of a full circle starts and ends on the same column. Calculated, each seam column has the normal of
// its one section; welded, both have one normal, square to the axis.
TEST_F(DoTag, cylinderSeamIsWeldedIntoOneNormal) {
    load("<vs=cylinder whl=2,2,2 sectR=8/>\n<a=wrap/>\n<do=\"calc normals\"/>\n");
    std::vector<std::pair<int, int>> seamPairs;
    for (size_t i = 0; i < builder.vertices.size(); i++)
        for (size_t j = i + 1; j < builder.vertices.size(); j++)
            if (std::fabs(builder.vertices[i]->aPos[0] - builder.vertices[j]->aPos[0]) < 1e-4f &&
                std::fabs(builder.vertices[i]->aPos[1] - builder.vertices[j]->aPos[1]) < 1e-4f &&
                std::fabs(builder.vertices[i]->aPos[2] - builder.vertices[j]->aPos[2]) < 1e-4f)
                seamPairs.push_back({static_cast<int>(i), static_cast<int>(j)});
    ASSERT_EQ(seamPairs.size(), 2u) << "the two ends of the seam column";
    for (const auto& pair : seamPairs)
        EXPECT_GT(distance(builder.vertices[pair.first]->aNormal, builder.vertices[pair.second]->aNormal), 0.5f)
            << "one-sided before welding";

    load("<do=\"merge normals\"/>\n");

    for (const auto& pair : seamPairs) {
        const Vertex* pI = builder.vertices[pair.first];
        const Vertex* pJ = builder.vertices[pair.second];
        expectNormal(pJ, pI->aNormal[0], pI->aNormal[1], pI->aNormal[2], 0);
        EXPECT_EQ(pJ->flag, 2);
        // square to the axis and pointing away from it, at the seam's own angle
        std::vector<float> radial = unit(pI->aPos[0], pI->aPos[1], 0);
        expectNormal(pI, radial[0], radial[1], 0);
    }
}

// A face made flat has triangles of no area, which the calculation removes; its vertices, in no triangle now,
// keep their normals. The groups opened after them (the last closed one, the saved one and the current one)
// start as many triangles earlier, so a clone still copies the last closed group's triangles and a
// calculation of the current group still reaches all of its own.
TEST_F(DoTag, calculationRemovesFlatTrianglesAndKeepsTheGroupsAfterThemRight) {
    load("<a=front whl=2,2,0/>\n<a=front whl=2,2,0 scale=1,0,1/>\n<group>\n<group>\n<a=front whl=1,1,0 pz=1/>\n"
         "<do=\"set normals\" xyz=1,0,0 all/>\n<do=\"calc normals\" all/>\n");
    ASSERT_EQ(builder.triangles.size(), 4u);
    EXPECT_EQ(builder.pLastClosedGroup->firstTriangleN, 2);
    EXPECT_EQ(builder.pCurGroup->firstTriangleN, 2);
    EXPECT_EQ(builder.groupsStack.back()->firstTriangleN, 2);
    EXPECT_EQ(builder.groupsStack.front(), pRootGroup);
    EXPECT_EQ(pRootGroup->firstTriangleN, 0);

    load("<clone px=5/>\n<do=\"set normals\" xyz=0,1,0/>\n<do=\"calc normals\"/>\n");

    ASSERT_EQ(builder.triangles.size(), 6u) << "the clone copied the small face's two triangles";
    EXPECT_EQ(builder.triangles[4]->idx[0], builder.triangles[2]->idx[0] + 4);
    for (int vN = 8; vN < 16; vN++)
        expectNormal(builder.vertices[vN], 0, 0, 1);  // the current group's faces calculated again
    expectNormal(builder.vertices[0], 0, 0, 1);
    expectNormal(builder.vertices[4], 1, 0, 0);
    EXPECT_EQ(log.text(), "");
}

// ---- the mirror ----

// A face turned 45 degrees about Y and moved to x = 3, mirrored: positions and normals change sign on every
// axis of a non-zero component; the triangles turn for an odd number of such axes, so that their fronts
// keep facing the way their normals do.
TEST_F(DoTag, reflectMirrorsAndTurnsTrianglesForAnOddNumberOfAxes) {
    struct Case {
        const char* xyz;
        float sign[3];
        bool turned;
    };
    const Case cases[] = {
        {"1,0,0", {-1, 1, 1}, true},   {"1,1,0", {-1, -1, 1}, false}, {"-1,0,0", {-1, 1, 1}, true},
        {"2,0,0", {-1, 1, 1}, true},   {"0.5,0,0", {-1, 1, 1}, true}, {"1,-1,1", {-1, -1, -1}, true},
        {"0,3,-2", {1, -1, -1}, false}, {"0,0,0", {1, 1, 1}, false},
    };
    const std::string placed = "<a=front whl=2,2,0 ay=45 px=3/>\n";
    ModelBuilder original;
    original.lockGroup();
    load(modelPath, placed, 0, &original);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xyz);
        ModelBuilder caseBuilder;
        caseBuilder.lockGroup();
        load(modelPath, placed + "<do=reflect xyz=" + c.xyz + " all/>\n", 0, &caseBuilder);
        ASSERT_EQ(caseBuilder.vertices.size(), 4u);
        for (int vN = 0; vN < 4; vN++) {
            for (int axisN = 0; axisN < 3; axisN++) {
                EXPECT_FLOAT_EQ(caseBuilder.vertices[vN]->aPos[axisN], c.sign[axisN] * original.vertices[vN]->aPos[axisN]);
                EXPECT_FLOAT_EQ(caseBuilder.vertices[vN]->aNormal[axisN],
                                c.sign[axisN] * original.vertices[vN]->aNormal[axisN]);
            }
        }
        for (int tN = 0; tN < 2; tN++) {
            EXPECT_EQ(caseBuilder.triangles[tN]->idx[0], original.triangles[tN]->idx[c.turned ? 1 : 0]);
            EXPECT_GT(frontAgainstNormal(caseBuilder, tN), 0.99f);
        }
    }
}

// Two lines with a face between them in one selection: each line runs backwards within its own places, its
// first and last points still marked as such, so they stay two lines of their own lengths; the face's
// vertices stay where they are in the list.
TEST_F(DoTag, reflectReversesEachLineStripOnItsOwn) {
    load(grey + "<line>\n<p pxyz=1,0,0/>\n<p dx=1/>\n<p dx=1/>\n</line>\n<a=front whl=2,2,0 pz=4/>\n"
         "<line>\n<p pxyz=1,5,0/>\n<p dy=1/>\n</line>\n<do=reflect xyz=1,0,0 all/>\n");
    ASSERT_EQ(builder.vertices.size(), 9u);
    const float lineX[] = {-3, -2, -1};
    for (int vN = 0; vN < 3; vN++)
        expectPosition(vN, lineX[vN], 0, 0);
    expectPosition(3, 1, 1, 4);  // the face: mirrored in place
    expectPosition(7, -1, 6, 0);
    expectPosition(8, -1, 5, 0);
    const int lineMarks[] = {-1, 0, 1, 0, 0, 0, 0, -1, 1};
    for (int vN = 0; vN < 9; vN++)
        EXPECT_EQ(builder.vertices[vN]->lineMark, lineMarks[vN]) << "vertex " << vN;
}

TEST_F(DoTag, reflectWithAnEvenNumberOfAxesKeepsTheLinesRunning) {
    load("<line>\n<p pxyz=1,0,0/>\n<p dx=1/>\n</line>\n<do=reflect xyz=1,1,0/>\n");
    expectPosition(0, -1, 0, 0);
    expectPosition(1, -2, 0, 0);
    EXPECT_EQ(builder.vertices[0]->lineMark, -1);
}

// A clone mirrored in x: the copy of a turned face and a line at the mirrored place, its triangles turned
// and its line reversed; the original stays.
TEST_F(DoTag, cloneWithReflectMakesTheMirroredCopy) {
    load(grey + "<group>\n<a=front whl=2,2,0 ay=45 px=3/>\n<line>\n<p pxyz=1,0,0/>\n<p dx=1/>\n</line>\n</group>\n"
         "<clone=reflect xyz=1,0,0/>\n");
    ASSERT_EQ(builder.vertices.size(), 12u);
    ASSERT_EQ(builder.triangles.size(), 4u);
    for (int vN = 0; vN < 4; vN++) {
        const Vertex* pOriginal = builder.vertices[vN];
        const Vertex* pCopy = builder.vertices[vN + 6];
        expectPosition(vN + 6, -pOriginal->aPos[0], pOriginal->aPos[1], pOriginal->aPos[2]);
        expectNormal(pCopy, -pOriginal->aNormal[0], pOriginal->aNormal[1], pOriginal->aNormal[2]);
        EXPECT_GT(pOriginal->aPos[0], 0) << "the original stays";
    }
    for (int tN = 0; tN < 4; tN++)
        EXPECT_GT(frontAgainstNormal(builder, tN), 0.99f) << "triangle " << tN;
    EXPECT_EQ(builder.triangles[2]->idx[1], builder.triangles[0]->idx[0] + 6);
    expectPosition(10, -2, 0, 0);
    expectPosition(11, -1, 0, 0);
    EXPECT_EQ(builder.vertices[10]->lineMark, -1);
    EXPECT_EQ(builder.vertices[11]->lineMark, 1);
    EXPECT_EQ(builder.pCurGroup, pRootGroup);
    EXPECT_EQ(log.text(), "");
}

}  // namespace
