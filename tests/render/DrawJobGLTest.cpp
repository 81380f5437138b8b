// Draw jobs drawn into an offscreen target and read back: the material decides the colour, the
// blending and the depth state; bad numbers skip the draw instead of indexing outside a list.
#include <gtest/gtest.h>

#include "data/TextUtils.h"
#include "render/DrawJob.h"
#include "render/Shader.h"
#include "render/Texture.h"
#include "render/UISubj.h"
#include "tests/support/ShippedShadersGLTest.h"
#include "tests/support/LogCapture.h"

namespace {

// Clip coordinate 0 falls on 8, the border between two pixels, so the pixel at index 8 is the
// first one right of and above the centre.
const int targetSize = 16;
const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A quad over the whole clip space: position and texture coordinates, 20 bytes a vertex.
const float quadVertices[] = {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, 1, 1, 0, 1, 1, -1, 1, 0, 0, 1};
const unsigned short quadIndices[] = {0, 1, 2, 0, 2, 3};

// Each test gets its own 16 x 16 target, cleared to opaque blue, so a draw that is skipped shows
// as {0, 0, 255, 255}. The framebuffer has no depth attachment: the depth test cannot reject a
// pixel here, and the tests check the depth state a draw leaves rather than depth values.
class DrawJobGL : public ShippedShadersGLTest {
protected:
    // The textures made through Texture::generateTexture are not deleted after each test;
    // Texture::cleanUp runs once, after the last one.
    static void TearDownTestSuite() {
        if (!hasContext())
            return;
        ShippedShadersGLTest::TearDownTestSuite();
        Texture::cleanUp();
    }
    void SetUp() override {
        GLTest::SetUp();
        // A return inside the base SetUp does not leave this one, so the context is checked again
        // before the first GL call.
        if (!hasContext())
            return;
        glGenTextures(1, &colorTexture);
        glBindTexture(GL_TEXTURE_2D, colorTexture);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, targetSize, targetSize);
        glGenFramebuffers(1, &frameBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture, 0);
        glViewport(0, 0, targetSize, targetSize);
        // With culling off, the winding of the quads cannot decide whether they appear.
        glDisable(GL_CULL_FACE);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // The draws leave blending and the depth mask as their material needed them. Both are put
    // back, since glClear also obeys the depth mask and a later test would inherit it.
    void TearDown() override {
        if (!hasContext())
            return;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &frameBuffer);
        glDeleteTextures(1, &colorTexture);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }

    // A quad job with the material's shader picked; indexed or drawn as an array of 6 vertices.
    DrawJob* makeQuadJob(const Material& mt, bool indexed) {
        DrawJob* pJob = new DrawJob(nullptr);
        pJob->mt = mt;
        // The shader is picked on the job's own copy of the material, and before buildVAOforShader
        // below, which takes the picked number.
        Shader::pickShaderNumber(&pJob->mt);
        unsigned int vertexBuffer = 0;
        glGenBuffers(1, &vertexBuffer);
        glBuffers.push_back(vertexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        if (indexed) {
            glBufferData(GL_ARRAY_BUFFER, sizeof(quadVertices), quadVertices, GL_STATIC_DRAW);
            unsigned int indexBuffer = 0;
            glGenBuffers(1, &indexBuffer);
            glBuffers.push_back(indexBuffer);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(quadIndices), quadIndices, GL_STATIC_DRAW);
            // Set in this branch only: the array job keeps the constructor's value, which makes it
            // draw without indices.
            pJob->glEBOid = indexBuffer;
        } else {
            // Copies the vertex behind each index, 5 floats at a time: i = 4 has index 2, so
            // floats 10 to 14 of quadVertices land in 20 to 24 of unrolled.
            float unrolled[6 * 5];
            for (int i = 0; i < 6; i++)
                for (int k = 0; k < 5; k++)
                    unrolled[i * 5 + k] = quadVertices[quadIndices[i] * 5 + k];
            glBufferData(GL_ARRAY_BUFFER, sizeof(unrolled), unrolled, GL_STATIC_DRAW);
        }
        // Counts indices for the indexed job and vertices for the array job; both are 6.
        pJob->pointsN = 6;
        // Buffer, byte offset and stride: a vertex is 5 floats, 20 bytes, and the texture
        // coordinates follow the 3 position floats, at byte 12.
        pJob->aPos = {static_cast<int>(vertexBuffer), 0, 20};
        pJob->aTuv = {static_cast<int>(vertexBuffer), 12, 20};
        pJob->buildVAOforShader(pJob->mt.shaderN);
        return pJob;
    }

    // Draws the job with its own material, as a subject would, with identity matrices.
    int draw(DrawJob* pJob) {
        // Returns what drawForSubject does: 1 when the job is drawn, 0 when it is skipped. The
        // job's material is read at each call, so a test may change it after makeQuadJob.
        SubjectDrawState state;
        state.mMVP = identity;
        state.mMM = identity;
        state.mMVP4dm = identity;
        return pJob->drawForSubject(state, &pJob->mt);
    }

    // The colour in the middle of the target.
    std::vector<int> centrePixel() {
        unsigned char rgba[4] = {};
        // This pixel's centre lies on the diagonal the two triangles share. GL's fill rule gives
        // it to just one of them, so a blended quad colours it once.
        glReadPixels(targetSize / 2, targetSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    unsigned int colorTexture = 0;
    unsigned int frameBuffer = 0;
};

Material flatColor(float r, float g, float b, float a) {
    Material mt;
    copyText(mt.shaderType, sizeof(mt.shaderType), "flat");
    float rgba[4] = {r, g, b, a};
    for (int i = 0; i < 4; i++)
        mt.uColor.rgba[i] = rgba[i];
    // The packed colour is the same whatever the arguments are; the pixels the tests expect follow
    // the four floats.
    mt.uColor.rgbaPacked = 0xFFFFFFFF;
    return mt;
}

void expectNear(const std::vector<int>& actual, const std::vector<int>& expected) {
    for (int i = 0; i < 4; i++)
        EXPECT_NEAR(actual[i], expected[i], 2) << "channel " << i;
}

}  // namespace

TEST_F(DrawJobGL, opaqueColourIsDrawnIndexedAndAsArray) {
    for (bool indexed : {true, false}) {
        SCOPED_TRACE(indexed ? "indexed" : "array");
        // Without this clear the second pass could succeed on the pixels of the first.
        glClear(GL_COLOR_BUFFER_BIT);
        DrawJob* pJob = makeQuadJob(flatColor(1, 0.5f, 0, 1), indexed);
        ASSERT_GE(pJob->mt.shaderN, 0);
        EXPECT_EQ(draw(pJob), 1);
        expectNear(centrePixel(), {255, 128, 0, 255});
        // Starts as the opposite of what is expected, so a query that writes nothing fails the
        // check.
        GLboolean depthWrites = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        EXPECT_TRUE(depthWrites);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        GLint depthFunc = 0;
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
        EXPECT_EQ(depthFunc, GL_LEQUAL);
    }
}

TEST_F(DrawJobGL, alphaFactorBlendsOverWhatIsThereWithoutWritingDepth) {
    Material half = flatColor(1, 0, 0, 1);
    half.uAlphaFactor = 0.5f;  // blending stays off in the material: the factor alone blends
    DrawJob* pJob = makeQuadJob(half, true);
    EXPECT_EQ(draw(pJob), 1);
    std::vector<int> pixel = centrePixel();
    // Half of red over the blue clear colour: 255 * 0.5 is about 128 in both channels. Unblended
    // it would be 255 and 0, and blended twice about 191 and 64.
    EXPECT_NEAR(pixel[0], 128, 3);
    EXPECT_NEAR(pixel[2], 128, 3);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLboolean depthWrites = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_FALSE(depthWrites) << "a blended draw never writes depth, whatever zBufferUpdate says";
}

// The material is opaque, so here it is zBufferUpdate, not blending, that turns depth writes off.
TEST_F(DrawJobGL, depthSwitchesOfTheMaterialAreFollowed) {
    Material overlay = flatColor(0, 1, 0, 1);
    overlay.zBuffer = 0;
    overlay.zBufferUpdate = 0;
    DrawJob* pJob = makeQuadJob(overlay, true);
    EXPECT_EQ(draw(pJob), 1);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLboolean depthWrites = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_FALSE(depthWrites);
    expectNear(centrePixel(), {0, 255, 0, 255});
}

TEST_F(DrawJobGL, textureIsSampledThroughTheFirstUnit) {
    // Four equal texels, so neither filtering nor the wrap mode can change the sampled colour.
    const unsigned char green[4 * 4] = {0, 200, 0, 255, 0, 200, 0, 255, 0, 200, 0, 255, 0, 200, 0, 255};
    Material textured;
    copyText(textured.shaderType, sizeof(textured.shaderType), "flat");
    textured.uTex0 = Texture::generateTexture("green2x2", 2, 2, green, GL_REPEAT, GL_REPEAT);
    DrawJob* pJob = makeQuadJob(textured, true);
    ASSERT_GE(pJob->mt.shaderN, 0);
    // GL silently ignores a uniform set at location -1, so this confirms that the picked program
    // really has the sampler.
    EXPECT_GE(shaders[pJob->mt.shaderN]->l_uTex0, 0);
    EXPECT_EQ(draw(pJob), 1);
    expectNear(centrePixel(), {0, 200, 0, 255});
}

TEST_F(DrawJobGL, badNumbersSkipTheDrawOrBindNoTexture) {
    Material unknownShader = flatColor(1, 0, 0, 1);
    DrawJob* pJob = makeQuadJob(unknownShader, true);
    // The bad number is set after makeQuadJob, which needs a valid one to build the vertex array.
    // Past the end and below zero are both tried, and buildVAOforShader gets size(), the first
    // number outside the list.
    pJob->mt.shaderN = static_cast<int>(shaders.size()) + 5;
    EXPECT_EQ(draw(pJob), 0);
    pJob->mt.shaderN = -1;
    EXPECT_EQ(draw(pJob), 0);
    EXPECT_EQ(pJob->buildVAOforShader(static_cast<int>(shaders.size())), 0);
    expectNear(centrePixel(), {0, 0, 255, 255});

    Material missingTexture;
    copyText(missingTexture.shaderType, sizeof(missingTexture.shaderType), "flat");
    missingTexture.uTex0 = 0;
    DrawJob* pTextured = makeQuadJob(missingTexture, true);
    // Changed only after the shader was picked, so the draw meets a texture number that played no
    // part in that choice. It still draws and must raise no GL error.
    pTextured->mt.uTex0 = 4242;
    EXPECT_EQ(draw(pTextured), 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DrawJobGL, linesThinnerThanHalfAPixelAreNotDrawn) {
    Material line = flatColor(1, 1, 1, 1);
    line.primitiveType = GL_LINES;
    DrawJob* pJob = makeQuadJob(line, false);
    SubjectDrawState farAway;
    farAway.mMVP = identity;
    // Widths scale with pixelsPerUnit: the default line is 0.4 pixels wide here, under the
    // half-pixel limit, and 3 pixels wide in the second draw.
    farAway.pixelsPerUnit = 0.4f;
    EXPECT_EQ(pJob->drawForSubject(farAway, &pJob->mt), 0);
    farAway.pixelsPerUnit = 3;
    EXPECT_EQ(pJob->drawForSubject(farAway, &pJob->mt), 1);
    float width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 3.0f);
}

// GL ES leaves a point's size undefined unless the vertex stage sets it: a point is as wide as a line
// of its material would be.
TEST_F(DrawJobGL, pointIsAsWideAsTheMaterialsLine) {
    Material point = flatColor(1, 1, 1, 1);
    point.primitiveType = GL_POINTS;
    point.lineWidth = 2;
    DrawJob* pJob = makeQuadJob(point, false);
    // One vertex in the quad's layout, 20 bytes, written over the first of the six; pointsN = 1
    // then keeps the other five from being drawn.
    const float centre[] = {0, 0, 0, 0.5f, 0.5f};
    glBindBuffer(GL_ARRAY_BUFFER, pJob->aPos.glVBOid);
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(centre), centre);
    pJob->pointsN = 1;
    SubjectDrawState state;
    state.mMVP = identity;
    // 2 units of lineWidth at 3 pixels a unit make a point of 6 pixels.
    state.pixelsPerUnit = 3;
    ASSERT_EQ(pJob->drawForSubject(state, &pJob->mt), 1);
    // 6 pixels wide around the target's centre (8, 8): columns 5 to 10
    unsigned char row[targetSize * 4] = {};
    glReadPixels(0, targetSize / 2, targetSize, 1, GL_RGBA, GL_UNSIGNED_BYTE, row);
    for (int x = 0; x < targetSize; x++) {
        bool inside = x >= 5 && x <= 10;
        // Red alone tells the white point from the blue background, whose red is 0.
        EXPECT_EQ(row[x * 4], inside ? 255 : 0) << "column " << x;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DrawJobGL, uiQuadIsRedFlatAndDrawnWithoutDepth) {
    // An assertion that stops the test, because the number is used as an index on the next line.
    ASSERT_GE(uiDrawJobN, 0);
    DrawJob* pQuad = drawJobs[uiDrawJobN];
    EXPECT_EQ(pQuad->mt.primitiveType, GL_TRIANGLE_STRIP);
    EXPECT_STREQ(shaders[pQuad->mt.shaderN]->shaderType, "flat");
    // Doubles x and y about the origin, so the middle of the target stays the middle of the
    // scaling.
    float scaleUp[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(pQuad->drawUI(scaleUp, nullptr), 1);
    expectNear(centrePixel(), {255, 0, 0, 255});
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}
