// Lines wider than a pixel drawn as quads (wideLinesAsQuads), as the browser build draws them, against
// the wide lines llvmpipe draws itself: the programs with their wide-line twins, which program a line of
// a width is drawn with, and pictures of the same lines, lit and shadowed, drawn both ways.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Camera.h"
#include "app/GLplatform.h"
#include "app/Math3D.h"
#include "app/SceneSubj.h"
#include "app/TheProject.h"
#include "data/TextUtils.h"
#include "model/ModelLoader.h"
#include "render/DepthMap.h"
#include "render/DrawJob.h"
#include "render/Shader.h"
#include "render/Texture.h"
#include "tests/support/LoadListsGLTest.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempAppRoot.h"

namespace {

const int screenWidth = 640;
const int screenHeight = 480;

// A floor to take the lines' shadows, and an orange steel without highlights, so that a line's pixels are
// told from the floor's by their colour alone.
const char* const floorAndSteel =
    "<mt_type=phong uColor=#3050a0 />\n<vs=box whl=60,1,60 />\n<a=top py=-8.5 />\n"
    "<mt_type=wire mt_name=steel uColor=#ff8000 uAmbient=0.5 uSpecularIntencity=0 />\n";

// A segment (GL_LINES) across the screen at y = 0 left of the middle, and a line strip right of it: up
// x = 4 through a rounded corner, along y = 6, down into a curve; and a circle, which takes every slope.
const char* const pairAndStrip =
    "<mt_use=steel>\n"
    "  <short p0=-24,0,0 p1=-6,0,0 />\n"
    "  <line>\n    <p pxyz=4,-6,0 />\n    <p dy=12 r=2 />\n    <p dx=10 />\n    <p dy=-6 curve />\n"
    "    <p dx=6 />\n  </line>\n"
    "  <line>\n    <ring whl=10,10,0 sectR=24 pxyz=-14,12,-8 />\n  </line>\n"
    "</mt_use>\n";

class DrawJobWideLinesGL : public LoadListsGLTest {
protected:
    // The programs as the browser build makes them: every line-drawing variant with its twin.
    static void SetUpTestSuite() {
        wideLinesAsQuads = true;
        ShippedShadersGLTest::SetUpTestSuite();
        wideLinesAsQuads = false;
    }
    void SetUp() override {
        LoadListsGLTest::SetUp();
        if (!hasContext())
            return;
        lightSceneAsThePrograms(screenWidth, screenHeight);
    }
    void TearDown() override { wideLinesAsQuads = false; }

    // Loads the model: the floor, the steel, then the lines of the text, made lineWidth units wide.
    void load(const std::string& lines, float lineWidth) {
        root.writeFile("/dt/models/x/a.txt", std::string(floorAndSteel) + lines);
        LogCapture quiet;
        ASSERT_EQ(ModelLoader::loadModel(&subjs, &jobs, &buffers, "/dt/models/x/a.txt", "", nullptr, nullptr), 0);
        for (DrawJob* pJob : jobs)
            if (pJob->mt.primitiveType == GL_LINES || pJob->mt.primitiveType == GL_LINE_STRIP)
                pJob->mt.lineWidth = pJob->mtShadow.lineWidth = lineWidth;
    }

    // Draws a frame of the loaded model, shadow pass first, with lines as quads or not; returns its pixels,
    // RGBA rows from the bottom.
    std::vector<unsigned char> drawFrame(bool asQuads) {
        wideLinesAsQuads = asQuads;
        std::vector<unsigned char> pixels = drawLitFrame(screenWidth, screenHeight);
        wideLinesAsQuads = false;
        return pixels;
    }

    // The model units a line is wide to be the pixels wide at the origin, as the subject scales widths.
    static float unitsForPixels(float pixels) {
        float origin[4] = {0, 0, 0, 1};
        float viewPos[4];
        multiplyMatrixByVector(viewPos, mainCamera.lookAtMatrix, origin, 1);
        float halfHeight = std::fabs(viewPos[2]) * std::tan(mainCamera.viewAngle * degreesToRadians * 0.5f);
        return pixels * halfHeight / (mainCamera.screenHeight * 0.5f);
    }

    // Where the main camera shows the world point, in window pixels from the lower left.
    static void windowPixelOf(const float* point, int* pX, int* pY) {
        float clip[4];
        float world[4] = {point[0], point[1], point[2], 1};
        multiplyMatrixByVector(clip, mainCamera.mViewProjection, world, 1);
        *pX = static_cast<int>((clip[0] / clip[3] + 1) * 0.5f * screenWidth);
        *pY = static_cast<int>((clip[1] / clip[3] + 1) * 0.5f * screenHeight);
    }

    // A pixel of the orange steel: much more red than blue, where the floor and the clear colour are not.
    static bool isSteel(const std::vector<unsigned char>& pixels, int x, int y) {
        const unsigned char* pixel = &pixels[(static_cast<size_t>(y) * screenWidth + x) * 4];
        return pixel[0] > pixel[2] + 60;
    }

    // The steel pixels in a run through (x, y), one pixel a step along (dx, dy), in both directions.
    static int steelRunThrough(const std::vector<unsigned char>& pixels, int x, int y, int dx, int dy) {
        if (!isSteel(pixels, x, y))
            return 0;
        int runN = 1;
        for (int sign : {-1, 1})
            for (int step = 1; isSteel(pixels, x + sign * step * dx, y + sign * step * dy); step++)
                runN++;
        return runN;
    }

    // Pixels whose colour differs by more than a little between the two pictures.
    static int differingPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
        int differingN = 0;
        for (size_t i = 0; i < a.size(); i += 4)
            for (int c = 0; c < 3; c++)
                if (std::abs(a[i + c] - b[i + c]) > 24) {
                    differingN++;
                    break;
                }
        return differingN;
    }

    static int steelPixels(const std::vector<unsigned char>& pixels) {
        int steelN = 0;
        for (int y = 0; y < screenHeight; y++)
            for (int x = 0; x < screenWidth; x++)
                steelN += isSteel(pixels, x, y) ? 1 : 0;
        return steelN;
    }

    // The first line job of the load drawn as the primitive.
    DrawJob* firstJobDrawing(int primitiveType) {
        for (DrawJob* pJob : jobs)
            if (pJob->mt.primitiveType == primitiveType)
                return pJob;
        return nullptr;
    }

    TempAppRoot root;
};

}  // namespace

TEST_F(DrawJobWideLinesGL, everyLineDrawingVariantIsFollowedByItsTwinThatOnlyItsBaseReaches) {
    // 31 programs, and a twin for each of the flat (4), phong-source (9) and depth-map (10) variants, each
    // of which builds when asked for
    ASSERT_EQ(shaders.size(), 54u);
    int twinsN = 0;
    for (size_t shaderN = 0; shaderN < shaders.size(); shaderN++) {
        const Shader* pShader = shaders[shaderN];
        if (pShader->drawsWideLines)
            continue;
        EXPECT_GE(pShader->GLid, 0) << shaderN;
        if (pShader->wideLinesShaderN < 0)
            continue;
        twinsN++;
        ASSERT_EQ(pShader->wideLinesShaderN, static_cast<int>(shaderN) + 1);
        const Shader* pTwin = wideLinesTwinOf(pShader);
        ASSERT_EQ(pTwin, shaders[shaderN + 1]) << shaderN;
        EXPECT_EQ(pTwin->drawsWideLines, 1);
        EXPECT_STREQ(pTwin->shaderType, pShader->shaderType);
        EXPECT_GE(pTwin->l_aPosB, 0) << shaderN;
        EXPECT_GE(pTwin->l_uLineWidth, 0) << shaderN;
        EXPECT_GE(pTwin->l_uScreenSize, 0) << shaderN;
        EXPECT_EQ(pTwin->l_uColor >= 0, pShader->l_uColor >= 0) << "the twin has the names of its base";
        EXPECT_EQ(pTwin->l_uTex4dm >= 0, pShader->l_uTex4dm >= 0);
        EXPECT_EQ(pShader->l_aPosB, -1);
    }
    EXPECT_EQ(twinsN, 23);
    // a twin is reached through its base only, even where the base did not build
    Material mt;
    copyText(mt.shaderType, sizeof(mt.shaderType), "wire");
    mt.uColor.rgbaPacked = 0xff8000ff;
    mt.takesShadow = 1;
    int wireN = Shader::pickShaderNumber(&mt);
    ASSERT_GE(wireN, 0);
    EXPECT_EQ(shaders[wireN]->drawsWideLines, 0);
    int builtId = shaders[wireN]->GLid;
    shaders[wireN]->GLid = -1;
    {
        LogCapture capture;
        EXPECT_EQ(Shader::pickShaderNumber(&mt), -1);
    }
    shaders[wireN]->GLid = builtId;
}

TEST_F(DrawJobWideLinesGL, onlyLinesThatGLWouldDrawWiderThanAPixelGoToTheTwin) {
    load(pairAndStrip, 1);
    DrawJob* pStrip = firstJobDrawing(GL_LINE_STRIP);
    ASSERT_NE(pStrip, nullptr);
    ASSERT_NE(pStrip->glWideLinesVAOid, 0u);
    Shader* pBase = shaders[pStrip->mt.shaderN];
    Shader* pTwin = shaders[pBase->wideLinesShaderN];
    const struct {
        const char* name;
        int primitiveType;
        float pixels;
        bool asQuads;
        const Shader* pExpected;
    } cases[] = {
        {"strip of 3", GL_LINE_STRIP, 3, true, pTwin},
        {"pairs of 8", GL_LINES, 8, true, pTwin},
        {"1 wide", GL_LINE_STRIP, 1, true, pBase},
        {"1.4 wide, which GL draws 1 wide", GL_LINE_STRIP, 1.4f, true, pBase},
        {"1.6 wide, which GL draws 2 wide", GL_LINE_STRIP, 1.6f, true, pTwin},
        {"points", GL_POINTS, 8, true, pBase},
        {"triangles", GL_TRIANGLES, 8, true, pBase},
        {"switch off", GL_LINE_STRIP, 8, false, pBase},
        {"thinner than half a pixel", GL_LINE_STRIP, 0.4f, true, nullptr},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Material mt = pStrip->mt;
        mt.primitiveType = testCase.primitiveType;
        wideLinesAsQuads = testCase.asQuads;
        const Shader* pUsed = pStrip->useProgramForLineWidth(pBase, &mt, testCase.pixels);
        EXPECT_EQ(pUsed, testCase.pExpected);
        if (pUsed == nullptr)
            continue;
        GLint currentProgram = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &currentProgram);
        EXPECT_EQ(currentProgram, pUsed->GLid);
    }
    glUseProgram(0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DrawJobWideLinesGL, wideLinesAsQuadsLookLikeTheLinesGLDrawsWide) {
    const struct {
        const char* name;
        const char* lines;
        int pixels;
    } cases[] = {
        {"3 wide", pairAndStrip, 3},
        {"8 wide", pairAndStrip, 8},
        // from the middle of the picture to behind the eye: the quads are cut at the near plane as GL cuts the line
        {"through the eye", "<mt_use=steel>\n  <short p0=-6,-4,0 p1=6,60,260 />\n</mt_use>\n", 8},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        load(testCase.lines, unitsForPixels(testCase.pixels));
        std::vector<unsigned char> native = drawFrame(false);
        std::vector<unsigned char> quads = drawFrame(true);
        release();
        int steelN = steelPixels(native);
        EXPECT_GT(steelN, 40 * testCase.pixels) << "the lines are in the picture";
        EXPECT_NEAR(steelPixels(quads), steelN, steelN / 50);
        EXPECT_LE(differingPixels(native, quads), steelN / 25) << "only a few pixels at joins and ends differ";
        if (testCase.lines != pairAndStrip)
            continue;
        // across the segment at y = 0 (it lies across the screen) and the strip's first stretch at x = 4 (up it)
        const float onPair[3] = {-15, 0, 0};
        const float onStrip[3] = {4, -2, 0};
        int x = 0;
        int y = 0;
        windowPixelOf(onPair, &x, &y);
        EXPECT_EQ(steelRunThrough(native, x, y, 0, 1), testCase.pixels);
        EXPECT_EQ(steelRunThrough(quads, x, y, 0, 1), testCase.pixels);
        windowPixelOf(onStrip, &x, &y);
        EXPECT_EQ(steelRunThrough(native, x, y, 1, 0), testCase.pixels);
        EXPECT_EQ(steelRunThrough(quads, x, y, 1, 0), testCase.pixels);
    }
}
