// SceneSubjGLTest: what a subject draws, in which order and with which materials: the two passes of a
// mixed subject, copies of one car drawing shared draw jobs with their own overrides, the line scale,
// the shadow pass, and draw-job and shader numbers outside their lists.
// The program's uColor after a render tells which material was drawn last.
#include "app/SceneSubj.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/Camera.h"
#include "app/TheProject.h"
#include "data/TextUtils.h"
#include "render/DepthMap.h"
#include "render/Shader.h"
#include "tests/support/GLTestFixture.h"
#include "tests/support/LogCapture.h"

// The uniform and attribute names have to match those the Shader looks up. Both uniforms are used
// in the output, so the linker keeps them and their values can be read back.
static const char* colorVertexSource =
    "#version 320 es\n"
    "uniform mat4 uMVP;\n"
    "in vec3 aPos;\n"
    "void main() { gl_Position = uMVP * vec4(aPos, 1.0); }\n";
static const char* colorFragmentSource =
    "#version 320 es\n"
    "precision mediump float;\n"
    "uniform vec4 uColor;\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = uColor; }\n";

// Appends a shader of one colour, built from the sources above. Returns its number.
static int addColorShader() {
    GLuint vertex = compileTestStage(GL_VERTEX_SHADER, colorVertexSource);
    GLuint fragment = compileTestStage(GL_FRAGMENT_SHADER, colorFragmentSource);
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // The linked program keeps the attached stages alive; they go when the program is deleted in
    // TearDown.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    Shader* pShader = new Shader();
    pShader->GLid = static_cast<int>(program);
    copyText(pShader->shaderType, sizeof(pShader->shaderType), "flat");
    // The locations are looked up in the linked program, so GLid has to be set first.
    pShader->fillLocations();
    shaders.push_back(pShader);
    return static_cast<int>(shaders.size()) - 1;
}

// The colour of the last material drawn with the shader.
static void lastColor(float* rgba, int shaderN) {
    // A uniform keeps its value in the program until it is set again, so the colour can be read
    // after the draw, whichever program is current by then.
    glGetUniformfv(shaders[shaderN]->GLid, shaders[shaderN]->l_uColor, rgba);
}

// Puts a colour no material has into the shader, so that the next draw with it shows.
static void markUndrawn(int shaderN) {
    // glUniform4f writes to the current program, so the shader has to be made current first.
    glUseProgram(shaders[shaderN]->GLid);
    glUniform4f(shaders[shaderN]->l_uColor, -1, -1, -1, -1);
}

// Success when the last material drawn with the shader had the colour (r, g, b).
static testing::AssertionResult lastColorIs(int shaderN, float r, float g, float b) {
    float rgba[4];
    lastColor(rgba, shaderN);
    // Exact comparison works because the tests use only 0, 1 and -1, which floats hold exactly.
    // Alpha is not compared.
    if (rgba[0] == r && rgba[1] == g && rgba[2] == b)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "last colour " << rgba[0] << ", " << rgba[1] << ", " << rgba[2];
}

// Sets the colour record to the floats, with a packed value that is not 0.
static void setColor(NamedColor* pColor, float r, float g, float b) {
    pColor->rgba[0] = r;
    pColor->rgba[1] = g;
    pColor->rgba[2] = b;
    pColor->rgba[3] = 1;
    // One byte for each channel, red lowest and alpha always 255, so even black is not 0: yellow
    // (1, 1, 0) packs to 0xFF00FFFF.
    pColor->rgbaPacked = 0xFF000000u | static_cast<unsigned int>(r * 255) |
                         (static_cast<unsigned int>(g * 255) << 8) | (static_cast<unsigned int>(b * 255) << 16);
}

// Draw jobs of one triangle in a list of their own, two colour shaders (base and second layer), subjects
// made by the factory over those jobs, and a camera whose matrices are the identity.
class SceneSubjGL : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (!hasContext())
            return;
        // The shader list is shared with the rest of the test program; the size kept here lets
        // TearDown remove just the shaders added after it.
        firstShaderN = shaders.size();
        baseShaderN = addColorShader();
        layer2ShaderN = addColorShader();
        const float triangle[9] = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0, 0.5f, 0};
        glGenBuffers(1, &vertexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof(triangle), triangle, GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        setIdentityMatrix(camera.mViewProjection);
        // With an identity view the camera is at the origin looking along -z, so a subject's depth
        // is its negated z. The height and angle set below matter to the line scale.
        setIdentityMatrix(camera.lookAtMatrix);
        camera.screenHeight = 480;
        camera.viewAngle = 30;
    }
    void TearDown() override {
        if (!hasContext())
            return;
        // A program in use would only be marked for deletion, so it is released before the shaders
        // are deleted.
        glUseProgram(0);
        for (SceneSubj* pSubj : subjs)
            delete pSubj;
        for (DrawJob* pDrawJob : jobs)
            delete pDrawJob;
        glDeleteBuffers(1, &vertexBuffer);
        for (size_t n = firstShaderN; n < shaders.size(); n++) {
            glDeleteProgram(shaders[n]->GLid);
            delete shaders[n];
        }
        shaders.resize(firstShaderN);
        // Catches a GL error left by any call of the test, the clean-up included.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // Appends a draw job of the triangle whose base and shadow materials have the colour.
    DrawJob* addJob(float r, float g, float b, int alphaBlending) {
        DrawJob* pDrawJob = new DrawJob(&jobs);
        pDrawJob->aPos.glVBOid = static_cast<int>(vertexBuffer);
        // Three floats of 4 bytes each, packed without gaps.
        pDrawJob->aPos.stride = 12;
        pDrawJob->pointsN = 3;
        pDrawJob->mt.shaderN = baseShaderN;
        setColor(&pDrawJob->mt.uColor, r, g, b);
        pDrawJob->mt.uAlphaBlending = alphaBlending;
        // A copy made once: a test that changes mt afterwards leaves mtShadow as it was, and has
        // to change both if both passes matter.
        pDrawJob->mtShadow = pDrawJob->mt;
        pDrawJob->buildVAOforShader(baseShaderN);
        return pDrawJob;
    }

    // Appends a root subject drawing every job made so far.
    SceneSubj* addSubject() {
        SceneSubj* pSubj = TheProject::newSceneSubj("", "", &subjs, &jobs);
        pSubj->rootN = pSubj->nInSubjs;
        // Counts the jobs at this moment, so a test adds its jobs before its subjects; later jobs
        // are not drawn by this one.
        pSubj->djTotalN = static_cast<int>(jobs.size());
        // The tests call render directly, without renderScene to work out the kind, so it is set
        // by hand.
        pSubj->transparencyKind = 0;
        pSubj->buildModelMatrix();
        return pSubj;
    }

    size_t firstShaderN = 0;
    int baseShaderN = -1;
    int layer2ShaderN = -1;
    GLuint vertexBuffer = 0;
    std::vector<DrawJob*> jobs;
    std::vector<SceneSubj*> subjs;
    Camera camera;
    float toLight[3] = {0, 1, 0};
    float toTranslucent[3] = {0, -1, 0};
};

TEST_F(SceneSubjGL, mixedSubjectDrawsItsBlendedJobsLastToFirstInTheTransparentPass) {
    addJob(0, 1, 0, 0);
    addJob(1, 0, 0, 1);
    addJob(0, 0, 1, 1);
    SceneSubj* pSubj = addSubject();
    pSubj->transparencyKind = 2;

    markUndrawn(baseShaderN);
    // The opaque pass leaves green, the one job without blending; either blended job drawn after
    // it would have replaced the colour.
    EXPECT_EQ(pSubj->render(&camera, toLight, toTranslucent, 0), 1);
    EXPECT_TRUE(lastColorIs(baseShaderN, 0, 1, 0));
    markUndrawn(baseShaderN);
    // The blended jobs are red, then blue. Drawn last to first, blue goes before red, so red is
    // the colour that stays.
    pSubj->render(&camera, toLight, toTranslucent, 1);
    EXPECT_TRUE(lastColorIs(baseShaderN, 1, 0, 0));

    // a subject of one kind draws every job, in job order, in its own pass
    pSubj->transparencyKind = 1;
    // All three jobs now go in list order, green, red, blue, so blue stays.
    pSubj->render(&camera, toLight, toTranslucent, 1);
    EXPECT_TRUE(lastColorIs(baseShaderN, 0, 0, 1));
}

TEST_F(SceneSubjGL, renderSendsTheCamerasViewOfTheModelMatrix) {
    addJob(1, 0, 0, 0);
    SceneSubj* pSubj = addSubject();
    pSubj->ownCoords.setDegrees(0, 30, 0);
    pSubj->ownCoords.pos[0] = 0.25f;
    pSubj->scale[1] = 2;
    pSubj->buildModelMatrix();
    // An identity camera would hide a product in the wrong order or a camera left out. Scaling x
    // and shifting y makes the two orders give different matrices.
    camera.mViewProjection[0] = 0.5f;
    camera.mViewProjection[13] = 0.1f;
    pSubj->render(&camera, toLight, toTranslucent, 0);
    float expected[16];
    float sent[16];
    multiplyMatrices(expected, camera.mViewProjection, pSubj->ownModelMatrix);
    glGetUniformfv(shaders[baseShaderN]->GLid, shaders[baseShaderN]->l_uMVP, sent);
    for (int i = 0; i < 16; i++)
        EXPECT_FLOAT_EQ(sent[i], expected[i]) << "element " << i;
}

TEST_F(SceneSubjGL, copiesOfACarDrawTheirOwnOverridesOnSharedDrawJobs) {
    // Two jobs, because the subject keeps the first job's materials in its cache. The colours
    // checked below come from the second job, which is drawn last; the mtCache checks at the end
    // cover the first.
    for (int n = 0; n < 2; n++) {
        DrawJob* pDrawJob = addJob(1, 0, 0, 0);
        copyText(pDrawJob->mt.materialName, sizeof(pDrawJob->mt.materialName), "body");
        copyText(pDrawJob->mt.uColor.colorName, sizeof(pDrawJob->mt.uColor.colorName), "paint");
        // The base material names its second layer here, and mtLayer2 carries the same name. The
        // layer has a shader of its own, so its colour can be read apart from the base's.
        copyText(pDrawJob->mt.layer2as, sizeof(pDrawJob->mt.layer2as), "chrome");
        copyText(pDrawJob->mtLayer2.materialName, sizeof(pDrawJob->mtLayer2.materialName), "chrome");
        pDrawJob->mtLayer2.shaderN = layer2ShaderN;
        setColor(&pDrawJob->mtLayer2.uColor, 1, 1, 1);
    }
    // Both jobs were filled alike, so one pair of copies serves to check both after the renders.
    Material storedBase = jobs[1]->mt;
    Material storedLayer2 = jobs[1]->mtLayer2;
    SceneSubj* pYellowCar = addSubject();
    NamedColor* pYellow = new NamedColor();
    // The override finds its target by colour name: it replaces the jobs' "paint" and leaves the
    // chrome layer white.
    copyText(pYellow->colorName, sizeof(pYellow->colorName), "paint");
    setColor(pYellow, 1, 1, 0);
    pYellowCar->customColors = new std::vector<NamedColor*>{pYellow};
    SceneSubj* pPlainCar = addSubject();
    SceneSubj* pBareCar = addSubject();
    MaterialAdjust* pNoSecondLayer = new MaterialAdjust();
    copyText(pNoSecondLayer->materialName, sizeof(pNoSecondLayer->materialName), "body");
    // The flag says that layer2as is to be replaced, and the text left empty replaces "chrome"
    // with nothing, so the body loses its second layer.
    pNoSecondLayer->adjustFlags.layer2as = 1;
    pBareCar->customMaterials = new std::vector<MaterialAdjust*>{pNoSecondLayer};
    LogCapture log;  // the bare car's new base finds no shader of its empty type

    // The first frame fills the caches and the second draws from them; both must look the same.
    for (int frame = 0; frame < 2; frame++) {
        SCOPED_TRACE(frame);
        pYellowCar->render(&camera, toLight, toTranslucent, 0);
        EXPECT_TRUE(lastColorIs(baseShaderN, 1, 1, 0));
        EXPECT_TRUE(lastColorIs(layer2ShaderN, 1, 1, 1));
        // The yellow car has just drawn its chrome with this shader, so the mark is needed to show
        // that the bare car draws none.
        markUndrawn(layer2ShaderN);
        pBareCar->render(&camera, toLight, toTranslucent, 0);
        EXPECT_TRUE(lastColorIs(layer2ShaderN, -1, -1, -1));
        // Drawn after the two cars with overrides, the plain car would show yellow or miss its
        // chrome if their changes had stayed in the shared jobs.
        pPlainCar->render(&camera, toLight, toTranslucent, 0);
        EXPECT_TRUE(lastColorIs(baseShaderN, 1, 0, 0));
        EXPECT_TRUE(lastColorIs(layer2ShaderN, 1, 1, 1));
    }
    for (DrawJob* pDrawJob : jobs) {
        EXPECT_TRUE(pDrawJob->mt == storedBase);
        EXPECT_TRUE(pDrawJob->mtLayer2 == storedLayer2);
    }
    EXPECT_EQ(pYellowCar->mtCacheReady, 1);
    EXPECT_TRUE(pYellowCar->mtCache.uColor == *pYellow);
    // A shader number of -1 in the cache stands for no second layer.
    EXPECT_EQ(pBareCar->mtLayer2Cache.shaderN, -1);
    EXPECT_TRUE(pPlainCar->mtCache == storedBase);
}

TEST_F(SceneSubjGL, firstJobKeepsTheMaterialsOfItsFirstDraw) {
    DrawJob* pDrawJob = addJob(1, 0, 0, 0);
    copyText(pDrawJob->mt.uColor.colorName, sizeof(pDrawJob->mt.uColor.colorName), "paint");
    SceneSubj* pCar = addSubject();
    NamedColor* pPaint = new NamedColor();
    copyText(pPaint->colorName, sizeof(pPaint->colorName), "paint");
    setColor(pPaint, 1, 1, 0);
    pCar->customColors = new std::vector<NamedColor*>{pPaint};
    pCar->render(&camera, toLight, toTranslucent, 0);
    // The record the car points to turns from yellow to cyan, but the first job's materials were
    // worked out at the first draw, so yellow is still sent. A colour changed after that draw does
    // not reach this job.
    setColor(pPaint, 0, 1, 1);
    pCar->render(&camera, toLight, toTranslucent, 0);
    EXPECT_TRUE(lastColorIs(baseShaderN, 1, 1, 0));
}

// The table's widths in pixels, with half a pixel as the limit: depth 1000 at 30 degrees gives 240
// / (1000 x 0.268) = 0.90, drawn. Depth 2000 or scale 0.5 halves it to 0.45, and 60 degrees gives
// 0.42, all skipped. A depth of -1000 counts like 1000, and angle 0, where the formula would
// divide by zero, draws.
struct LineScaleCase {
    float depth;
    float scaleX;
    float viewAngle;
    bool drawn;
};

// A line of width 1 spans 240 / (depth x tan(angle / 2)) x scale pixels on a 480 pixel high screen.
static const LineScaleCase lineScaleCases[] = {
    {1000, 1, 30, true},  {2000, 1, 30, false}, {-1000, 1, 30, true},
    {1000, 0.5f, 30, false}, {1000, 1, 60, false}, {1000, 1, 0, true},
};

TEST_F(SceneSubjGL, linesThinnerThanHalfAPixelAtTheSubjectsDepthAreNotDrawn) {
    DrawJob* pLine = addJob(0, 0, 1, 0);
    pLine->mt.primitiveType = GL_LINES;
    // A line takes two points, so the triangle's first two corners serve.
    pLine->pointsN = 2;
    SceneSubj* pSubj = addSubject();
    for (const LineScaleCase& entry : lineScaleCases) {
        SCOPED_TRACE(testing::Message() << "depth " << entry.depth << " scale " << entry.scaleX << " angle "
                                        << entry.viewAngle);
        // These depths lie outside the clip volume of the identity camera, so no pixel appears;
        // the test needs only the colour sent to the shader.
        pSubj->ownCoords.pos[2] = -entry.depth;
        pSubj->scale[0] = entry.scaleX;
        pSubj->buildModelMatrix();
        camera.viewAngle = entry.viewAngle;
        // Without a fresh mark, blue from an earlier case would pass for a draw in this one.
        markUndrawn(baseShaderN);
        pSubj->render(&camera, toLight, toTranslucent, 0);
        float rgba[4];
        lastColor(rgba, baseShaderN);
        EXPECT_EQ(rgba[2] == 1, entry.drawn);
    }
}

TEST_F(SceneSubjGL, shadowPassDrawsTheShadowMaterialsOfJobsThatDropShadows) {
    // This scale is shared by the whole test program, so it is put back at the end. The checks in
    // between are EXPECT, which lets a failing test still reach that line.
    float savedPixelsPerUnit = depthMapPixelsPerUnit;
    depthMapPixelsPerUnit = 10;
    addJob(1, 0, 0, 0);
    // Cleared on the base material only; mtShadow was copied before and keeps its own value. Green
    // must not appear in the shadow pass.
    addJob(0, 1, 0, 0)->mt.dropsShadow = 0;
    DrawJob* pLine = addJob(0, 0, 1, 0);
    pLine->mtShadow.primitiveType = GL_LINES;
    // 0.01 units at 10 pixels a unit is 0.1 pixel, too thin to draw, so red from the first job is
    // the last colour.
    pLine->mtShadow.lineWidth = 0.01f;
    pLine->pointsN = 2;
    SceneSubj* pSubj = addSubject();
    Camera shadowCam = camera;
    // Makes the shadow camera differ from the plain one, so the matrix read back shows which was
    // used.
    shadowCam.mViewProjection[0] = 0.5f;

    markUndrawn(baseShaderN);
    EXPECT_EQ(pSubj->renderDepthMap(&shadowCam), 1);
    EXPECT_TRUE(lastColorIs(baseShaderN, 1, 0, 0));
    float expected[16];
    float sent[16];
    multiplyMatrices(expected, shadowCam.mViewProjection, pSubj->ownModelMatrix);
    glGetUniformfv(shaders[baseShaderN]->GLid, shaders[baseShaderN]->l_uMVP, sent);
    for (int i = 0; i < 16; i++)
        EXPECT_FLOAT_EQ(sent[i], expected[i]) << "element " << i;

    pLine->mtShadow.lineWidth = 1;  // 10 depth-map pixels wide
    pSubj->renderDepthMap(&shadowCam);
    EXPECT_TRUE(lastColorIs(baseShaderN, 0, 0, 1));
    // The subject's scale counts as well: 1 x 10 x 0.01 is 0.1 pixel again, and the line drops
    // out.
    pSubj->scale[0] = 0.01f;
    markUndrawn(baseShaderN);
    pSubj->renderDepthMap(&shadowCam);
    EXPECT_TRUE(lastColorIs(baseShaderN, 1, 0, 0));

    pSubj->castsShadow = 0;
    markUndrawn(baseShaderN);
    EXPECT_EQ(pSubj->renderDepthMap(&shadowCam), 0);
    EXPECT_TRUE(lastColorIs(baseShaderN, -1, -1, -1));
    depthMapPixelsPerUnit = savedPixelsPerUnit;
}

TEST_F(SceneSubjGL, drawJobAndShaderNumbersOutsideTheirListsAreSkipped) {
    addJob(1, 0, 0, 0);
    // The list is now red, null, blue with shader 99 and green with shader -5, so red is the only
    // job that can be drawn.
    jobs.push_back(nullptr);
    DrawJob* pNoShader = addJob(0, 0, 1, 0);
    pNoShader->mt.shaderN = 99;
    pNoShader->mtShadow.shaderN = 99;
    DrawJob* pNegativeShader = addJob(0, 1, 0, 0);
    pNegativeShader->mt.shaderN = -5;
    pNegativeShader->mtShadow.shaderN = -5;
    SceneSubj* pTooMany = addSubject();
    // Asks for jobs 0 to 6 of a list of 4.
    pTooMany->djTotalN = 7;
    SceneSubj* pStartingBefore = addSubject();
    // Covers the numbers -3 to 0, of which only 0, the red job, exists.
    pStartingBefore->djStartN = -3;
    pStartingBefore->djTotalN = 4;
    SceneSubj* pStartingAfter = addSubject();
    // Starts past the end of the list, so neither pass sends a colour and the mark stays.
    pStartingAfter->djStartN = 10;
    pStartingAfter->djTotalN = 2;

    for (SceneSubj* pSubj : {pTooMany, pStartingBefore}) {
        SCOPED_TRACE(pSubj->djStartN);
        markUndrawn(baseShaderN);
        EXPECT_EQ(pSubj->render(&camera, toLight, toTranslucent, 0), 1);
        EXPECT_TRUE(lastColorIs(baseShaderN, 1, 0, 0));
        markUndrawn(baseShaderN);
        EXPECT_EQ(pSubj->renderDepthMap(&camera), 1);
        EXPECT_TRUE(lastColorIs(baseShaderN, 1, 0, 0));
    }
    markUndrawn(baseShaderN);
    pStartingAfter->render(&camera, toLight, toTranslucent, 0);
    pStartingAfter->renderDepthMap(&camera);
    EXPECT_TRUE(lastColorIs(baseShaderN, -1, -1, -1));
}

TEST_F(SceneSubjGL, subjectWithoutDrawJobListDrawsFromTheGlobalOne) {
    SceneSubj subj;
    // Starting at the end of the global list, the subject has nothing to draw; what counts is that
    // render points it to that list.
    subj.djStartN = static_cast<int>(drawJobs.size());
    EXPECT_EQ(subj.render(&camera, toLight, toTranslucent, 0), 1);
    EXPECT_EQ(subj.pDrawJobs, &drawJobs);
    SceneSubj shadowSubj;
    // The list is filled in even for a subject that casts no shadow.
    shadowSubj.castsShadow = 0;
    shadowSubj.renderDepthMap(&camera);
    EXPECT_EQ(shadowSubj.pDrawJobs, &drawJobs);
}
