// MeshProjectionTest: the projections on model files of a few lines. "a2mesh": decals on a tilted face (inside
// one triangle, covering whole triangles, beside it, facing away, without a size), their texture layers,
// their materials with and without an open "mt_adjust", "detachBy" in turned and scaled frames, and degenerate
// targets. "line2mesh": a line cut at the shared edge of two triangles that are not in one plane, and the
// lines it refuses or keeps. "points2mesh": points dropped onto a tilted face from frames moved and turned.
// And the placements no frame can be made of, for all three.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "builder/ModelBuilder.h"
#include "model/Material.h"
#include "tests/support/ModelFileTest.h"

namespace {

class MeshProjection : public ModelFileTest {
protected:
    // Loads the text into a builder of the case's own (its root group opened here), the log emptied first.
    void loadCase(ModelBuilder* pCaseBuilder, const std::string& text) {
        pCaseBuilder->lockGroup();
        log.clear();
        load(modelPath, text, 0, pCaseBuilder);
    }

    // Loads the text without and with the tag after it: the tag must log exactly the message and leave every
    // vertex and triangle as the text alone built them. Returns the number of vertices.
    size_t expectTagChangesNothing(const std::string& text, const std::string& tag, const std::string& message) {
        ModelBuilder reference;
        loadCase(&reference, text);
        ModelBuilder caseBuilder;
        loadCase(&caseBuilder, text + tag + "\n");
        EXPECT_EQ(log.text(), message);
        EXPECT_EQ(caseBuilder.vertices.size(), reference.vertices.size());
        EXPECT_EQ(caseBuilder.triangles.size(), reference.triangles.size());
        for (size_t vN = 0; vN < reference.vertices.size() && vN < caseBuilder.vertices.size(); vN++)
            for (int axisN = 0; axisN < 3; axisN++)
                EXPECT_EQ(caseBuilder.vertices[vN]->aPos[axisN], reference.vertices[vN]->aPos[axisN]);
        return caseBuilder.vertices.size();
    }
};

const float tan30 = 0.57735027f;
const float cos30 = 0.8660254f;

// A 4 x 4 face turned 30 degrees about X, so that it still faces +Z but its depth changes with y: its
// triangles are (-2, 2), (-2, -2), (2, 2) and (2, 2), (-2, -2), (2, -2) before the turn, both texture layers
// laid over the whole face.
const std::string tiltedFace =
    "<mt_type=phong uColor=#808080/>\n<a=front whl=4,4,0 xywh_GL=0,0,1,1 xywh2nm_GL=0,0,1,1 ax=-30 mark=plane/>\n";
const int faceVerticesN = 4;
const int faceTrianglesN = 2;

// The message of a projection that added nothing.
std::string emptyProjection(const std::string& tag, const std::string& file) {
    return "ERROR in ModelLoader::processTag_a2mesh: projection is empty. Tag " + tag + "\n   File " + file + "\n";
}

// Expects the vertex to lie on the tilted face with the face's normal and interpolated texture coordinates
// (colour layer unless told it is planar, normal-map layer likewise).
void expectOnTiltedFace(const Vertex* pVertex, bool colourInterpolated = true, bool normalMapInterpolated = true) {
    float x = pVertex->aPos[0];
    float y = pVertex->aPos[1];
    SCOPED_TRACE("vertex at " + std::to_string(x) + "," + std::to_string(y));
    EXPECT_NEAR(pVertex->aPos[2], -tan30 * y, 1e-5f);
    EXPECT_NEAR(pVertex->aNormal[0], 0, 1e-5f);
    EXPECT_NEAR(pVertex->aNormal[1], 0.5f, 1e-5f);
    EXPECT_NEAR(pVertex->aNormal[2], cos30, 1e-5f);
    float u = (x + 2) / 4;
    float v = 1 - (y / cos30 + 2) / 4;
    if (colourInterpolated) {
        EXPECT_NEAR(pVertex->aTuv[0], u, 1e-5f);
        EXPECT_NEAR(pVertex->aTuv[1], v, 1e-5f);
    }
    if (normalMapInterpolated) {
        EXPECT_NEAR(pVertex->aTuv2[0], u, 1e-5f);
        EXPECT_NEAR(pVertex->aTuv2[1], v, 1e-5f);
    }
}

// The signed area of the triangle seen from +Z: positive when counter-clockwise.
float windingSeenFromPlusZ(const ModelBuilder& builder, const Triangle* pTriangle) {
    const float* a = builder.vertices[pTriangle->idx[0]]->aPos;
    const float* b = builder.vertices[pTriangle->idx[1]]->aPos;
    const float* c = builder.vertices[pTriangle->idx[2]]->aPos;
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

// ---- a2mesh ----

TEST_F(MeshProjection, rectangleInsideOneTriangleGivesFourCornersOnTheSurface) {
    load(tiltedFace + "<a2mesh wh=1,1 pxyz=-1,1,0/>\n");
    EXPECT_EQ(log.text(), "");
    ASSERT_EQ(builder.vertices.size(), faceVerticesN + 4u);
    ASSERT_EQ(builder.triangles.size(), faceTrianglesN + 2u);
    for (size_t vN = faceVerticesN; vN < builder.vertices.size(); vN++) {
        const Vertex* pVertex = builder.vertices[vN];
        EXPECT_NEAR(std::fabs(pVertex->aPos[0] + 1), 0.5f, 1e-5f);
        EXPECT_NEAR(std::fabs(pVertex->aPos[1] - 1), 0.5f, 1e-5f);
        expectOnTiltedFace(pVertex);
        EXPECT_EQ(pVertex->materialN, builder.usingMaterialN);
        EXPECT_EQ(pVertex->subjN, 0);
        EXPECT_STREQ(pVertex->marks, "");  // the current group's marks, not the target's
    }
    for (size_t tN = faceTrianglesN; tN < builder.triangles.size(); tN++) {
        EXPECT_GT(windingSeenFromPlusZ(builder, builder.triangles[tN]), 0);
        EXPECT_STREQ(builder.triangles[tN]->marks, "");
    }
}

TEST_F(MeshProjection, trianglesInsideTheRectangleKeepTheirCorners) {
    load(tiltedFace + "<a2mesh wh=10,10/>\n");
    EXPECT_EQ(log.text(), "");
    ASSERT_EQ(builder.vertices.size(), faceVerticesN + 6u);
    ASSERT_EQ(builder.triangles.size(), faceTrianglesN + 2u);
    for (size_t vN = faceVerticesN; vN < builder.vertices.size(); vN++) {
        const float* pos = builder.vertices[vN]->aPos;
        bool atAFaceCorner = false;
        for (int cornerN = 0; cornerN < faceVerticesN; cornerN++) {
            const float* corner = builder.vertices[cornerN]->aPos;
            atAFaceCorner |= pos[0] == corner[0] && pos[1] == corner[1] && pos[2] == corner[2];
        }
        EXPECT_TRUE(atAFaceCorner) << "vertex " << vN;
        expectOnTiltedFace(builder.vertices[vN]);
    }
}

// The rectangle covers the left face exactly; the right face only touches its side, where its corners and
// crossings all lie on one line: they make no piece, and no corner of them is left in the model.
TEST_F(MeshProjection, neighbourThatOnlyTouchesTheRectangleAddsNoLooseCorners) {
    load("<mt_type=phong uColor=#808080/>\n<a=front whl=2,2,0 px=-1/>\n<a=front whl=2,2,0 px=1/>\n"
         "<a2mesh wh=2,2 px=-1/>\n");
    EXPECT_EQ(log.text(), "");
    ASSERT_EQ(builder.vertices.size(), 8u + 6u);
    ASSERT_EQ(builder.triangles.size(), 4u + 2u);
    std::vector<bool> named(builder.vertices.size(), false);
    for (size_t tN = 4; tN < builder.triangles.size(); tN++)
        for (int cornerN = 0; cornerN < 3; cornerN++)
            named[builder.triangles[tN]->idx[cornerN]] = true;
    for (size_t vN = 8; vN < builder.vertices.size(); vN++) {
        EXPECT_TRUE(named[vN]) << "vertex " << vN;
        EXPECT_LE(builder.vertices[vN]->aPos[0], 0);
    }
}

TEST_F(MeshProjection, rectangleWithNothingUnderItOrNoSizeAddsNothing) {
    const char* const tags[] = {
        "<a2mesh wh=1,1 ay=180/>",          // the frame turned round: the face looks away from it
        "<a2mesh wh=1,1 px=10/>",           // beside the face
        "<a2mesh wh=1,1 markedAs=none/>",   // no target
        "<a2mesh px=1/>",                   // no size
        "<a2mesh wh=0,1/>",
        "<a2mesh wh=1,-1/>",
        "<a2mesh wh=x,1/>",
    };
    for (const char* tag : tags) {
        SCOPED_TRACE(tag);
        expectTagChangesNothing(tiltedFace, tag, emptyProjection(tag, full(modelPath)));
    }
}

// A decal that needs more room than the model has is refused whole, whether its targets lie wholly under it
// (refused before anything is cut) or it cuts them (refused where the pieces outgrow the room).
TEST_F(MeshProjection, decalPastTheModelsRoomAddsNothing) {
    const std::string full1 = " more vertices (" + std::to_string(ModelBuilder::maxVerticesN) + " at most in a model)\n";
    struct Case {
        const char* tag;
        const char* piecesN;  // the count the refusal gives
    };
    const Case cases[] = {{"<a2mesh wh=10,10/>", "6"}, {"<a2mesh wh=1,1 pxyz=-1,1,0/>", "4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        ModelBuilder caseBuilder;
        // what the rest of the load holds leaves room for the face and three vertices more
        caseBuilder.verticesElsewhereN = ModelBuilder::maxVerticesN - faceVerticesN - 3;
        loadCase(&caseBuilder, tiltedFace + c.tag + "\n");
        EXPECT_EQ(log.text(), std::string("ERROR in appendCopies: no room for ") + c.piecesN + full1);
        EXPECT_EQ(caseBuilder.vertices.size(), static_cast<size_t>(faceVerticesN));
        EXPECT_EQ(caseBuilder.triangles.size(), static_cast<size_t>(faceTrianglesN));
    }
}

// A selection taken by a projection is kept for the next ones only while the mesh stays as it was: a tag that
// moves or scales the face into the selection's box makes the next decal find it; a material tag between two
// decals changes nothing of what they find.
TEST_F(MeshProjection, decalsAfterATagThatChangesTheMeshSelectAnew) {
    const std::string face = "<mt_type=phong uColor=#808080/>\n<a=front whl=1,1,0 px=10/>\n";
    struct Case {
        const char* name;
        std::string between;   // the tag between the two decals
        std::string decal;
        bool secondLands;      // the second decal finds the face
    };
    const Case cases[] = {
        {"moved into the box", "<do px=-10 all/>", "<a2mesh wh=10,10 all fromX=-1 toX=1/>", true},
        {"scaled into the box", "<do scale=0.05,1,1 all/>", "<a2mesh wh=10,10 all fromX=-1 toX=1/>", true},
        {"a material between", "<mt_type=phong uColor=#ff0000/>", "<a2mesh wh=10,10 all fromX=-1 toX=1/>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelBuilder caseBuilder;
        loadCase(&caseBuilder, face + c.decal + "\n" + c.between + "\n" + c.decal + "\n");
        std::string empty = emptyProjection(c.decal, full(modelPath));
        EXPECT_EQ(log.text(), c.secondLands ? empty : empty + empty);
        EXPECT_EQ(caseBuilder.vertices.size(), c.secondLands ? 4u + 6u : 4u);
    }
}

// Without texture attributes both layers keep what the face had under the pieces; a layer with a rectangle
// is laid over the pieces' extent instead (u across, v = 1 at the bottom), the other still interpolated.
TEST_F(MeshProjection, textureRectanglesReplaceOnlyTheirOwnLayer) {
    struct Case {
        const char* attrs;
        bool colourInterpolated;
        bool normalMapInterpolated;
        float colourScale;     // the planar layer's rectangle is (0, 0, scale, scale)
        float normalMapScale;
    };
    const Case cases[] = {
        {"", true, true, 0, 0},
        {"xywh=0,0,10,10", false, true, 1, 0},  // the material has no texture: the rectangle stays whole
        {"xywh2nm_GL=0,0,0.5,0.5", true, false, 0, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attrs);
        ModelBuilder caseBuilder;
        loadCase(&caseBuilder, tiltedFace + "<a2mesh wh=1,1 pxyz=-1,1,0 " + c.attrs + "/>\n");
        ASSERT_EQ(caseBuilder.vertices.size(), faceVerticesN + 4u);
        for (size_t vN = faceVerticesN; vN < caseBuilder.vertices.size(); vN++) {
            const Vertex* pVertex = caseBuilder.vertices[vN];
            expectOnTiltedFace(pVertex, c.colourInterpolated, c.normalMapInterpolated);
            float u = pVertex->aPos[0] + 1.5f;
            float v = 1 - (pVertex->aPos[1] - 0.5f);
            if (!c.colourInterpolated) {
                EXPECT_NEAR(pVertex->aTuv[0], u * c.colourScale, 1e-5f);
                EXPECT_NEAR(pVertex->aTuv[1], v * c.colourScale, 1e-5f);
            }
            if (!c.normalMapInterpolated) {
                EXPECT_NEAR(pVertex->aTuv2[0], u * c.normalMapScale, 1e-5f);
                EXPECT_NEAR(pVertex->aTuv2[1], v * c.normalMapScale, 1e-5f);
            }
        }
    }
}

// A red face on the left, a blue one on the right, the current material green, and a decal over both.
TEST_F(MeshProjection, piecesTakeTheCurrentMaterialOrUnderAnOpenAdjustmentTheirTargetsAdjusted) {
    const std::string faces =
        "<mt_type=phong uColor=#ff0000/>\n<a=front whl=2,2,0 px=-1/>\n<mt_type=phong uColor=#0000ff/>\n"
        "<a=front whl=2,2,0 px=1/>\n<mt_type=phong uColor=#00ff00/>\n";
    const char* const projections[] = {"<a2mesh wh=2,1/>\n",
                                       "<mt_adjust uAmbient=0.75>\n<a2mesh wh=2,1/>\n</mt_adjust>\n"};
    for (int adjusted = 0; adjusted < 2; adjusted++) {
        SCOPED_TRACE(projections[adjusted]);
        ModelBuilder caseBuilder;
        loadCase(&caseBuilder, faces + projections[adjusted]);
        EXPECT_EQ(log.text(), "");
        ASSERT_EQ(caseBuilder.triangles.size(), 4u + 8u);  // a triangle and a pentagon over each face
        for (size_t tN = 4; tN < caseBuilder.triangles.size(); tN++) {
            const Triangle* pTriangle = caseBuilder.triangles[tN];
            int mtN = pTriangle->materialN;
            for (int cornerN = 0; cornerN < 3; cornerN++)
                EXPECT_EQ(caseBuilder.vertices[pTriangle->idx[cornerN]]->materialN, mtN);
            ASSERT_GE(mtN, 0);
            ASSERT_LT(mtN, static_cast<int>(caseBuilder.materialsList.size()));
            const Material* pMt = caseBuilder.materialsList[mtN];
            float centreX = 0;
            for (int cornerN = 0; cornerN < 3; cornerN++)
                centreX += caseBuilder.vertices[pTriangle->idx[cornerN]]->aPos[0] / 3;
            if (adjusted == 0) {
                EXPECT_EQ(mtN, caseBuilder.usingMaterialN);  // green
                continue;
            }
            EXPECT_EQ(pMt->uColor.rgba[0], centreX < 0 ? 1 : 0);
            EXPECT_EQ(pMt->uColor.rgba[2], centreX < 0 ? 0 : 1);
            EXPECT_EQ(pMt->uAmbient, 0.75f);
        }
    }
}

// The offset is made in the frame, along its +Z, so it follows the frame's turns and its scale.
TEST_F(MeshProjection, detachByLiftsThePiecesAlongTheFramesZ) {
    struct Case {
        const char* text;
        float offset[3];
    };
    const Case cases[] = {
        {"<a=front whl=4,4,0/>\n<a2mesh wh=1,1 detachBy=0.1/>\n", {0, 0, 0.1f}},
        {"<a=front whl=4,4,0/>\n<a2mesh wh=1,1 detachBy=0.1 scale=1,1,2/>\n", {0, 0, 0.2f}},
        {"<a=top whl=4,0,4/>\n<a2mesh wh=1,1 detachBy=0.1 onThe=top/>\n", {0, 0.1f, 0}},
        {"<a=front whl=4,4,0/>\n<a2mesh wh=1,1 detachBy=-0.1 az=45/>\n", {0, 0, -0.1f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ModelBuilder caseBuilder;
        loadCase(&caseBuilder, std::string("<mt_type=phong uColor=#808080/>\n") + c.text);
        EXPECT_EQ(log.text(), "");
        ASSERT_GT(caseBuilder.vertices.size(), 4u);
        for (size_t vN = 4; vN < caseBuilder.vertices.size(); vN++)
            for (int axisN = 0; axisN < 3; axisN++) {
                // the faces lie on the zero planes: the offset is the whole coordinate on its axis
                float expected = c.offset[axisN];
                if (expected == 0)
                    continue;
                EXPECT_NEAR(caseBuilder.vertices[vN]->aPos[axisN], expected, 1e-5f) << "vertex " << vN;
            }
    }
}

// A face squashed flat has corners on one line: its triangles have no normal and receive nothing, the face
// in front of it still gets its pieces, and nothing is not a number.
TEST_F(MeshProjection, targetTrianglesWithoutANormalAreSkipped) {
    load("<mt_type=phong uColor=#808080/>\n<a=front whl=4,4,0/>\n<a=front whl=4,4,0 scale=1,0,1/>\n"
         "<a2mesh wh=1,1/>\n");
    EXPECT_EQ(log.text(), "");
    ASSERT_EQ(builder.vertices.size(), 8u + 6u);  // each half of the rectangle on one triangle of the face
    for (const Vertex* pVertex : builder.vertices)
        for (int axisN = 0; axisN < 3; axisN++) {
            EXPECT_FALSE(std::isnan(pVertex->aPos[axisN]));
            EXPECT_FALSE(std::isnan(pVertex->aNormal[axisN]));
        }
    const std::string tag = "<a2mesh wh=1,1/>";
    expectTagChangesNothing("<mt_type=phong uColor=#808080/>\n<a=front whl=4,4,0 scale=1,0,1/>\n", tag,
                            emptyProjection(tag, full(modelPath)));
}

TEST_F(MeshProjection, decalWithoutACurrentMaterialIsRefused) {
    load("<a=front whl=4,4,0/>\n<a2mesh wh=1,1/>\n");
    EXPECT_EQ(log.text(), skipped("processTag_a2mesh", "no current material", "<a2mesh wh=1,1/>"));
    EXPECT_EQ(builder.vertices.size(), 4u);
    EXPECT_EQ(builder.triangles.size(), 2u);
}

// ---- the frame ----

TEST_F(MeshProjection, placementWithoutAnInverseIsRefusedByEveryProjection) {
    struct Case {
        const char* text;
        const char* tag;
        const char* handler;
    };
    const Case cases[] = {
        {"", "<a2mesh wh=1,1 scale=1,0,1/>", "processTag_a2mesh"},
        {"<line>\n<p pxyz=0,0,0/>\n<p dx=1/>\n", "<line2mesh all scale=1,0,1/>", "processTag_line2mesh"},
        {"<group>\n<ring whl=1 sectR=4/>\n", "<do=points2mesh all scale=0/>", "processTag_points2mesh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        expectTagChangesNothing(tiltedFace + c.text, c.tag,
                                skipped(c.handler, "placement cannot be inverted (a scale of 0?)", c.tag));
    }
}

// ---- line2mesh ----

// The face's top-right corner is lifted, so its two triangles are no longer one plane: z = x / 4 + 1/2 over the
// upper-left one, z = y / 4 + 1/2 over the lower-right one, and both meet on the diagonal y = x. The line from
// (-1.5, 1) to (1.5, -1) crosses the diagonal at the origin.
TEST_F(MeshProjection, lineOverTwoAdjacentTrianglesIsCutAtTheirSharedEdgeAndFollowsBoth) {
    load("<mt_type=phong uColor=#808080/>\n<group mark=surface>\n<a=front whl=4,4,0/>\n<do pz=1 fromX=1 fromY=1/>\n"
         "</group>\n<line mark=road>\n<p pxyz=-1.5,1,0/>\n<p pxyz=1.5,-1,0/>\n<line2mesh lastClosedGroup/>\n</line>\n");
    EXPECT_EQ(log.text(), "");
    ASSERT_EQ(builder.vertices.size(), 4u + 3u);
    EXPECT_EQ(builder.triangles.size(), 2u);
    // snapped to 0.01: 0.125 rounds half away from zero
    expectPosition(4, -1.5f, 1, 0.13f);
    expectPosition(5, 0, 0, 0.5f);
    expectPosition(6, 1.5f, -1, 0.25f);
    const int lineMarks[3] = {-1, 0, 1};
    for (int pointN = 0; pointN < 3; pointN++) {
        const Vertex* pPoint = builder.vertices[4 + pointN];
        EXPECT_EQ(pPoint->lineMark, lineMarks[pointN]);
        EXPECT_STREQ(pPoint->marks, "<road>");
        EXPECT_EQ(builder.materialsList[pPoint->materialN]->primitiveType, 3);
        EXPECT_NEAR(pPoint->aNormal[2], 1, 1e-6f);  // the surface's normal under it
    }
}

// A line drawn beside the surface, or over its edge, with the surface in its own group, and a detached line.
TEST_F(MeshProjection, lineLeavesOutWhatLiesBesideTheSurfaceAndIsDetachedInItsFrame) {
    struct Case {
        const char* points;
        const char* attrs;
        std::vector<float> expected;  // x, y, z of each point of the draped line
    };
    const Case cases[] = {
        // cut at the diagonal, stops at the face's edge
        {"<p pxyz=-1,0,0/>\n<p pxyz=3,0,0/>\n", "", {-1, 0, 0, 0, 0, 0, 2, 0, 0}},
        {"<p pxyz=-1,0,0/>\n<p pxyz=1,0,0/>\n", "detachBy=0.5", {-1, 0, 0.5f, 0, 0, 0.5f, 1, 0, 0.5f}},
        {"<p pxyz=0,1,0/>\n<p pxyz=0,-1,0/>\n", "onThe=back", {0, 1, 0, 0, 0, 0, 0, -1, 0}},  // from behind
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.points) + c.attrs);
        ModelBuilder caseBuilder;
        const std::string faces = "<mt_type=phong uColor=#808080/>\n<group>\n<a=front,back whl=4,4,0/>\n</group>\n";
        loadCase(&caseBuilder,
                 faces + "<line>\n" + c.points + "<line2mesh lastClosedGroup " + c.attrs + "/>\n</line>\n");
        EXPECT_EQ(log.text(), "");
        ASSERT_EQ(caseBuilder.vertices.size(), 8 + c.expected.size() / 3);
        for (size_t pointN = 0; pointN < c.expected.size() / 3; pointN++)
            for (int axisN = 0; axisN < 3; axisN++)
                EXPECT_NEAR(caseBuilder.vertices[8 + pointN]->aPos[axisN], c.expected[pointN * 3 + axisN], 1e-5f)
                    << "point " << pointN;
    }
}

// Copies of the face stacked on it give every piece of the line once per copy: the repeats are joined, within
// a segment and where two segments meet, and the line is the one a single face gives.
TEST_F(MeshProjection, lineOverStackedCopiesOfTheSurfaceIsJoinedIntoTheSameLine) {
    struct Stack {
        const char* clones;
        size_t copiesN;
    };
    const Stack stacks[] = {{"", 1}, {"<clone/>\n", 2}, {"<clone/>\n<clone/>\n<clone/>\n", 4}};
    const float expected[4][3] = {{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, -1.5f, 0}};
    for (const Stack& stack : stacks) {
        SCOPED_TRACE(stack.clones);
        ModelBuilder caseBuilder;
        loadCase(&caseBuilder, std::string("<mt_type=phong uColor=#808080/>\n<group>\n<a=front whl=4,4,0/>\n") +
                                   stack.clones +
                                   "</group>\n<line>\n<p pxyz=-1,0,0/>\n<p pxyz=1,0,0/>\n<p pxyz=1,-1.5,0/>\n"
                                   "<line2mesh lastClosedGroup/>\n</line>\n");
        EXPECT_EQ(log.text(), "");
        size_t surfaceN = 4 * stack.copiesN;
        ASSERT_EQ(caseBuilder.vertices.size(), surfaceN + 4);
        for (size_t pointN = 0; pointN < 4; pointN++)
            for (int axisN = 0; axisN < 3; axisN++)
                EXPECT_EQ(caseBuilder.vertices[surfaceN + pointN]->aPos[axisN], expected[pointN][axisN])
                    << "point " << pointN;
    }
}

TEST_F(MeshProjection, lineThatCannotBeDrapedStaysAsItWas) {
    const std::string face = "<mt_type=phong uColor=#808080/>\n<a=front whl=4,4,0/>\n";
    struct Case {
        const char* text;
        const char* tag;
        std::string expectedLog;
        size_t verticesN;
    };
    const Case cases[] = {
        {"<group>\n", "<line2mesh/>", "ERROR in ModelLoader::processTag_line2mesh: vx1 size=0. <line2mesh/>\n", 4},
        {"<group>\n", "<line2mesh all/>", skipped("processTag_line2mesh", "no points in the current group",
                                                  "<line2mesh all/>"), 4},
        {"<group>\n<a=front whl=2,2,0/>\n", "<line2mesh all/>",
         skipped("processTag_line2mesh", "triangles of the current group use its points", "<line2mesh all/>"), 8},
        // by default the targets are the current group: the line itself, which has no triangle
        {"<line>\n<p pxyz=0,0,0/>\n<p dx=1/>\n", "<line2mesh/>",
         skipped("processTag_line2mesh", "no target triangle under the line, its points stay", "<line2mesh/>"), 6},
        {"<line>\n<p pxyz=10,10,0/>\n<p dx=1/>\n", "<line2mesh all/>",
         skipped("processTag_line2mesh", "no target triangle under the line, its points stay", "<line2mesh all/>"), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + c.tag);
        EXPECT_EQ(expectTagChangesNothing(face + c.text, c.tag, c.expectedLog), c.verticesN);
    }
}

// A single point makes no segment: it is taken away and nothing comes in its place.
TEST_F(MeshProjection, lineOfOnePointIsRemoved) {
    load("<mt_type=phong uColor=#808080/>\n<a=front whl=4,4,0/>\n<line>\n<p pxyz=0,0,0/>\n<line2mesh all/>\n</line>\n");
    EXPECT_EQ(log.text(), skipped("processTag_lineClose", "line has no points", "</line>"));
    EXPECT_EQ(builder.vertices.size(), 4u);
}

// ---- points2mesh ----

// The five points of a ring of radius 0.5 are written in the frame; each lands on the tilted face under it
// with the face's depth and normal, and returns to model space with the frame.
TEST_F(MeshProjection, pointsDroppedOntoATiltedFaceTakeItsDepthAndNormal) {
    struct Case {
        const char* frame;
        // the model position of a point written at (x, y) in the frame, with the face's depth there
        float (*modelX)(float x, float y);
        float (*modelY)(float x, float y);
    };
    const Case cases[] = {
        {"", [](float x, float) { return x; }, [](float, float y) { return y; }},
        {"px=1", [](float x, float) { return x + 1; }, [](float, float y) { return y; }},
        {"az=90", [](float, float y) { return -y; }, [](float x, float) { return x; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        ModelBuilder caseBuilder;
        loadCase(&caseBuilder, tiltedFace + "<group>\n<ring whl=1 sectR=4/>\n<do=points2mesh all markedAs=plane " +
                                   c.frame + "/>\n</group>\n");
        EXPECT_EQ(log.text(), "");
        ASSERT_EQ(caseBuilder.vertices.size(), faceVerticesN + 5u);
        for (int pointN = 0; pointN < 5; pointN++) {
            SCOPED_TRACE("point " + std::to_string(pointN));
            float a = (-180 + 90 * pointN) * 3.1415927f / 180;
            float x = 0.5f * std::cos(a);
            float y = 0.5f * std::sin(a);
            const Vertex* pPoint = caseBuilder.vertices[faceVerticesN + pointN];
            float modelY = c.modelY(x, y);
            EXPECT_NEAR(pPoint->aPos[0], c.modelX(x, y), 1e-5f);
            EXPECT_NEAR(pPoint->aPos[1], modelY, 1e-5f);
            EXPECT_NEAR(pPoint->aPos[2], -tan30 * modelY, 1e-5f);
            EXPECT_NEAR(pPoint->aNormal[0], 0, 1e-5f);
            EXPECT_NEAR(pPoint->aNormal[1], 0.5f, 1e-5f);
            EXPECT_NEAR(pPoint->aNormal[2], cos30, 1e-5f);
        }
    }
}

// A point on the seam of a round face, where its last section meets its first (-X), is under the face as
// much as a point on +X is.
TEST_F(MeshProjection, pointOnTheSeamOfARoundFaceIsFound) {
    for (const char* x : {"-0.5", "0.5"}) {
        SCOPED_TRACE(std::string("x = ") + x);
        ModelBuilder caseBuilder;
        loadCase(&caseBuilder, std::string("<mt_type=phong uColor=#ffffff/>\n<a=front vs=cylinder whl=2,2,1 sectR=4 "
                                           "mark=dome/>\n<group>\n<short p0=") +
                                   x + ",0,0 p1=" + x + ",0.001,0/>\n<do=points2mesh all markedAs=dome/>\n</group>\n");
        EXPECT_EQ(log.text(), "");
    }
}

}  // namespace
