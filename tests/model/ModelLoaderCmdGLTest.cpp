// Variant scripts seen from the draw side, on the shared GL context: a model whose root names a script is
// loaded, copied, deployed and drawn with the programs' flat shaders, and the pixels of its two faces show
// the colour and the material each copy's run chose, over the draw jobs all copies share; a deploy after
// the first draw shows at the next one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Camera.h"
#include "app/GLplatform.h"
#include "app/SceneSubj.h"
#include "model/Material.h"
#include "model/ModelLoader.h"
#include "render/DrawJob.h"
#include "tests/support/AppListsGuard.h"
#include "tests/support/FixedRandom.h"
#include "tests/support/LoadListsGLTest.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempAppRoot.h"

namespace {

const char* const modelPath = "/dt/models/x/car.txt";

// Two unit squares side by side at z = 0: on the left the painted body (its colour named paint), on the
// right the trim (its material named trim). The program-wide adjustment gold is what scripts put on trims.
const char* const carModel = "<elementProps onDeploy=\"paint.txt\"/>\n"
                             "<mt_adjust_as=gold scope=app uColor=#ffcc00/>\n"
                             "<color_as=paint uColor=#ff0000/>\n"
                             "<mt_type=flat uColor_use=paint/>\n"
                             "<a=front whl=1,1,0 px=-0.5/>\n"
                             "<mt_type=flat mt_name=trim uColor=#0000ff/>\n"
                             "<a=front whl=1,1,0 px=0.5/>\n";
const char* const paintScript = "<setColor=paint pickOneOf=\"#00ff00,#ffff00\"/>\n"
                                "<setMaterial=trim valueOf=gold/>\n";

typedef std::vector<int> Rgb;
const Rgb red = {255, 0, 0};
const Rgb blue = {0, 0, 255};
const Rgb green = {0, 255, 0};
const Rgb yellow = {255, 255, 0};
const Rgb gold = {255, 204, 0};

class ModelLoaderCmdGL : public LoadListsGLTest {
protected:
    void SetUp() override {
        LoadListsGLTest::SetUp();
        if (!hasContext())
            return;
        setIdentityMatrix(camera.mViewProjection);
        setIdentityMatrix(camera.lookAtMatrix);
        glGenRenderbuffers(1, &colorBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, targetWidth, targetHeight);
        glGenFramebuffers(1, &frameBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
        glGetIntegerv(GL_VIEWPORT, savedViewport);
        cullingWasOn = glIsEnabled(GL_CULL_FACE);
        glViewport(0, 0, targetWidth, targetHeight);
        glDisable(GL_CULL_FACE);
    }
    void TearDown() override {
        if (!hasContext())
            return;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &frameBuffer);
        glDeleteRenderbuffers(1, &colorBuffer);
        glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
        if (cullingWasOn)
            glEnable(GL_CULL_FACE);
        release();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // Loads the car (a copy after the first load), gives it its root and returns it.
    SceneSubj* loadCar() {
        int rootN = ModelLoader::loadModel(&subjs, &jobs, &buffers, modelPath, "", nullptr, nullptr);
        EXPECT_GE(rootN, 0);
        SceneSubj* pCar = subjs.at(static_cast<size_t>(rootN));
        SceneSubj::assignRoot(pCar);
        pCar->buildModelMatrix();
        return pCar;
    }
    // Draws the car alone on black and returns the colours of its left and right faces.
    std::vector<Rgb> draw(SceneSubj* pCar) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        pCar->render(&camera, toLight, toTranslucent, 0);
        return {pixelAt(targetWidth / 4), pixelAt(targetWidth * 3 / 4)};
    }
    Rgb pixelAt(int x) {
        unsigned char rgba[4] = {};
        glReadPixels(x, targetHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }

    static const int targetWidth = 32;
    static const int targetHeight = 16;
    TempAppRoot root;
    LogCapture log;
    Camera camera;
    float toLight[3] = {0, 1, 0};
    float toTranslucent[3] = {0, -1, 0};
    unsigned int colorBuffer = 0;
    unsigned int frameBuffer = 0;
    GLint savedViewport[4] = {0, 0, 0, 0};
    GLboolean cullingWasOn = GL_FALSE;
    AppListsGuard appLists;
    FixedRandom fixedRandom;
};

TEST_F(ModelLoaderCmdGL, copiesDeployedWithOtherOutcomesKeepTheirOwnPaintOverSharedDrawJobs) {
    root.writeFile(modelPath, carModel);
    root.writeFile("/dt/models/x/paint.txt", paintScript);
    SceneSubj* pGreenCar = loadCar();
    SceneSubj* pYellowCar = loadCar();
    SceneSubj* pPlainCar = loadCar();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(pYellowCar->djStartN, pGreenCar->djStartN);
    EXPECT_STREQ(pYellowCar->onDeployScript, pGreenCar->onDeployScript) << "a copy names the script too";
    Material storedPaint = jobs[0]->mt;
    Material storedTrim = jobs[1]->mt;

    fixedRandom.fixPicks({{0, 2}});
    EXPECT_EQ(pGreenCar->onDeploy(), 1);
    fixedRandom.fixPicks({{1, 2}});
    EXPECT_EQ(pYellowCar->onDeploy(), 1);
    for (int frame = 0; frame < 2; frame++) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(draw(pGreenCar), (std::vector<Rgb>{green, gold}));
        EXPECT_EQ(draw(pYellowCar), (std::vector<Rgb>{yellow, gold}));
        EXPECT_EQ(draw(pPlainCar), (std::vector<Rgb>{red, blue}));
    }
    EXPECT_TRUE(jobs[0]->mt == storedPaint);
    EXPECT_TRUE(jobs[1]->mt == storedTrim);
    EXPECT_EQ(log.text(), "");
}

TEST_F(ModelLoaderCmdGL, deployAfterTheFirstDrawRepaintsTheModelAtItsNextDraw) {
    root.writeFile(modelPath, carModel);
    root.writeFile("/dt/models/x/paint.txt", "<setColor=paint pickOneOf=\"#00ff00,#ffff00\"/>\n");
    SceneSubj* pCar = loadCar();
    fixedRandom.fixPicks({{0, 2}});
    pCar->onDeploy();
    ASSERT_EQ(draw(pCar), (std::vector<Rgb>{green, blue}));
    // the first job's materials are kept from its first draw, and must follow the lists the script changes
    ASSERT_EQ(pCar->mtCacheReady, 1);
    fixedRandom.fixPicks({{1, 2}});
    pCar->onDeploy();
    EXPECT_EQ(draw(pCar), (std::vector<Rgb>{yellow, blue}));
}

}  // namespace
