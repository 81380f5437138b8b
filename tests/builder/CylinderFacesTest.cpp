// CylinderFacesTest: cylinder walls with their seam, domes, cones with their apex copies, the front and
// back discs of each family (place, winding, normals, texture coordinates), and section counts that are
// zero, negative or too large for a model.
#include "builder/ModelBuilder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/Math3D.h"
#include "tests/support/LogCapture.h"

// Returns the shape a "vs" tag with these attributes describes.
static VirtualShape shapeOf(const std::string& tag) {
    VirtualShape vs;
    readShapeProps(&vs, nullptr, tag);
    return vs;
}

// True when a builder that had only its root group open has it open again, and nothing else.
static bool onlyRootGroupIsOpen(const ModelBuilder& builder) {
    return builder.pCurGroup != nullptr && builder.groupsStack.empty();
}

// Returns how many triangles from firstN on wind counter-clockwise around the sum of their vertices'
// normals, that is, face the side their normals point to.
static int trianglesFacingTheirNormals(const ModelBuilder& builder, size_t firstN) {
    int facingN = 0;
    for (size_t triangleN = firstN; triangleN < builder.triangles.size(); triangleN++) {
        const Triangle* pTriangle = builder.triangles[triangleN];
        const float* p0 = builder.vertices[pTriangle->idx[0]]->aPos;
        float edges[2][3];
        float normals[3] = {0, 0, 0};
        for (int axisN = 0; axisN < 3; axisN++) {
            edges[0][axisN] = builder.vertices[pTriangle->idx[1]]->aPos[axisN] - p0[axisN];
            edges[1][axisN] = builder.vertices[pTriangle->idx[2]]->aPos[axisN] - p0[axisN];
            for (int cornerN = 0; cornerN < 3; cornerN++)
                normals[axisN] += builder.vertices[pTriangle->idx[cornerN]]->aNormal[axisN];
        }
        float front[3];
        crossProduct3(front, edges[0], edges[1]);
        facingN += dotProduct3(front, normals) > 0 ? 1 : 0;
    }
    return facingN;
}

// Expects the first values of actual to be near the expected ones.
static void expectNear(const float* actual, std::initializer_list<float> expected) {
    int valueN = 0;
    for (float value : expected)
        EXPECT_NEAR(actual[valueN++], value, 1e-5f) << "value " << valueN - 1;
}

// Returns the three vertex indices of a triangle.
static std::vector<int> cornersOf(const Triangle* pTriangle) {
    return {pTriangle->idx[0], pTriangle->idx[1], pTriangle->idx[2]};
}

// ---- the curved surfaces ----

// Row 0 (vertices 0 to 4) at z = -1, row 1 (5 to 9) at z = +1; columns at -180, -90, 0, 90, 180 degrees.
TEST(CylinderFaces, wallOfFourSectionsHasTenVerticesAndASeam) {
    ModelBuilder builder;
    builder.lockGroup();
    VirtualShape cylinder = shapeOf("<vs=\"cylinder\" whl=\"2,1,2\" sectR=4 />");
    TexCoordsRect rect;
    EXPECT_EQ(builder.buildShapeFace("wrap", &cylinder, &rect, nullptr), 1);
    ASSERT_EQ(builder.vertices.size(), 10u);
    ASSERT_EQ(builder.triangles.size(), 8u);
    expectNear(builder.vertices[0]->aPos, {-1, 0, -1});
    expectNear(builder.vertices[1]->aPos, {0, -0.5f, -1});
    expectNear(builder.vertices[7]->aPos, {1, 0, 1});
    expectNear(builder.vertices[4]->aPos, {-1, 0, -1});  // the seam: first and last columns coincide
    expectNear(builder.vertices[9]->aPos, {-1, 0, 1});
    expectNear(builder.vertices[1]->aNormal, {0, -1, 0});  // the circle's normal, not the ellipse's
    expectNear(builder.vertices[0]->aTuv, {0, 1});
    expectNear(builder.vertices[6]->aTuv, {0.25f, 0});
    expectNear(builder.vertices[9]->aTuv, {1, 0});
    EXPECT_EQ(cornersOf(builder.triangles[0]), (std::vector<int>{1, 6, 0}));  // quad (1, 1): i + j even
    EXPECT_EQ(cornersOf(builder.triangles[1]), (std::vector<int>{0, 6, 5}));
    EXPECT_EQ(cornersOf(builder.triangles[2]), (std::vector<int>{2, 6, 1}));  // quad (1, 2): odd
    EXPECT_EQ(cornersOf(builder.triangles[3]), (std::vector<int>{2, 7, 6}));
    EXPECT_EQ(trianglesFacingTheirNormals(builder, 0), 8);
    EXPECT_TRUE(onlyRootGroupIsOpen(builder));
}

// Vertices that lie within a hair of each other must lie at one place: a full turn's seam, where the last
// column meets the first, closes exactly, or a projection finds a point on it under neither side.
TEST(CylinderFaces, fullTurnSeamClosesExactly) {
    const char* cases[][2] = {
        {"wrap", "<vs=\"cylinder\" whl=\"2,2,1\" sectR=4 />"},
        {"front", "<vs=\"cylinder\" whl=\"2,2,1\" sectR=4 />"},
        {"wrap", "<vs=\"cap\" whl=\"2,2,1\" sectR=6 sectZ=3 />"},
        {"wrap", "<vs=\"cone\" whl=\"2,2,1\" sectR=5 sectZ=2 />"},
        {"back", "<vs=\"cylinder\" whl=\"3,1,2\" sectR=7 angleFromTo=0,360 />"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c[0]) + " of " + c[1]);
        ModelBuilder builder;
        builder.lockGroup();
        VirtualShape shape = shapeOf(c[1]);
        TexCoordsRect rect;
        ASSERT_EQ(builder.buildShapeFace(c[0], &shape, &rect, nullptr), 1);
        for (size_t a = 0; a < builder.vertices.size(); a++)
            for (size_t b = a + 1; b < builder.vertices.size(); b++) {
                const float* pA = builder.vertices[a]->aPos;
                const float* pB = builder.vertices[b]->aPos;
                float gap = std::fabs(pA[0] - pB[0]) + std::fabs(pA[1] - pB[1]) + std::fabs(pA[2] - pB[2]);
                if (gap != 0 && gap < 1e-4f)
                    ADD_FAILURE() << "vertices " << a << " and " << b << " are " << gap << " apart";
            }
    }
}

// A dome's depth is its whole length; a flat one faces +Z everywhere.
TEST(CylinderFaces, domeReachesItsLengthAndAFlatDomeFacesUp) {
    ModelBuilder builder;
    builder.lockGroup();
    VirtualShape dome = shapeOf("<vs=\"cap\" whl=\"2,2,3\" sectR=4 sectZ=2 />");
    EXPECT_EQ(builder.buildShapeFace("wrap", &dome, nullptr, nullptr), 1);
    ASSERT_EQ(builder.vertices.size(), 11u);  // the pole and two rings of five
    EXPECT_EQ(builder.triangles.size(), 12u);
    expectNear(builder.vertices[0]->aPos, {0, 0, 3});
    expectNear(builder.vertices[8]->aPos, {1, 0, 0});  // the rim at angle 0
    expectNear(builder.vertices[8]->aNormal, {1, 0, 0});
    EXPECT_EQ(cornersOf(builder.triangles[0]), (std::vector<int>{0, 1, 2}));  // ring 1 fans out from the pole
    EXPECT_EQ(cornersOf(builder.triangles[4]), (std::vector<int>{1, 7, 2}));  // ring 2, column 1: i + j odd
    EXPECT_EQ(cornersOf(builder.triangles[5]), (std::vector<int>{1, 6, 7}));
    EXPECT_EQ(cornersOf(builder.triangles[6]), (std::vector<int>{2, 7, 3}));  // column 2: even
    EXPECT_EQ(cornersOf(builder.triangles[7]), (std::vector<int>{3, 7, 8}));
    EXPECT_EQ(trianglesFacingTheirNormals(builder, 0), 12);

    size_t firstN = builder.vertices.size();
    dome.length = 0;
    EXPECT_EQ(builder.buildCap(&dome, -180, 180, nullptr, nullptr), 1);
    for (size_t vertexN = firstN; vertexN < builder.vertices.size(); vertexN++) {
        EXPECT_EQ(builder.vertices[vertexN]->aPos[2], 0);
        expectNear(builder.vertices[vertexN]->aNormal, {0, 0, 1});
    }
    EXPECT_EQ(trianglesFacingTheirNormals(builder, 12), 12);
}

struct ApexCase {
    int sectZ;
    float normalLength;  // that of the first ring's normals
};

// Apex copy k closes sector k (from -180 + 90k to -90 + 90k degrees): its normal points midway.
TEST(CylinderFaces, coneApexCopiesEachCloseOneSectorAndPointOut) {
    const ApexCase cases[] = {{1, 1}, {2, 0.5f}};
    for (const ApexCase& c : cases) {
        SCOPED_TRACE("sectZ " + std::to_string(c.sectZ));
        ModelBuilder builder;
        builder.lockGroup();
        VirtualShape cone = shapeOf("<vs=\"cone\" whl=\"2,2,3\" sectR=4 />");
        cone.sectZ = c.sectZ;
        EXPECT_EQ(builder.buildShapeFace("wrap", &cone, nullptr, nullptr), 1);
        ASSERT_EQ(builder.vertices.size(), 4u + 5u * c.sectZ);
        for (int k = 0; k < 4; k++) {
            float middle = (-135.0f + 90.0f * k) * degreesToRadians;
            expectNear(builder.vertices[k]->aPos, {0, 0, 3});
            expectNear(builder.vertices[k]->aNormal,
                       {std::cos(middle) * c.normalLength, std::sin(middle) * c.normalLength, 0});
            const Triangle* pTriangle = builder.triangles[k];
            EXPECT_EQ(pTriangle->idx[0], k);
            EXPECT_EQ(pTriangle->idx[1], 4 + k);
            EXPECT_EQ(pTriangle->idx[2], 5 + k);
        }
        float* pFirstRingNormal = builder.vertices[4]->aNormal;
        EXPECT_NEAR(std::sqrt(dotProduct3(pFirstRingNormal, pFirstRingNormal)), c.normalLength, 1e-5f);
        if (c.sectZ == 1)
            expectNear(builder.vertices[6]->aPos, {1, 0, 0});  // the base ring at z = 0
        EXPECT_EQ(trianglesFacingTheirNormals(builder, 0), static_cast<int>(builder.triangles.size()));
    }
}

// ---- the faces of each family ----

struct DiscCase {
    const char* tag;
    const char* face;
    float z;        // where the disc lies
    float normalZ;  // the side it faces
};

// A cylinder is closed at z = +-length/2; a cone's discs stay at its base (z = 0). A disc's triangles,
// normals and side agree: the back faces -Z, with the angles running backwards.
TEST(CylinderFaces, discsLieAtTheirEndsFacingOut) {
    const DiscCase cases[] = {
        {"<vs=\"cylinder\" whl=\"2,1,2\" sectR=4 />", "front", 1, 1},
        {"<vs=\"cylinder\" whl=\"2,1,2\" sectR=4 />", "back", -1, -1},
        {"<vs=\"cylinder\" whl=\"2,1,2\" sectR=4 sectZ=3 />", "front wrap", 1, 1},
        {"<vs=\"cone\" whl=\"2,1,2\" sectR=4 />", "back", 0, -1},
        {"<vs=\"cone\" whl=\"2,1,2\" sectR=4 />", "front", 0, 1},
        {"<vs=\"cap\" whl=\"2,1,2\" sectR=4 />", "back", 0, -1},
    };
    for (const DiscCase& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + c.face);
        ModelBuilder builder;
        builder.lockGroup();
        VirtualShape shape = shapeOf(c.tag);
        EXPECT_EQ(builder.buildShapeFace(c.face, &shape, nullptr, nullptr), 1);
        ASSERT_EQ(builder.vertices.size(), 6u);  // the centre and one ring of R + 1
        ASSERT_EQ(builder.triangles.size(), 4u);
        for (const Vertex* pVertex : builder.vertices) {
            EXPECT_NEAR(pVertex->aPos[2], c.z, 1e-5f);
            expectNear(pVertex->aNormal, {0, 0, c.normalZ});
        }
        EXPECT_EQ(trianglesFacingTheirNormals(builder, 0), 4);
    }
}

TEST(CylinderFaces, domeShapeFrontIsTheDomeItself) {
    ModelBuilder builder;
    builder.lockGroup();
    VirtualShape dome = shapeOf("<vs=\"cap\" whl=\"2,2,3\" sectR=4 sectZ=2 />");
    EXPECT_EQ(builder.buildShapeFace("front", &dome, nullptr, nullptr), 1);
    ASSERT_EQ(builder.vertices.size(), 11u);
    expectNear(builder.vertices[0]->aPos, {0, 0, 3});
}

struct DiscTextureCase {
    const char* face;
    float centre[2];
    float rimAtZeroDegrees[2];  // vertex 3, column 2 of the ring
};

// "front" is laid flat over the disc; "front wrap" and the back get polar coordinates (u around, v out).
TEST(CylinderFaces, discTexturesArePlanarUnlessWrapped) {
    const DiscTextureCase cases[] = {
        {"front", {0.5f, 0.5f}, {1, 0.5f}},
        {"front wrap", {0, 1}, {0.5f, 0}},
        {"back", {0, 1}, {0.5f, 0}},
    };
    VirtualShape cylinder = shapeOf("<vs=\"cylinder\" whl=\"2,1,2\" sectR=4 />");
    for (const DiscTextureCase& c : cases) {
        SCOPED_TRACE(c.face);
        ModelBuilder builder;
        builder.lockGroup();
        TexCoordsRect rect;
        builder.buildShapeFace(c.face, &cylinder, &rect, nullptr);
        ASSERT_EQ(builder.vertices.size(), 6u);
        expectNear(builder.vertices[0]->aTuv, {c.centre[0], c.centre[1]});
        EXPECT_NEAR(builder.vertices[3]->aPos[0], 1, 1e-5f);
        EXPECT_NEAR(builder.vertices[3]->aPos[1], 0, 1e-5f);
        expectNear(builder.vertices[3]->aTuv, {c.rimAtZeroDegrees[0], c.rimAtZeroDegrees[1]});
    }
}

// The planar front disc is measured over its own group: earlier vertices keep their flags and coordinates.
TEST(CylinderFaces, frontDiscLeavesEarlierVerticesUntouched) {
    ModelBuilder builder;
    builder.lockGroup();
    builder.addVertex(50, 50, 50, 0, 0, 1);
    builder.vertices[0]->flag = -1;
    builder.addVertex(-50, -50, -50, 0, 0, 1);
    builder.vertices[1]->flag = 4;
    VirtualShape cylinder = shapeOf("<vs=\"cylinder\" whl=\"2,1,2\" sectR=4 />");
    TexCoordsRect rect;
    builder.buildShapeFace("front", &cylinder, &rect, nullptr);
    EXPECT_EQ(builder.vertices[0]->flag, -1);
    EXPECT_EQ(builder.vertices[1]->flag, 4);
    expectNear(builder.vertices[1]->aTuv, {0, 0});
    expectNear(builder.vertices[2]->aTuv, {0.5f, 0.5f});
}

// ---- section counts ----

struct SectionsCase {
    const char* type;
    const char* face;
    int sectR, sectZ;
    int result;
    const char* message;
};

// Counted in 64 bits before anything is added; a refused face leaves no vertex behind and no group open.
TEST(CylinderFaces, surfacesWithoutSectionsOrTooManyBuildNothing) {
    ModelBuilder builder;
    builder.lockGroup();
    const SectionsCase cases[] = {
        {"cylinder", "wrap", 0, 1, 0, ""},
        {"cylinder", "wrap", 4, -2, 0, ""},
        {"cap", "wrap", 4, 0, 0, ""},
        {"cone", "wrap", -1, 3, 0, ""},
        {"cylinder", "front", 0, 1, 0, ""},
        {"cone", "back", INT_MIN, 1, 0, ""},
        {"cylinder", "wrap", INT_MAX, 1, -1,
         "ERROR in ModelBuilder::buildCylinderWall: no room for 4294967296 more vertices (1000000 at most in a model)\n"},
        {"cylinder", "wrap", INT_MAX, INT_MAX, -1,
         "ERROR in ModelBuilder::buildCylinderWall: no room for 4611686018427387904 more vertices "
         "(1000000 at most in a model)\n"},
        {"cap", "wrap", INT_MAX, 1, -1,
         "ERROR in ModelBuilder::buildCap: no room for 2147483649 more vertices (1000000 at most in a model)\n"},
        {"cone", "wrap", INT_MAX, 1, -1,
         "ERROR in ModelBuilder::buildCone: no room for 4294967295 more vertices (1000000 at most in a model)\n"},
        {"cone", "wrap", 1000, 1000, -1,
         "ERROR in ModelBuilder::buildCone: no room for 1002000 more vertices (1000000 at most in a model)\n"},
        {"cylinder", "back", INT_MAX, INT_MAX, -1,
         "ERROR in ModelBuilder::buildCap: no room for 2147483649 more vertices (1000000 at most in a model)\n"},
    };
    for (const SectionsCase& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.face + " " + std::to_string(c.sectR) + " x " +
                     std::to_string(c.sectZ));
        VirtualShape shape = shapeOf(std::string("<vs=\"") + c.type + "\" whl=\"2,1,2\" />");
        shape.sectR = c.sectR;
        shape.sectZ = c.sectZ;
        LogCapture capture;
        EXPECT_EQ(builder.buildCylinderFace(c.face, &shape, nullptr, nullptr), c.result);
        EXPECT_EQ(capture.text(), c.message);
        EXPECT_TRUE(builder.vertices.empty());
        EXPECT_TRUE(builder.triangles.empty());
        EXPECT_TRUE(onlyRootGroupIsOpen(builder));
    }
}
