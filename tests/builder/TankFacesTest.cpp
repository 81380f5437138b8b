// TankFacesTest: the parts a rounded box face is built of for each option text, where its edges and
// corners reach and which way they face, the flat tank face, a tank face turned into place on a box, and
// the room check made for the whole face before its first part.
#include "builder/ModelBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>
#include <string>

#include "app/Math3D.h"
#include "tests/support/LogCapture.h"

// A face record 2 wide and 1 high with a different extension on each side, the panel at z = 0.5.
static VirtualShape tankFace() {
    VirtualShape face;
    face.width = 2;
    face.height = 1;
    face.sectX = 2;
    face.sectR = 2;
    face.extU = 0.3f;
    face.extD = 0.4f;
    face.extL = 0.5f;
    face.extR = 0.6f;
    face.extF = 0.5f;
    return face;
}

// Names the parts built from firstTriangleN on, in the order M N S W E NW NE SW SE: each triangle's
// centre lies inside the panel, beside one of its sides or beyond one of its corners (seen from +Z).
static std::string partsBuilt(const ModelBuilder& builder, size_t firstTriangleN, float w, float h) {
    std::set<std::string> found;
    for (size_t triangleN = firstTriangleN; triangleN < builder.triangles.size(); triangleN++) {
        float centre[2] = {0, 0};
        for (int cornerN = 0; cornerN < 3; cornerN++)
            for (int axisN = 0; axisN < 2; axisN++)
                centre[axisN] += builder.vertices[builder.triangles[triangleN]->idx[cornerN]]->aPos[axisN] / 3;
        std::string row = centre[1] > h / 2 + 1e-3f ? "N" : centre[1] < -h / 2 - 1e-3f ? "S" : "";
        std::string column = centre[0] < -w / 2 - 1e-3f ? "W" : centre[0] > w / 2 + 1e-3f ? "E" : "";
        found.insert(row.empty() && column.empty() ? "M" : row + column);
    }
    std::string names;
    for (const char* part : {"M", "N", "S", "W", "E", "NW", "NE", "SW", "SE"})
        if (found.count(part) != 0)
            names += names.empty() ? part : std::string(" ") + part;
    return names;
}

// Returns how many triangles wind counter-clockwise around their vertices' normals (or, with a direction
// given, around it), leaving out those too thin to have a side.
static int trianglesFacing(const ModelBuilder& builder, const float* pDirection) {
    int facingN = 0;
    for (const Triangle* pTriangle : builder.triangles) {
        const Vertex* pV[3] = {builder.vertices[pTriangle->idx[0]], builder.vertices[pTriangle->idx[1]],
                               builder.vertices[pTriangle->idx[2]]};
        float a[3], b[3], front[3], towards[3];
        for (int axisN = 0; axisN < 3; axisN++) {
            a[axisN] = pV[1]->aPos[axisN] - pV[0]->aPos[axisN];
            b[axisN] = pV[2]->aPos[axisN] - pV[0]->aPos[axisN];
            towards[axisN] = pDirection != nullptr ? pDirection[axisN]
                                                   : pV[0]->aNormal[axisN] + pV[1]->aNormal[axisN] + pV[2]->aNormal[axisN];
        }
        crossProduct3(front, a, b);
        facingN += dotProduct3(front, towards) > 1e-6f ? 1 : 0;
    }
    return facingN;
}

struct PartsCase {
    const char* faceText;
    float extF;
    const char* parts;
};

TEST(TankFaces, optionsChooseAndRemoveParts) {
    const PartsCase cases[] = {
        {"front", 0.5f, "M"},
        {"front all", 0.5f, "M N S W E NW NE SW SE"},
        {"front all noNrow", 0.5f, "M S W E SW SE"},
        {"front h noWedge", 0.5f, "M E"},
        {"front h", 0.5f, "M W E"},
        {"front v", 0.5f, "M N S"},
        {"front all noMrow", 0.5f, "N S NW NE SW SE"},
        {"front all noMcol", 0.5f, "W E NW NE SW SE"},
        {"front all noMid", 0.5f, "N S W E NW NE SW SE"},
        {"front all noSrow", 0.5f, "M N W E NW NE"},
        {"front all noWcol", 0.5f, "M N S E NE SE"},
        {"front all noEcol", 0.5f, "M N S W NW SW"},
        {"front all noNedge noSedge", 0.5f, "M W E NW NE SW SE"},
        {"front all noWedge noEedge", 0.5f, "M N S NW NE SW SE"},
        {"front all noNW noNE noSW noSE", 0.5f, "M N S W E"},
        {"front", 0, "M N S W E NW NE SW SE"},  // a flat face gets every part
        {"front noMid noSE", 0, "N S W E NW NE SW"},
    };
    for (const PartsCase& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.faceText + "\" extF " + std::to_string(c.extF));
        ModelBuilder builder;
        builder.lockGroup();
        VirtualShape face = tankFace();
        face.extF = c.extF;
        EXPECT_EQ(builder.buildTankFace(c.faceText, &face), 1);
        EXPECT_EQ(partsBuilt(builder, 0, face.width, face.height), c.parts);
        EXPECT_TRUE(builder.groupsStack.empty());
    }
}

struct MissingSidesCase {
    const char* what;
    float width, extU, extL;
    int sectX, sectR;
    const char* parts;
};

// A part whose own extension, size or sections are missing is left out, whatever the options ask for.
TEST(TankFaces, partsWithoutTheirExtensionSizeOrSectionsAreLeftOut) {
    const MissingSidesCase cases[] = {
        {"no extension up, a negative one to the left", 2, 0, -0.5f, 2, 2, "M S E SE"},
        {"no width", 0, 0.3f, 0.5f, 2, 2, "W E NW NE SW SE"},
        {"no sections along the width", 2, 0.3f, 0.5f, 0, 2, "W E NW NE SW SE"},
        {"no sections around", 2, 0.3f, 0.5f, 2, -1, "M"},
    };
    for (const MissingSidesCase& c : cases) {
        SCOPED_TRACE(c.what);
        ModelBuilder builder;
        builder.lockGroup();
        VirtualShape face = tankFace();
        face.width = c.width;
        face.extU = c.extU;
        face.extL = c.extL;
        face.sectX = c.sectX;
        face.sectR = c.sectR;
        EXPECT_EQ(builder.buildTankFace("front all", &face), 1);
        EXPECT_EQ(partsBuilt(builder, 0, std::max(face.width, 0.0f), face.height), c.parts);
    }
}

// How much a face adds depends on its sections alone: extensions near the float limit build the same
// vertices as small ones, all at finite positions.
TEST(TankFaces, hugeExtensionsBuildAsManyVerticesAsSmallOnes) {
    ModelBuilder small;
    small.lockGroup();
    VirtualShape face = tankFace();
    small.buildTankFace("front all", &face);
    ModelBuilder huge;
    huge.lockGroup();
    face.extU = face.extD = face.extL = face.extR = face.extF = 1e30f;
    huge.buildTankFace("front all", &face);
    EXPECT_EQ(huge.vertices.size(), small.vertices.size());
    EXPECT_EQ(huge.triangles.size(), small.triangles.size());
    for (const Vertex* pVertex : huge.vertices)
        for (int axisN = 0; axisN < 3; axisN++)
            EXPECT_TRUE(std::isfinite(pVertex->aPos[axisN]));
}

// Each edge runs from the panel's front out to its own extension, and every part faces outwards.
TEST(TankFaces, roundedFaceReachesEachExtensionAndFacesOut) {
    ModelBuilder builder;
    builder.lockGroup();
    VirtualShape face = tankFace();
    builder.buildTankFace("front all", &face);
    float bbMin[3] = {1e6f, 1e6f, 1e6f};
    float bbMax[3] = {-1e6f, -1e6f, -1e6f};
    for (const Vertex* pVertex : builder.vertices) {
        for (int axisN = 0; axisN < 3; axisN++) {
            bbMin[axisN] = std::min(bbMin[axisN], pVertex->aPos[axisN]);
            bbMax[axisN] = std::max(bbMax[axisN], pVertex->aPos[axisN]);
        }
        if (pVertex->aPos[1] > 0.8f - 1e-5f) {  // the top of the upper edge faces up
            EXPECT_NEAR(pVertex->aNormal[1], 1, 1e-5f);
            EXPECT_NEAR(pVertex->aPos[2], 0, 1e-5f);
        }
    }
    EXPECT_NEAR(bbMin[0], -1.5f, 1e-5f);
    EXPECT_NEAR(bbMax[0], 1.6f, 1e-5f);
    EXPECT_NEAR(bbMin[1], -0.9f, 1e-5f);
    EXPECT_NEAR(bbMax[1], 0.8f, 1e-5f);
    EXPECT_NEAR(bbMin[2], 0, 1e-5f);
    EXPECT_NEAR(bbMax[2], 0.5f, 1e-5f);
    EXPECT_EQ(trianglesFacing(builder, nullptr), static_cast<int>(builder.triangles.size()));
}

// Without a front extension all nine parts lie in the face plane as one panel of
// (w + extL + extR) x (h + extU + extD), facing +Z.
TEST(TankFaces, flatTankFaceIsOnePanelFacingFront) {
    ModelBuilder builder;
    builder.lockGroup();
    VirtualShape face = tankFace();
    face.extF = 0;
    builder.buildTankFace("front", &face);
    float bbMin[2] = {1e6f, 1e6f};
    float bbMax[2] = {-1e6f, -1e6f};
    for (const Vertex* pVertex : builder.vertices) {
        EXPECT_NEAR(pVertex->aPos[2], 0, 1e-6f);
        EXPECT_EQ(pVertex->aNormal[0], 0);
        EXPECT_EQ(pVertex->aNormal[1], 0);
        EXPECT_EQ(pVertex->aNormal[2], 1);
        for (int axisN = 0; axisN < 2; axisN++) {
            bbMin[axisN] = std::min(bbMin[axisN], pVertex->aPos[axisN]);
            bbMax[axisN] = std::max(bbMax[axisN], pVertex->aPos[axisN]);
        }
    }
    EXPECT_NEAR(bbMax[0] - bbMin[0], 2 + 0.5f + 0.6f, 1e-5f);
    EXPECT_NEAR(bbMax[1] - bbMin[1], 1 + 0.3f + 0.4f, 1e-5f);
    const float front[3] = {0, 0, 1};
    EXPECT_EQ(trianglesFacing(builder, front), static_cast<int>(builder.triangles.size()));
}

// The options ride on the face text of a box whose type contains "tank": the top face's upper row lies
// towards the box's front, and the whole face is textured over its rounded extent.
TEST(TankFaces, tankBoxFaceIsTurnedIntoPlaceWithItsOptions) {
    const char* faceTexts[2] = {"top all", "top all noNrow"};
    const float frontmostZ[2] = {2.25f, 2};
    for (int caseN = 0; caseN < 2; caseN++) {
        SCOPED_TRACE(faceTexts[caseN]);
        ModelBuilder builder;
        builder.lockGroup();
        VirtualShape box;
        readShapeProps(&box, nullptr, "<vs=\"box_tank\" whl=\"2,1,4\" ext=0.25 sectR=2 />");
        TexCoordsRect rect;
        EXPECT_EQ(builder.buildShapeFace(faceTexts[caseN], &box, &rect, nullptr), 1);
        float highestY = -1e6f;
        float frontZ = -1e6f;
        float uvMin[2] = {1e6f, 1e6f};
        float uvMax[2] = {-1e6f, -1e6f};
        for (const Vertex* pVertex : builder.vertices) {
            highestY = std::max(highestY, pVertex->aPos[1]);
            frontZ = std::max(frontZ, pVertex->aPos[2]);
            EXPECT_GT(pVertex->aPos[1], 0.5f - 1e-5f);
            for (int axisN = 0; axisN < 2; axisN++) {
                uvMin[axisN] = std::min(uvMin[axisN], pVertex->aTuv[axisN]);
                uvMax[axisN] = std::max(uvMax[axisN], pVertex->aTuv[axisN]);
            }
        }
        EXPECT_NEAR(highestY, 0.75f, 1e-5f);
        EXPECT_NEAR(frontZ, frontmostZ[caseN], 1e-5f);
        EXPECT_NEAR(uvMin[0], 0, 1e-5f);
        EXPECT_NEAR(uvMin[1], 0, 1e-5f);
        EXPECT_NEAR(uvMax[0], 1, 1e-5f);
        EXPECT_NEAR(uvMax[1], 1, 1e-5f);
        EXPECT_EQ(trianglesFacing(builder, nullptr), static_cast<int>(builder.triangles.size()));
    }
}

struct TankBoxFaceCase {
    const char* face;
    int planeAxisN;
    float side;  // +1 for the face on the positive end of its axis
};

// Every rounded face of a 2 x 1 x 4 box covers its side grown by the extensions of its four neighbours
// and stands out by its own: a face taking a neighbour's extension from the wrong side would show here.
TEST(TankFaces, eachTankBoxFaceReachesTheExtensionsAroundIt) {
    const TankBoxFaceCase cases[] = {
        {"front all", 2, 1}, {"back all", 2, -1}, {"left all", 0, -1},
        {"right all", 0, 1}, {"top all", 1, 1},   {"bottom all", 1, -1},
    };
    const float halfSize[3] = {1, 0.5f, 2};
    const float grownMin[3] = {-1.1f, -0.9f, -2.6f};
    const float grownMax[3] = {1.2f, 0.8f, 2.5f};
    VirtualShape box;
    readShapeProps(&box, nullptr,
                   "<vs=\"box_tank\" whl=\"2,1,4\" extL=0.1 extR=0.2 extU=0.3 extD=0.4 extF=0.5 extB=0.6 sectR=2 />");
    for (const TankBoxFaceCase& c : cases) {
        SCOPED_TRACE(c.face);
        ModelBuilder builder;
        builder.lockGroup();
        EXPECT_EQ(builder.buildShapeFace(c.face, &box, nullptr, nullptr), 1);
        ASSERT_FALSE(builder.vertices.empty());
        for (int axisN = 0; axisN < 3; axisN++) {
            float expectedMin = grownMin[axisN];
            float expectedMax = grownMax[axisN];
            if (axisN == c.planeAxisN && c.side > 0)
                expectedMin = halfSize[axisN];
            else if (axisN == c.planeAxisN)
                expectedMax = -halfSize[axisN];
            float actualMin = 1e6f;
            float actualMax = -1e6f;
            for (const Vertex* pVertex : builder.vertices) {
                actualMin = std::min(actualMin, pVertex->aPos[axisN]);
                actualMax = std::max(actualMax, pVertex->aPos[axisN]);
            }
            EXPECT_NEAR(actualMin, expectedMin, 1e-5f) << "axis " << axisN;
            EXPECT_NEAR(actualMax, expectedMax, 1e-5f) << "axis " << axisN;
        }
        EXPECT_EQ(trianglesFacing(builder, nullptr), static_cast<int>(builder.triangles.size()));
    }
}

struct TankRoomCase {
    int sectX, sectY, sectR;
    const char* message;
};

// Every part alone would fit, but not the nine together: the face is refused before its first part.
TEST(TankFaces, tankFaceTooLargeAsAWholeBuildsNothing) {
    const TankRoomCase cases[] = {
        {400, 400, 400,
         "ERROR in ModelBuilder::buildTankFace: no room for 1445609 more vertices (1000000 at most in a model)\n"},
        {1, 1, INT_MAX,  // corners of 2^62 vertices each: the count stops at the largest 64-bit number
         "ERROR in ModelBuilder::buildTankFace: no room for 9223372036854775807 more vertices "
         "(1000000 at most in a model)\n"},
    };
    for (const TankRoomCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.sectR));
        ModelBuilder builder;
        builder.lockGroup();
        Group* pRootGroup = builder.pCurGroup;
        VirtualShape face = tankFace();
        face.sectX = c.sectX;
        face.sectY = c.sectY;
        face.sectR = c.sectR;
        LogCapture capture;
        EXPECT_EQ(builder.buildTankFace("front all", &face), -1);
        EXPECT_EQ(capture.text(), c.message);
        EXPECT_TRUE(builder.vertices.empty());
        EXPECT_TRUE(builder.triangles.empty());
        EXPECT_EQ(builder.pCurGroup, pRootGroup);
        EXPECT_TRUE(builder.groupsStack.empty());
    }
}
