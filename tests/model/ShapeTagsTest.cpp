// The shape, clone, a2group and do tags on model files of a few lines: faces placed together, inner sides
// with their materials, texture rectangles from the current material's textures, copies of the last closed
// group, and the default action of "do".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/ModelBuilder.h"
#include "model/Material.h"
#include "render/Texture.h"
#include "tests/support/ModelFileTest.h"

namespace {

using ShapeTags = ModelFileTest;

// The number of groups open in the builder, the current one included.
int openGroupsN(const ModelBuilder& builder) {
    return static_cast<int>(builder.groupsStack.size()) + (builder.pCurGroup != nullptr ? 1 : 0);
}

void expectNormal(const Vertex* pVertex, float x, float y, float z) {
    EXPECT_NEAR(pVertex->aNormal[0], x, 1e-5f);
    EXPECT_NEAR(pVertex->aNormal[1], y, 1e-5f);
    EXPECT_NEAR(pVertex->aNormal[2], z, 1e-5f);
}

void expectTuv(const Vertex* pVertex, float u, float v) {
    EXPECT_NEAR(pVertex->aTuv[0], u, 1e-5f);
    EXPECT_NEAR(pVertex->aTuv[1], v, 1e-5f);
}

// The signed area of the triangle seen from +Z: positive when counter-clockwise.
float windingSeenFromPlusZ(const ModelBuilder& builder, int triangleN) {
    const int* idx = builder.triangles[triangleN]->idx;
    const float* a = builder.vertices[idx[0]]->aPos;
    const float* b = builder.vertices[idx[1]]->aPos;
    const float* c = builder.vertices[idx[2]]->aPos;
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

// A material for the segments ("short") the clone and do cases are made of.
const std::string flatWhite = "<mt_type=flat uColor=#ffffff/>\n";
const char* const darkAdjust = "<mt_type=phong uColor=#ffffff/>\n<mt_adjust_as=dark uColor=#202020/>\n";

// ---- the shape tag ----

TEST_F(ShapeTags, facesOfTheShapeArePlacedTogether) {
    load("<vs=box whl=2,1,4/>\n<a=front,back pxyz=0,0.5,0 axyz=0,90,0/>\n");
    ASSERT_EQ(builder.vertices.size(), 8u);
    EXPECT_EQ(builder.triangles.size(), 4u);
    // The front face (z = 2, normal +Z) turned 90 degrees about Y lies at x = 2, lifted by 0.5.
    for (int vN = 0; vN < 4; vN++) {
        SCOPED_TRACE(vN);
        EXPECT_NEAR(builder.vertices[vN]->aPos[0], 2, 1e-5f);
        EXPECT_GE(builder.vertices[vN]->aPos[1], 0 - 1e-5f);
        expectNormal(builder.vertices[vN], 1, 0, 0);
        expectNormal(builder.vertices[vN + 4], -1, 0, 0);
    }
    EXPECT_EQ(openGroupsN(builder), 1);
    EXPECT_EQ(builder.pCurGroup, pRootGroup);
    EXPECT_EQ(log.text(), "");
}

TEST_F(ShapeTags, tagAttributesOverrideTheCurrentShapeWithoutChangingIt) {
    load("<vs=box whl=2,1,4/>\n<a=front length=6/>\n");
    expectPosition(0, -1, 0.5f, 3);
    EXPECT_FLOAT_EQ(builder.pCurVShape->length, 4);
}

TEST_F(ShapeTags, withoutAShapeTheTagBuildsADefaultBoxOfItsOwnSizes) {
    load("<a=top whl=2,2,2 mark=lid/>\n");
    ASSERT_EQ(builder.vertices.size(), 4u);
    expectNormal(builder.vertices[0], 0, 1, 0);
    EXPECT_STREQ(builder.vertices[0]->marks, "<lid>");
    EXPECT_EQ(builder.pCurVShape, nullptr);
}

TEST_F(ShapeTags, shapeTypeThatBuildsNothingStillOpensAndClosesItsGroups) {
    load("<vs=sphere whl=1/>\n<a=front,back/>\n");
    EXPECT_TRUE(builder.vertices.empty());
    EXPECT_EQ(builder.pCurGroup, pRootGroup);
    EXPECT_NE(builder.pLastClosedGroup, nullptr);
    EXPECT_EQ(log.text(), skipped("processTag_a", "shape type sphere builds nothing", "<a=front,back/>"));
}

struct SideCase {
    const char* side;
    size_t verticesN;
    bool outerReversed;     // the first face built faces backwards
    bool innerCopy;         // a reversed copy follows it
    int outerMaterialN;     // material of the first face: 0 as current, 1 adjusted by "dark"
    int innerMaterialN;
};

TEST_F(ShapeTags, sidesReverseOrCopyTheFacesWithTheirMaterials) {
    const SideCase cases[] = {
        {"in", 4, true, false, 0, 0},        {",in", 8, false, true, 0, 0},
        {"in:dark", 4, true, false, 1, 1},   {",inner: dark", 8, false, true, 0, 1},
        {"dark", 4, false, false, 1, 1},     {"dark,in", 8, false, true, 1, 1},
        {",in,in", 12, false, true, 0, 0},
    };
    for (const SideCase& c : cases) {
        SCOPED_TRACE(c.side);
        ModelBuilder caseBuilder;
        caseBuilder.lockGroup();
        load(modelPath, std::string(darkAdjust) + "<a=front whl=2,2,0 side=\"" + c.side + "\"/>\n", 0, &caseBuilder);
        ASSERT_EQ(caseBuilder.vertices.size(), c.verticesN);
        EXPECT_EQ(caseBuilder.triangles.size(), c.verticesN / 2);
        EXPECT_EQ(windingSeenFromPlusZ(caseBuilder, 0) < 0, c.outerReversed);
        EXPECT_NEAR(caseBuilder.vertices[0]->aNormal[2], c.outerReversed ? -1 : 1, 1e-5f);
        EXPECT_EQ(caseBuilder.vertices[0]->materialN, c.outerMaterialN);
        EXPECT_EQ(caseBuilder.triangles[0]->materialN, c.outerMaterialN);
        if (c.innerCopy) {
            EXPECT_LT(windingSeenFromPlusZ(caseBuilder, 2), 0);
            EXPECT_NEAR(caseBuilder.vertices[4]->aNormal[2], -1, 1e-5f);
            EXPECT_EQ(caseBuilder.vertices[4]->materialN, c.innerMaterialN);
            EXPECT_EQ(caseBuilder.triangles[2]->materialN, c.innerMaterialN);
        }
        EXPECT_EQ(caseBuilder.usingMaterialN, 0);
        EXPECT_EQ(openGroupsN(caseBuilder), 1);
    }
    EXPECT_EQ(log.text(), "");
}

TEST_F(ShapeTags, sideCopiesCarryTheOuterGroupsMarksNotTheTagsOwn) {
    load("<group mark=car>\n<a=front whl=2,2,0 mark=panel side=\",in\"/>\n</group>\n");
    ASSERT_EQ(builder.vertices.size(), 8u);
    EXPECT_STREQ(builder.vertices[0]->marks, "<car><panel>");
    EXPECT_STREQ(builder.vertices[4]->marks, "<car>");
}

TEST_F(ShapeTags, sideAdjustmentNotFoundEndsTheTagWithBothGroupsClosed) {
    const std::string tag = "<a=front whl=2,2,0 pz=5 side=\",in:missing\"/>";
    load(std::string(darkAdjust) + tag + "\n<group>\n<a=front whl=1,1,0/>\n</group px=3>\n");
    EXPECT_EQ(log.text(), "ERROR in ModelLoader::processTag_a, missing not found, " + tag + "\n");
    ASSERT_EQ(builder.vertices.size(), 12u);
    expectPosition(0, -1, 1, 0);   // not placed
    expectPosition(8, 2.5f, 0.5f, 0);  // the later group still closes its own contents
    EXPECT_EQ(builder.pCurGroup, pRootGroup);
}

TEST_F(ShapeTags, withoutACurrentMaterialSideMaterialsAreSkipped) {
    load("<mt_adjust_as=dark uColor=#202020/>\n<a=front whl=2,2,0 side=\",in:dark\" xywh=0,0,10,10/>\n");
    ASSERT_EQ(builder.vertices.size(), 8u);
    EXPECT_EQ(builder.vertices[4]->materialN, -1);
    EXPECT_TRUE(builder.materialsList.empty());
    EXPECT_EQ(log.text(), "");
}

// ---- texture rectangles ----

// A loaded texture of 200 x 100 pixels (no GL object: only its size is read), removed again after the test.
class ShapeTagsTextures : public ModelFileTest {
protected:
    void SetUp() override {
        ModelFileTest::SetUp();
        textureN = static_cast<int>(textures.size());
        Texture* pTexture = new Texture();
        pTexture->size[0] = 200;
        pTexture->size[1] = 100;
        textures.push_back(pTexture);
    }
    void TearDown() override {
        delete textures.back();
        textures.pop_back();
        ModelFileTest::TearDown();
    }
    // Loads a material whose texture fields are then set, then the shape tag.
    void loadWithTextures(int uTex0, int uTex1mask, int uTex2nm, const std::string& shapeTag) {
        load("<mt_type=phong uColor=#ffffff/>\n");
        Material* pMt = builder.materialsList[builder.usingMaterialN];
        pMt->uTex0 = uTex0;
        pMt->uTex1mask = uTex1mask;
        pMt->uTex2nm = uTex2nm;
        load(shapeTag);
    }
    // Deletes the vertices and triangles built so far.
    void clearMesh() {
        for (Vertex* pVertex : builder.vertices)
            delete pVertex;
        for (Triangle* pTriangle : builder.triangles)
            delete pTriangle;
        builder.vertices.clear();
        builder.triangles.clear();
    }
    int textureN = 0;
};

struct RectCase {
    const char* attrs;
    float topLeft[2];      // aTuv of the front face's top-left corner
    float bottomRight[2];  // and of its bottom-right corner
};

TEST_F(ShapeTagsTextures, pixelRectanglesMeasureAgainstTheMaskOrTheColourTexture) {
    const RectCase cases[] = {
        {"xywh=50,0,100,50", {0.25f, 0}, {0.75f, 0.5f}},
        {"xywh=50,0,100,50 flip=h", {0.75f, 0}, {0.25f, 0.5f}},
        {"xywh_GL=0.5,0.5,0.25,0.5", {0.5f, 0.5f}, {0.75f, 1}},
        {"xywh_GL=0,0,1,1 flip=180", {1, 1}, {0, 0}},
        {"xywh_GL=0,0,1,1 flip=180180", {1, 1}, {0, 0}},  // a flip code longer than its 3 characters is cut
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.attrs);
        clearMesh();
        loadWithTextures(textureN, -1, -1, std::string("<a=front whl=2,2,0 ") + c.attrs + "/>\n");
        ASSERT_EQ(builder.vertices.size(), 4u);
        expectTuv(builder.vertices[0], c.topLeft[0], c.topLeft[1]);
        expectTuv(builder.vertices[3], c.bottomRight[0], c.bottomRight[1]);
    }
}

TEST_F(ShapeTagsTextures, maskTextureWinsOverTheColourTextureAndTheNormalMapHasItsOwn) {
    // The colour texture is missing (index past the list): only the mask's size counts.
    loadWithTextures(textureN + 5, textureN, textureN, "<a=front whl=2,2,0 xywh=0,0,100,100 xywh2nm=0,0,200,50/>\n");
    ASSERT_EQ(builder.vertices.size(), 4u);
    expectTuv(builder.vertices[3], 0.5f, 1);
    EXPECT_NEAR(builder.vertices[3]->aTuv2[0], 1, 1e-5f);
    EXPECT_NEAR(builder.vertices[3]->aTuv2[1], 0.5f, 1e-5f);
}

TEST_F(ShapeTagsTextures, textureNotLoadedLeavesTheRectangleWhole) {
    loadWithTextures(textureN + 5, -1, -1, "<a=front whl=2,2,0 xywh=50,0,100,50/>\n");
    ASSERT_EQ(builder.vertices.size(), 4u);
    expectTuv(builder.vertices[0], 0, 0);
    expectTuv(builder.vertices[3], 1, 1);
}

TEST_F(ShapeTagsTextures, a2groupLaysTheRectangleOverTheSelectionOnly) {
    loadWithTextures(textureN, -1, -1,
                     "<a=front whl=2,2,0 pz=-5/>\n<a=front whl=4,2,0 mark=sign/>\n"
                     "<a2group=front markedAs=sign xywh=0,0,200,50/>\n");
    ASSERT_EQ(builder.vertices.size(), 8u);
    expectTuv(builder.vertices[0], 0, 0);  // not selected: no rectangle
    expectTuv(builder.vertices[3], 0, 0);
    expectTuv(builder.vertices[4], 0, 0);
    expectTuv(builder.vertices[7], 1, 0.5f);
    expectPosition(7, 2, -1, 0);  // nothing moved
}

// ---- clones ----

TEST_F(ShapeTags, cloneWithNothingClosedCopiesTheWholeModel) {
    load(flatWhite + "<short p0=0,0,0 p1=1,0,0/>\n<short p1=1,1,0/>\n<clone pz=2 mark=copy/>\n");
    ASSERT_EQ(builder.vertices.size(), 8u);
    expectPosition(4, 0, 0, 2);
    expectPosition(7, 1, 1, 2);
    EXPECT_STREQ(builder.vertices[5]->marks, "<copy>");
    EXPECT_EQ(builder.pCurGroup, pRootGroup);
    EXPECT_EQ(log.text(), "");
}

TEST_F(ShapeTags, cloneCopiesTheLastClosedGroupAndItsClosingTagPlacesEverythingInIt) {
    load("<a=front whl=2,2,0/>\n<clone px=10>\n<a=front whl=2,2,0 py=5/>\n</clone pz=1>\n");
    ASSERT_EQ(builder.vertices.size(), 12u);
    EXPECT_EQ(builder.triangles.size(), 6u);
    expectPosition(0, -1, 1, 0);   // the original stays
    expectPosition(4, 9, 1, 1);    // the copy: moved by the clone tag, then by its closing tag
    expectPosition(8, -1, 6, 1);   // built inside the clone: moved by the closing tag only
    EXPECT_EQ(builder.triangles[2]->idx[0], builder.triangles[0]->idx[0] + 4);
    EXPECT_EQ(builder.pCurGroup, pRootGroup);
}

TEST_F(ShapeTags, closingCloneWithoutCloneIsSkipped) {
    load("</clone px=1>\n");
    EXPECT_EQ(log.text(), skipped("processTag_clone", "no clone open in this file", "</clone px=1>"));
    EXPECT_EQ(builder.pCurGroup, pRootGroup);
}

TEST_F(ShapeTags, copiesThatWouldPassAMillionVerticesAreRefused) {
    // Filled with empty entries before the group (a ranged selection never looks at them) and one vertex.
    builder.vertices.resize(ModelBuilder::maxVerticesN - 4, nullptr);
    builder.vertices.push_back(new Vertex());
    load(flatWhite + "<group>\n<short p0=0,0,0 p1=1,0,0/>\n</group>\n<clone px=1/>\n");
    EXPECT_EQ(log.text(), "ERROR in appendCopies: no room for 2 more vertices (1000000 at most in a model)\n");
    EXPECT_EQ(builder.vertices.size(), static_cast<size_t>(ModelBuilder::maxVerticesN - 1));
    EXPECT_EQ(builder.pCurGroup, pRootGroup);
}

// ---- do ----

TEST_F(ShapeTags, doPlacesTheSelection) {
    load(flatWhite + "<short p0=0,0,0 p1=1,0,0 />\n<group mark=m>\n<short p0=0,0,0 p1=0,1,0/>\n</group>\n"
         "<do=anything markedAs=m pz=3 align=top/>\n");
    expectPosition(0, 0, 0, 0);
    expectPosition(1, 1, 0, 0);
    expectPosition(2, 0, -1, 3);  // moved, then its top brought onto y = 0
    expectPosition(3, 0, 0, 3);
}

TEST_F(ShapeTags, gradedDoAppliesOnlyTheGradedPlacement) {
    load(flatWhite + "<short p0=0,0,0 p1=2,0,0/>\n<short p0=1,0,0 p1=1,0,0/>\n"
         "<do applyTo=\"left\" py=4 align=top headZto=1,0,0/>\n");
    expectPosition(0, 0, 4, 0);  // at the left edge: the full move, no headZto or align after it
    expectPosition(1, 2, 0, 0);
    expectPosition(2, 1, 2, 0);
}

}  // namespace
