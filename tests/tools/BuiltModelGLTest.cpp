// Gathering a loaded model for export, on the shared GL context: small fixtures loaded through loadModel
// give exact counts, colours, placements and images read back from the draw jobs and textures.
#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/SceneSubj.h"
#include "model/ModelLoader.h"
#include "render/DrawJob.h"
#include "render/Texture.h"
#include "tests/support/LoadListsGLTest.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempAppRoot.h"
#include "tools/BuiltModel.h"

namespace {

// Checks what gatherBuiltModel makes of small models: nodes, meshes, primitives, materials, images
// and notes. Most tests hand a few tags to loadAndGather, which writes the file, loads it into the
// fixture's lists and gathers the result, to be compared with values worked out by hand. Included
// models and pictures must be written before that call. The textures are not part of those lists,
// so the fixture clears them around each test.
const char* const modelPath = "/dt/models/x/a.txt";
const char* const oneBox =
    "<mt_type=phong uColor=#ff8000/>\n<vs=box whl=2,1,4/>\n<a=front,back,left,right,top,bottom/>\n";
// A 2 x 2 image: red, green / blue, and a see-through white.
const unsigned char picture[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 0};

// The test framework makes a new fixture for each test, so the lists, the temporary folder and the
// captured log start empty every time.
class BuiltModelGL : public LoadListsGLTest {
protected:
    void SetUp() override {
        LoadListsGLTest::SetUp();
        // A skip in the base SetUp only returns from that function, so this one must check for
        // itself before it makes GL calls.
        if (!hasContext())
            return;
        Texture::cleanUp();
    }
    void TearDown() override {
        // TearDown also runs for a skipped test, hence the same check.
        if (hasContext())
            Texture::cleanUp();
    }

    // Loads the model file (written first) and gathers it; the gathering must succeed.
    BuiltModel loadAndGather(const std::string& text) {
        root.writeFile(modelPath, text);
        // rootN is the number of the model's root subject in subjs, from which the gathering
        // starts.
        int rootN = ModelLoader::loadModel(&subjs, &jobs, &buffers, modelPath, "", nullptr, nullptr);
        BuiltModel model;
        // The ASSERT macros need a function that returns nothing, so a failure is only recorded
        // here and the model is still returned.
        EXPECT_EQ(gatherBuiltModel(&model, subjs, jobs, rootN), 1);
        return model;
    }
    void writePicture(const std::string& dataPath) {
        // The empty file is written for its side effects: its folders are created and its full
        // path is returned, which the PNG writer then overwrites.
        std::string fullPath = root.writeFile(dataPath, "");
        // 2 x 2 pixels of 4 channels, with 8 bytes from one row to the next. A failed assertion
        // leaves this helper only, not the test that called it.
        ASSERT_NE(stbi_write_png(fullPath.c_str(), 2, 2, 4, picture, 8), 0);
    }

    TempAppRoot root;
    LogCapture log;
};

// Reads three floats from v, so it serves a normal as well as the first three of a tangent's four
// values.
float lengthOf(const float* v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

TEST_F(BuiltModelGL, oneBoxGivesItsCountsColourAndBounds) {
    BuiltModel model = loadAndGather(oneBox);
    ASSERT_EQ(model.nodes.size(), 1u);
    ASSERT_EQ(model.meshes.size(), 1u);
    ASSERT_EQ(model.primitivesN(), 1);
    // Each of the six faces has four corners of its own, 6 * 4 = 24, and two triangles, 6 * 2 =
    // 12.
    EXPECT_EQ(model.verticesN(), 24);
    EXPECT_EQ(model.facesN(), 12);
    EXPECT_EQ(model.nodes[0].parentN, -1);
    EXPECT_EQ(model.nodes[0].meshN, 0);
    const BuiltPrimitive& box = model.meshes[0].primitives[0];
    // The box is centred on the origin, so each bound is half a size: 2, 1 and 4 give 1, 0.5 and 2
    // to either side.
    const float boxMin[3] = {-1, -0.5f, -2};
    const float boxMax[3] = {1, 0.5f, 2};
    for (int i = 0; i < 3; i++) {
        EXPECT_FLOAT_EQ(box.positionMin[i], boxMin[i]);
        EXPECT_FLOAT_EQ(box.positionMax[i], boxMax[i]);
    }
    ASSERT_EQ(box.normals.size(), box.positions.size());
    for (size_t at = 0; at < box.normals.size(); at += 3)
        EXPECT_NEAR(lengthOf(&box.normals[at]), 1.0f, 1e-6f);
    EXPECT_TRUE(box.tangents.empty());  // no normal map
    EXPECT_EQ(box.shortIndices, 1);
    for (uint32_t index : box.indices)
        EXPECT_LT(index, 24u);
    ASSERT_EQ(model.materials.size(), 1u);
    // The bytes of #ff8000 divided by 255: ff gives 1, 80 is 128 and gives about 0.502, 00 gives
    // 0. Without alpha digits the alpha is 1.
    const float orange[4] = {1, 128 / 255.0f, 0, 1};
    for (int i = 0; i < 4; i++)
        EXPECT_FLOAT_EQ(model.materials[0].baseColor[i], orange[i]);
    EXPECT_EQ(model.materials[0].blended, 0);
    EXPECT_EQ(model.materials[0].imageN, -1);
    EXPECT_TRUE(model.images.empty());
    EXPECT_TRUE(model.notes.empty());
    // Nothing logged means that the load and the gathering ran without a message.
    EXPECT_EQ(log.text(), "");
}

TEST_F(BuiltModelGL, elementsStayChildNodesWithTheirPlacement) {
    root.writeFile("/dt/models/x/w.txt", "<mt_type=phong uColor=#202020/>\n<vs=box whl=1,1,1/>\n<a=front/>\n");
    BuiltModel model = loadAndGather(std::string(oneBox) +
                                     "<element name=door px=2 ay=90>\n"
                                     "  <a=top/>\n"
                                     "</element>\n"
                                     "<element=\"w.txt\" class=CarWheel name=wheel attachTo=door pz=3/>\n"
                                     "<element=\"w.txt\" name=big scale=2/>\n");
    // The root, the door and the two copies of w.txt. The size is asserted because the loop below
    // indexes all four.
    ASSERT_EQ(model.nodes.size(), 4u);
    struct Expected {
        const char* name;
        int parentN;
        float translation[3];
    };
    // Translations are relative to the parent. The wheel's tag stands outside the door's element,
    // yet attachTo makes node 1 its parent.
    const Expected expected[] = {
        {"subject0", -1, {0, 0, 0}}, {"door", 0, {2, 0, 0}}, {"wheel", 1, {0, 0, 3}}, {"big", 0, {0, 0, 0}}};
    for (int nodeN = 0; nodeN < 4; nodeN++) {
        SCOPED_TRACE(expected[nodeN].name);
        const BuiltNode& node = model.nodes[nodeN];
        EXPECT_EQ(node.name, expected[nodeN].name);
        EXPECT_EQ(node.parentN, expected[nodeN].parentN);
        for (int i = 0; i < 3; i++)
            EXPECT_FLOAT_EQ(node.translation[i], expected[nodeN].translation[i]);
        EXPECT_GE(node.meshN, 0);
    }
    // the door turned 90 degrees about Y; the wheel's place 3 along its parent's Z lands 3 along world X
    const float halfTurnSine = std::sqrt(0.5f);
    // The rotation is a quaternion in the order x, y, z, w. For 90 degrees about Y, y is the sine
    // and w the cosine of 45 degrees, both about 0.7071.
    EXPECT_NEAR(model.nodes[1].rotation[1], halfTurnSine, 1e-6f);
    EXPECT_NEAR(model.nodes[1].rotation[3], halfTurnSine, 1e-6f);
    // Elements 12 to 14 of the matrix hold the translation. The door stands at x = 2 and its turn
    // carries the wheel's z = 3 onto x, so x is 2 + 3 = 5 and z is 0.
    EXPECT_NEAR(model.nodes[2].worldMatrix[12], 5, 1e-5f);
    EXPECT_NEAR(model.nodes[2].worldMatrix[14], 0, 1e-5f);
    // a subject's scale stays in its own mesh: the copy scaled 2 spans twice the wheel's front face
    const BuiltPrimitive& wheelFace = model.meshes[model.nodes[2].meshN].primitives[0];
    const BuiltPrimitive& bigFace = model.meshes[model.nodes[3].meshN].primitives[0];
    EXPECT_FLOAT_EQ(bigFace.positionMax[0], 2 * wheelFace.positionMax[0]);
    EXPECT_FLOAT_EQ(bigFace.positionMin[1], 2 * wheelFace.positionMin[1]);
    EXPECT_NE(model.nodes[2].meshN, model.nodes[3].meshN);  // the same jobs, but not the same size
    EXPECT_EQ(model.materials.size(), 2u);  // the sub-model's jobs share one material
}

TEST_F(BuiltModelGL, linesAreGatheredAsTheJobsDrawThem) {
    BuiltModel model = loadAndGather(std::string(oneBox) +
                                     "<mt_type=wire uColor=#00ff00/>\n<short p0=0,0,0 p1=1,0,0/>\n"
                                     "<line>\n  <p pxyz=0,0,0/>\n  <p dx=2/>\n  <p dy=2/>\n</line>\n");
    ASSERT_EQ(model.meshes.size(), 1u);
    const std::vector<BuiltPrimitive>& primitives = model.meshes[0].primitives;
    ASSERT_EQ(primitives.size(), 3u);
    struct Expected {
        const char* name;
        int mode;
        std::vector<uint32_t> indices;
        int64_t linesN;
    };
    // A list of separate lines uses two indices a line, so 2 give 1; a strip joins each point to
    // the one before, so 3 give 2. The box's indices stay empty here because the loop leaves
    // triangles before comparing them.
    const Expected expected[] = {{"the box", builtTriangles, {}, 0},
                                 {"the segment", builtLines, {0, 1}, 1},
                                 {"the line", builtLineStrip, {0, 1, 2}, 2}};
    for (int primitiveN = 0; primitiveN < 3; primitiveN++) {
        SCOPED_TRACE(expected[primitiveN].name);
        const BuiltPrimitive& primitive = primitives[primitiveN];
        EXPECT_EQ(primitive.mode, expected[primitiveN].mode);
        EXPECT_EQ(linesOf(primitive), expected[primitiveN].linesN);
        // Asserted, since the next line uses the number as an index and -1 would read outside the
        // materials.
        ASSERT_GE(primitive.materialN, 0);
        EXPECT_EQ(model.materials[primitive.materialN].unlit, primitive.mode == builtTriangles ? 0 : 1);
        if (primitive.mode == builtTriangles)
            continue;
        EXPECT_EQ(primitive.indices, expected[primitiveN].indices);
        // Three floats of position for each index: the points of a line are not shared between
        // indices.
        EXPECT_EQ(primitive.positions.size(), primitive.indices.size() * 3);
        EXPECT_TRUE(primitive.normals.empty());  // a wire's normals are its directions, no surface's
        EXPECT_FLOAT_EQ(model.materials[primitive.materialN].baseColor[1], 1);
    }
    // dx and dy step from the point before: (0,0), then (2,0), then (2,2), so both maxima are 2.
    EXPECT_FLOAT_EQ(primitives[2].positionMax[0], 2);
    EXPECT_FLOAT_EQ(primitives[2].positionMax[1], 2);
    BuiltCounts counts = model.meshCounts();
    EXPECT_EQ(counts.facesN, 12);
    // One line from the segment and two from the strip.
    EXPECT_EQ(counts.linesN, 3);
    EXPECT_EQ(counts.verticesN, 24 + 2 + 3);
    EXPECT_EQ(model.pointJobsN, 0);
    EXPECT_TRUE(model.notes.empty());
}

TEST_F(BuiltModelGL, subjectsSharingTheirJobsShareOneMesh) {
    root.writeFile("/dt/models/x/w.txt", "<mt_type=phong uColor=#202020/>\n<vs=box whl=1,1,1/>\n<a=front,back/>\n");
    BuiltModel model = loadAndGather(
        "<element=\"w.txt\" name=wheelFL px=8 pz=19/>\n<element=\"w.txt\" name=wheelFR px=-8 pz=19 ay=180/>\n"
        "<element=\"w.txt\" name=wheelRL px=8 pz=-18/>\n<element=\"w.txt\" name=wheelRR px=-8 pz=-18 ay=180/>\n");
    // The root and its four wheels.
    ASSERT_EQ(model.nodes.size(), 5u);
    EXPECT_EQ(model.nodes[0].meshN, -1);  // the root draws nothing of its own
    for (int nodeN = 1; nodeN < 5; nodeN++)
        EXPECT_EQ(model.nodes[nodeN].meshN, 0) << model.nodes[nodeN].name;
    ASSERT_EQ(model.meshes.size(), 1u);
    // The shared mesh counts once here: two faces of 4 vertices and 2 triangles make 8 and 4.
    // placedCounts below counts it for each node that draws it, so the four wheels give 32 and 16.
    EXPECT_EQ(model.meshCounts().verticesN, 8);
    EXPECT_EQ(model.meshCounts().facesN, 4);
    EXPECT_EQ(model.placedCounts().verticesN, 4 * 8);
    EXPECT_EQ(model.placedCounts().facesN, 4 * 4);
    EXPECT_EQ(model.placedCounts().primitivesN, 4);
    EXPECT_EQ(model.materials.size(), 1u);
}

TEST_F(BuiltModelGL, materialsFollowTheirLook) {
    struct Case {
        const char* name;
        const char* material;
        float baseColor[4];
        int blended;
        int metallic;
    };
    // The colours are the bytes over 255: 33 is 51 and gives 0.2, 66 gives 0.4, 99 gives 0.6. An
    // alpha of 80 is 128 / 255, about 0.502.
    const Case cases[] = {
        {"an opaque colour", "<mt_type=phong uColor=#336699/>", {0.2f, 0.4f, 0.6f, 1}, 0, 0},
        {"blended, its alpha kept", "<mt_type=phong uColor=#ffffff80 uAlphaBlending/>", {1, 1, 1, 128 / 255.0f}, 1, 0},
        {"an alpha factor blends too", "<mt_type=phong uColor=#ffffff uAlphaFactor=0.5/>", {1, 1, 1, 0.5f}, 1, 0},
        {"chrome: its texture is what it reflects, no colour",
         "<mt_type=mirror uTex0_src=\"pic.png\"/>",
         {1, 1, 1, 1},
         0,
         1},
    };
    writePicture("/dt/models/x/pic.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Frees the subjects and jobs of the case before, so that each load starts from empty
        // lists and exactly one material is expected.
        release();
        BuiltModel model = loadAndGather(std::string(c.material) + "\n<vs=box whl=1,1,1/>\n<a=front/>\n");
        ASSERT_EQ(model.materials.size(), 1u);
        const BuiltMaterial& material = model.materials[0];
        for (int i = 0; i < 4; i++)
            EXPECT_NEAR(material.baseColor[i], c.baseColor[i], 1e-6f);
        EXPECT_EQ(material.blended, c.blended);
        EXPECT_EQ(material.metallic, c.metallic);
        EXPECT_EQ(material.imageN, -1);
        EXPECT_TRUE(model.images.empty());
    }
}

TEST_F(BuiltModelGL, aColourTextureIsReadBackWithAPlainName) {
    writePicture("/dt/models/tex/pic.png");
    // The path is taken from the model's folder, so ../tex leads from /dt/models/x to
    // /dt/models/tex. The image keeps only the last part as its name.
    BuiltModel model =
        loadAndGather("<mt_type=phong uTex0_src=\"../tex/pic.png\"/>\n<vs=box whl=1,1,1/>\n<a=front/>\n");
    ASSERT_EQ(model.images.size(), 1u);
    const BuiltImage& image = model.images[0];
    EXPECT_EQ(image.fileName, "pic.png");
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 2);
    // An exact match of all 16 bytes also shows that the rows are not flipped and that the
    // see-through white keeps its colour.
    EXPECT_EQ(image.rgba, std::vector<unsigned char>(picture, picture + 16));  // top row first
    ASSERT_EQ(model.materials.size(), 1u);
    EXPECT_EQ(model.materials[0].imageN, 0);
    EXPECT_EQ(model.materials[0].cutOut, 1);  // its see-through pixel is cut out, unblended
    for (int i = 0; i < 4; i++)
        EXPECT_FLOAT_EQ(model.materials[0].baseColor[i], 1);  // the texture gives the colour
    EXPECT_FALSE(model.meshes[0].primitives[0].texCoords.empty());
}

TEST_F(BuiltModelGL, aMissingTextureIsNotedAndLeftOut) {
    BuiltModel model = loadAndGather("<mt_type=phong uTex0_src=\"none.png\"/>\n<vs=box whl=1,1,1/>\n<a=front/>\n");
    EXPECT_TRUE(model.images.empty());
    ASSERT_EQ(model.materials.size(), 1u);
    EXPECT_EQ(model.materials[0].imageN, -1);
    ASSERT_EQ(model.notes.size(), 1u);
    // The note names the full path, which begins with this test's temporary folder, so the
    // expected text is built from rootPath.
    EXPECT_EQ(model.notes[0], "texture " + root.rootPath + "/dt/models/x/none.png is missing: exported without it");
    // The face is still gathered, as two triangles.
    EXPECT_EQ(model.facesN(), 2);
}

TEST_F(BuiltModelGL, tangentsComeOnlyWithANormalMap) {
    writePicture("/dt/models/x/nm.png");
    BuiltModel model =
        loadAndGather("<mt_type=phong uColor=#808080 uTex2nm_src=\"nm.png\"/>\n<vs=box whl=1,1,1/>\n<a=front/>\n");
    ASSERT_EQ(model.primitivesN(), 1);
    const BuiltPrimitive& face = model.meshes[0].primitives[0];
    // A tangent has four floats where a position has three: the face's 4 vertices give 12 position
    // floats and 16 tangent floats.
    ASSERT_EQ(face.tangents.size(), face.positions.size() / 3 * 4);
    for (size_t at = 0; at < face.tangents.size(); at += 4) {
        EXPECT_NEAR(lengthOf(&face.tangents[at]), 1.0f, 1e-5f);
        // The fourth value is a sign, 1 or -1, and is no part of the length checked above.
        EXPECT_EQ(std::fabs(face.tangents[at + 3]), 1.0f);
    }
    EXPECT_TRUE(model.images.empty());  // a normal map is no colour image
}

TEST_F(BuiltModelGL, aRootThatIsNoSubjectGathersNothing) {
    BuiltModel model;
    // Nothing was loaded, so subjs is empty: 0 lies just past its end and -1 below its start. Both
    // are refused and the model stays empty.
    EXPECT_EQ(gatherBuiltModel(&model, subjs, jobs, 0), -1);
    EXPECT_EQ(gatherBuiltModel(&model, subjs, jobs, -1), -1);
    EXPECT_TRUE(model.nodes.empty());
}

}  // namespace
