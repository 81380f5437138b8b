// BoxFacesTest: the six faces of a box in place (positions, normals, winding, extensions), flat faces in
// sections, planar texture coordinates with every flip code and face axis, the face dispatch, and the
// room check that refuses faces too large for a model.
#include "builder/ModelBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "app/Math3D.h"
#include "data/TextUtils.h"
#include "tests/support/LogCapture.h"

// A builder with its root group open, as the model loader leaves it before the first tag.
class BoxFaces : public ::testing::Test {
protected:
    void SetUp() override {
        builder.lockGroup();
        pRootGroup = builder.pCurGroup;
    }
    // The shape a "vs" tag with these attributes describes.
    static VirtualShape shapeOf(const std::string& tag) {
        VirtualShape vs;
        readShapeProps(&vs, nullptr, tag);
        return vs;
    }
    // True when every group the face opened is closed again.
    bool groupsAreBalanced() const { return builder.pCurGroup == pRootGroup && builder.groupsStack.empty(); }

    ModelBuilder builder;
    Group* pRootGroup = nullptr;
};

static void expectNear3(const float* actual, float x, float y, float z) {
    EXPECT_NEAR(actual[0], x, 1e-5f);
    EXPECT_NEAR(actual[1], y, 1e-5f);
    EXPECT_NEAR(actual[2], z, 1e-5f);
}

static void expectUV(const float* actual, float u, float v) {
    EXPECT_NEAR(actual[0], u, 1e-5f);
    EXPECT_NEAR(actual[1], v, 1e-5f);
}

static void expectIndices(const Triangle* pTriangle, int i0, int i1, int i2) {
    EXPECT_EQ(pTriangle->idx[0], i0);
    EXPECT_EQ(pTriangle->idx[1], i1);
    EXPECT_EQ(pTriangle->idx[2], i2);
}

// Returns how far the triangle's counter-clockwise front faces along the direction (its doubled area
// when they agree).
static float frontAlong(const ModelBuilder& builder, const Triangle* pTriangle, const float* direction) {
    const float* p0 = builder.vertices[pTriangle->idx[0]]->aPos;
    const float* p1 = builder.vertices[pTriangle->idx[1]]->aPos;
    const float* p2 = builder.vertices[pTriangle->idx[2]]->aPos;
    float edge1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    float edge2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    float front[3];
    crossProduct3(front, edge1, edge2);
    return dotProduct3(front, direction);
}

// ---- the six faces in place ----

struct PlacedFaceCase {
    const char* face;
    int planeAxisN;       // the axis the face is flat across
    float planeAt;
    float normal[3];
    float spanMin[3];     // the face's extent on the two other axes (the plane axis is not checked)
    float spanMax[3];
};

TEST_F(BoxFaces, eachFaceOfABoxLiesOnItsSideFacingOut) {
    const PlacedFaceCase cases[] = {
        {"front", 2, 2, {0, 0, 1}, {-1, -0.5f, 0}, {1, 0.5f, 0}},
        {"back", 2, -2, {0, 0, -1}, {-1, -0.5f, 0}, {1, 0.5f, 0}},
        {"left", 0, -1, {-1, 0, 0}, {0, -0.5f, -2}, {0, 0.5f, 2}},
        {"right", 0, 1, {1, 0, 0}, {0, -0.5f, -2}, {0, 0.5f, 2}},
        {"top", 1, 0.5f, {0, 1, 0}, {-1, 0, -2}, {1, 0, 2}},
        {"bottom", 1, -0.5f, {0, -1, 0}, {-1, 0, -2}, {1, 0, 2}},
    };
    VirtualShape box = shapeOf("<vs=\"box\" whl=\"2,1,4\" />");
    for (const PlacedFaceCase& c : cases) {
        SCOPED_TRACE(c.face);
        size_t firstN = builder.vertices.size();
        size_t firstTriangleN = builder.triangles.size();
        EXPECT_EQ(builder.buildShapeFace(c.face, &box, nullptr, nullptr), 1);
        ASSERT_EQ(builder.vertices.size() - firstN, 4u);
        ASSERT_EQ(builder.triangles.size() - firstTriangleN, 2u);
        float bbMin[3] = {1e6f, 1e6f, 1e6f};
        float bbMax[3] = {-1e6f, -1e6f, -1e6f};
        for (size_t vertexN = firstN; vertexN < builder.vertices.size(); vertexN++) {
            const Vertex* pVertex = builder.vertices[vertexN];
            EXPECT_NEAR(pVertex->aPos[c.planeAxisN], c.planeAt, 1e-5f);
            EXPECT_EQ(pVertex->aPos[3], 1);
            expectNear3(pVertex->aNormal, c.normal[0], c.normal[1], c.normal[2]);
            for (int axisN = 0; axisN < 3; axisN++) {
                bbMin[axisN] = std::min(bbMin[axisN], pVertex->aPos[axisN]);
                bbMax[axisN] = std::max(bbMax[axisN], pVertex->aPos[axisN]);
            }
        }
        for (int axisN = 0; axisN < 3; axisN++) {
            if (axisN == c.planeAxisN)
                continue;
            EXPECT_NEAR(bbMin[axisN], c.spanMin[axisN], 1e-5f) << "axis " << axisN;
            EXPECT_NEAR(bbMax[axisN], c.spanMax[axisN], 1e-5f) << "axis " << axisN;
        }
        for (size_t triangleN = firstTriangleN; triangleN < builder.triangles.size(); triangleN++)
            EXPECT_GT(frontAlong(builder, builder.triangles[triangleN], c.normal), 0) << "triangle " << triangleN;
    }
    EXPECT_TRUE(groupsAreBalanced());
}

struct ExtensionCase {
    const char* tag;
    float planes[6];  // where front, back, left, right, top and bottom lie on their own axes
};

// A flat face moves out by its own side's extension only; "extX" after "ext" wins on the X sides.
TEST_F(BoxFaces, eachFaceMovesOutByItsOwnExtensionOnly) {
    const char* faces[6] = {"front", "back", "left", "right", "top", "bottom"};
    const int planeAxes[6] = {2, 2, 0, 0, 1, 1};
    const ExtensionCase cases[] = {
        {"<vs=\"box\" whl=\"2,1,4\" extF=0.5 />", {2.5f, -2, -1, 1, 0.5f, -0.5f}},
        {"<vs=\"box\" whl=\"2,1,4\" ext=0.5 extX=0.25 />", {2.5f, -2.5f, -1.25f, 1.25f, 1, -1}},
        {"<vs=\"box\" whl=\"2,1,4\" extL=0.1 extR=0.2 extU=0.3 extD=0.4 extF=0.5 extB=0.6 />",
         {2.5f, -2.6f, -1.1f, 1.2f, 0.8f, -0.9f}},
    };
    for (const ExtensionCase& c : cases) {
        VirtualShape box = shapeOf(c.tag);
        for (int faceN = 0; faceN < 6; faceN++) {
            SCOPED_TRACE(std::string(c.tag) + " " + faces[faceN]);
            size_t firstN = builder.vertices.size();
            builder.buildShapeFace(faces[faceN], &box, nullptr, nullptr);
            ASSERT_EQ(builder.vertices.size() - firstN, 4u);
            for (size_t vertexN = firstN; vertexN < builder.vertices.size(); vertexN++)
                EXPECT_NEAR(builder.vertices[vertexN]->aPos[planeAxes[faceN]], c.planes[faceN], 1e-5f);
        }
    }
}

// Vertices run row by row from the top left; quad (1, 1) is split along TR-BL, quad (1, 2) along TL-BR.
TEST_F(BoxFaces, sectionedFaceAlternatesItsDiagonalsLikeAChessboard) {
    VirtualShape box = shapeOf("<vs=\"box\" whl=\"2,1,4\" sectX=2 sectY=2 />");
    EXPECT_EQ(builder.buildBoxFace("front", &box, nullptr, nullptr), 1);
    ASSERT_EQ(builder.vertices.size(), 9u);
    ASSERT_EQ(builder.triangles.size(), 8u);
    expectNear3(builder.vertices[0]->aPos, -1, 0.5f, 2);
    expectNear3(builder.vertices[4]->aPos, 0, 0, 2);
    expectNear3(builder.vertices[8]->aPos, 1, -0.5f, 2);
    expectIndices(builder.triangles[0], 0, 3, 1);
    expectIndices(builder.triangles[1], 1, 3, 4);
    expectIndices(builder.triangles[2], 1, 5, 2);
    expectIndices(builder.triangles[3], 1, 4, 5);
    expectIndices(builder.triangles[4], 3, 7, 4);
    expectIndices(builder.triangles[5], 3, 6, 7);
    expectIndices(builder.triangles[6], 4, 7, 5);
    expectIndices(builder.triangles[7], 5, 7, 8);
}

// ---- texture coordinates ----

struct FlipCase {
    const char* flip;
    float corners[3][2];  // (u, v) at the top left, top right and bottom right
};

// The front face's corners in the whole texture: vertices 0, 1 and 3 are top left, top right, bottom right.
TEST_F(BoxFaces, textureCornersOfAFrontFaceFollowTheFlipCode) {
    const FlipCase cases[] = {
        {"", {{0, 0}, {1, 0}, {1, 1}}},      {"h", {{1, 0}, {0, 0}, {0, 1}}},
        {"v", {{0, 1}, {1, 1}, {1, 0}}},     {"-90", {{0, 1}, {0, 0}, {1, 0}}},
        {"90", {{1, 0}, {1, 1}, {0, 1}}},    {"180", {{1, 1}, {0, 1}, {0, 0}}},
        {"hv", {{1, 0}, {0, 0}, {0, 1}}},    // the first code the text begins with applies
        {"9", {{0, 0}, {1, 0}, {1, 1}}},     // begins with no code: no flip
    };
    VirtualShape box = shapeOf("<vs=\"box\" whl=\"2,1,4\" />");
    for (const FlipCase& c : cases) {
        SCOPED_TRACE(std::string("flip \"") + c.flip + "\"");
        ModelBuilder faceBuilder;
        faceBuilder.lockGroup();
        TexCoordsRect rect;
        copyText(rect.flip, sizeof(rect.flip), c.flip);
        faceBuilder.buildBoxFace("front", &box, &rect, nullptr);
        ASSERT_EQ(faceBuilder.vertices.size(), 4u);
        const int cornerVertices[3] = {0, 1, 3};
        for (int cornerN = 0; cornerN < 3; cornerN++)
            expectUV(faceBuilder.vertices[cornerVertices[cornerN]]->aTuv, c.corners[cornerN][0], c.corners[cornerN][1]);
    }
}

TEST_F(BoxFaces, eachLayerIsMappedThroughItsOwnRectangleOrLeftAlone) {
    VirtualShape box = shapeOf("<vs=\"box\" whl=\"2,1,4\" />");
    TexCoordsRect colourRect{0.5f, 0.25f, 0.5f, 0.25f, ""};
    TexCoordsRect normalMapRect{0, 0.5f, 0.25f, 0.5f, "h"};
    builder.buildBoxFace("front", &box, &colourRect, nullptr);
    builder.buildBoxFace("front", &box, nullptr, &normalMapRect);
    ASSERT_EQ(builder.vertices.size(), 8u);
    expectUV(builder.vertices[0]->aTuv, 0.5f, 0.25f);
    expectUV(builder.vertices[3]->aTuv, 1, 0.5f);
    expectUV(builder.vertices[3]->aTuv2, 0, 0);
    expectUV(builder.vertices[4]->aTuv, 0, 0);
    expectUV(builder.vertices[4]->aTuv2, 0.25f, 0.5f);
    expectUV(builder.vertices[7]->aTuv2, 0, 1);
}

// A top face is textured in its local frame: seen from above, u runs from the box's right to its left
// and v from its front to its back.
TEST_F(BoxFaces, topFaceBackRightCornerGetsUZeroVOne) {
    VirtualShape box = shapeOf("<vs=\"box\" whl=\"2,1,4\" />");
    TexCoordsRect rect;
    builder.buildBoxFace("top", &box, &rect, nullptr);
    int cornersFound = 0;
    for (const Vertex* pVertex : builder.vertices) {
        bool right = pVertex->aPos[0] > 0;
        bool back = pVertex->aPos[2] < 0;
        if (right && back) {
            expectUV(pVertex->aTuv, 0, 1);
            cornersFound++;
        } else if (!right && !back) {
            expectUV(pVertex->aTuv, 1, 0);
            cornersFound++;
        }
    }
    EXPECT_EQ(cornersFound, 2);
}

struct PlanarAxesCase {
    const char* face;
    float u, v;
};

// The point (0.1, 0.3, 0.6) inside the unit cube, laid as each face of a box.
TEST(BoxFacesPlanar, faceNameChoosesTheAxesAndMirroring) {
    const PlanarAxesCase cases[] = {
        {"front", 0.1f, 0.7f}, {"back", 0.9f, 0.7f}, {"left", 0.6f, 0.7f},   {"right", 0.4f, 0.7f},
        {"top", 0.9f, 0.4f},   {"bottom", 0.1f, 0.4f}, {"topside", 0.9f, 0.4f}, {"other", 0.1f, 0.7f},
    };
    for (const PlanarAxesCase& c : cases) {
        SCOPED_TRACE(c.face);
        ModelBuilder builder;
        builder.addVertex(0, 0, 0, 0, 0, 1);
        builder.addVertex(1, 1, 1, 0, 0, 1);
        builder.addVertex(0.1f, 0.3f, 0.6f, 0, 0, 1);
        TexCoordsRect rect;
        EXPECT_EQ(setPlanarTexCoords(&builder.vertices, c.face, &rect, nullptr), 1);
        expectUV(builder.vertices[2]->aTuv, c.u, c.v);
    }
}

// Vertices before firstN are neither measured nor written, whatever their flag; a flag -1 in the range
// leaves a vertex out too; without rectangles nothing is done.
TEST(BoxFacesPlanar, onlyFlaggedVerticesFromFirstNAreMeasuredAndWritten) {
    ModelBuilder builder;
    builder.addVertex(100, 100, 100, 0, 0, 1);
    builder.addVertex(0, 0, 0, 0, 0, 1);
    builder.addVertex(1, 2, 0, 0, 0, 1);
    builder.addVertex(-50, -50, 0, 0, 0, 1);
    builder.addVertex(0.5f, 1, 0, 0, 0, 1);
    builder.vertices[0]->aTuv[0] = 7;
    builder.vertices[3]->flag = -1;
    TexCoordsRect rect;
    EXPECT_EQ(setPlanarTexCoords(&builder.vertices, "front", nullptr, nullptr, 1), 0);
    expectUV(builder.vertices[4]->aTuv, 0, 0);
    EXPECT_EQ(setPlanarTexCoords(&builder.vertices, "front", &rect, nullptr, 1), 1);
    expectUV(builder.vertices[0]->aTuv, 7, 0);
    EXPECT_EQ(builder.vertices[0]->flag, 0);
    expectUV(builder.vertices[3]->aTuv, 0, 0);
    expectUV(builder.vertices[1]->aTuv, 0, 1);
    expectUV(builder.vertices[4]->aTuv, 0.5f, 0.5f);
}

// A face looks only at its own group: the flags and coordinates of everything built before stay.
TEST_F(BoxFaces, buildingAFaceLeavesEarlierVerticesUntouched) {
    const int earlierFlags[3] = {3, -1, 0};
    for (int vertexN = 0; vertexN < 3; vertexN++) {
        builder.addVertex(10.0f * vertexN, 5, 5, 0, 0, 1);
        builder.vertices[vertexN]->flag = earlierFlags[vertexN];
        builder.vertices[vertexN]->aTuv[1] = 0.75f;
    }
    VirtualShape box = shapeOf("<vs=\"box\" whl=\"2,1,4\" />");
    TexCoordsRect rect;
    builder.buildBoxFace("front", &box, &rect, &rect);
    ASSERT_EQ(builder.vertices.size(), 7u);
    for (int vertexN = 0; vertexN < 3; vertexN++) {
        EXPECT_EQ(builder.vertices[vertexN]->flag, earlierFlags[vertexN]);
        expectUV(builder.vertices[vertexN]->aTuv, 0, 0.75f);
    }
    expectUV(builder.vertices[3]->aTuv, 0, 0);  // measured over the face alone
    expectUV(builder.vertices[6]->aTuv2, 1, 1);
}

// ---- dispatch, empty faces and the room check ----

TEST_F(BoxFaces, unknownTypeBuildsNothingAndUnknownFaceAnEmptyGroup) {
    VirtualShape sphere = shapeOf("<vs=\"sphere\" whl=\"2,1,4\" />");
    EXPECT_EQ(builder.buildShapeFace("front", &sphere, nullptr, nullptr), -1);
    EXPECT_EQ(builder.pLastClosedGroup, nullptr);
    VirtualShape box = shapeOf("<vs=\"box\" whl=\"2,1,4\" />");
    EXPECT_EQ(builder.buildShapeFace("side", &box, nullptr, nullptr), 0);
    EXPECT_NE(builder.pLastClosedGroup, nullptr);
    VirtualShape flatBox = shapeOf("<vs=\"box\" whl=\"0,1,4\" />");
    EXPECT_EQ(builder.buildShapeFace("front", &flatBox, nullptr, nullptr), 0);
    EXPECT_TRUE(builder.vertices.empty());
    EXPECT_TRUE(builder.triangles.empty());
    EXPECT_TRUE(groupsAreBalanced());
}

struct SectionsCase {
    int sectX, sectY;
    int result;
    const char* message;
};

// Counts are made in 64 bits before anything is added: a face too large for the model is refused whole.
TEST_F(BoxFaces, faceWithoutSectionsOrTooManyBuildsNothing) {
    const SectionsCase cases[] = {
        {0, 1, 0, ""},
        {-3, 2, 0, ""},
        {2, INT_MIN, 0, ""},
        {999, 1000, -1,
         "ERROR in ModelBuilder::buildFlatFace: no room for 1001000 more vertices (1000000 at most in a model)\n"},
        {INT_MAX, 1, -1,
         "ERROR in ModelBuilder::buildFlatFace: no room for 4294967296 more vertices (1000000 at most in a model)\n"},
        {INT_MAX, INT_MAX, -1,
         "ERROR in ModelBuilder::buildFlatFace: no room for 4611686018427387904 more vertices "
         "(1000000 at most in a model)\n"},
    };
    VirtualShape box = shapeOf("<vs=\"box\" whl=\"2,1,4\" />");
    for (const SectionsCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.sectX) + " x " + std::to_string(c.sectY));
        box.sectX = c.sectX;
        box.sectY = c.sectY;
        LogCapture capture;
        EXPECT_EQ(builder.buildBoxFace("front", &box, nullptr, nullptr), c.result);
        EXPECT_EQ(builder.buildShapeFace("front", &box, nullptr, nullptr), 0);  // -1 stays for a wrong type
        EXPECT_EQ(capture.text(), std::string(c.message) + c.message);
        EXPECT_TRUE(builder.vertices.empty());
        EXPECT_TRUE(builder.triangles.empty());
        EXPECT_TRUE(groupsAreBalanced());
    }
}

TEST(BoxFacesRoom, roomCheckAllowsUpToTheModelLimitAndLogsPastIt) {
    ModelBuilder builder;
    builder.addVertex(0, 0, 0, 0, 0, 1);
    builder.addVertex(1, 0, 0, 0, 0, 1);
    LogCapture capture;
    EXPECT_TRUE(builder.checkRoomFor("buildCone", 999998));
    EXPECT_TRUE(builder.checkRoomFor("buildCone", 0));
    EXPECT_EQ(capture.text(), "");
    EXPECT_FALSE(builder.checkRoomFor("buildCone", 999999));
    EXPECT_EQ(capture.text(),
              "ERROR in ModelBuilder::buildCone: no room for 999999 more vertices (1000000 at most in a model)\n");
}
