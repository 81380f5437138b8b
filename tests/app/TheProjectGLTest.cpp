// The frame loop's window check and pacing, on the shared hidden window.
#include <gtest/gtest.h>

#include <cmath>

#include "app/Camera.h"
#include "app/TheProject.h"
#include "app/SceneSubj.h"
#include "data/FileLoader.h"
#include "model/Material.h"
#include "model/ModelLoader.h"
#include "render/DepthMap.h"
#include "render/DrawJob.h"
#include "render/Shader.h"
#include "render/Texture.h"
#include "render/UISubj.h"
#include "tests/support/GLTestFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempAppRoot.h"

#include <cstdio>

// Runs the project's window check, frame drawing, set-up and clean-up against a real GL window
// that outlives each test. The functions under test take no state as arguments: they work on
// globals such as mainCamera, exitApp, frameN and the shader and subject lists, which the tests
// set and read directly. SetUp and TearDown therefore put the camera and window back to a known
// state. Tests that need shaders call loadFlatShaders, initUI and TheProject::init in that order,
// and finish with TheProject::cleanUp.
class TheProjectGL : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // Returning or skipping inside the base SetUp ends only that function, so this one has to
        // check for itself before it touches the window.
        if (!hasContext())
            return;
        mainCamera = Camera();
        TheProject::aimMainCamera(0, 4, 0);
        // GLFW keeps a close request until it is cleared, so the one made in
        // closeRequestEndsTheLoop would carry over to the next test.
        glfwSetWindowShouldClose(mainWindow, GLFW_FALSE);
    }
    void TearDown() override {
        if (hasContext())
            glfwSetWindowSize(mainWindow, 640, 480);
    }
};

TEST_F(TheProjectGL, firstWindowCheckStoresSizeAndFitsCamera) {
    TheProject::pollWindowEvents();
    EXPECT_EQ(mainCamera.screenWidth, 640.0f);
    EXPECT_EQ(mainCamera.screenHeight, 480.0f);
    EXPECT_FLOAT_EQ(mainCamera.aspectRatio, 640.0f / 480.0f);
    // The focus distance shrinks as the aspect ratio grows: the square window below gives 241.03,
    // and 241.03 / (640 / 480) = 180.77.
    EXPECT_NEAR(mainCamera.focusDistance, 180.77f, 0.01f);
    EXPECT_FALSE(exitApp);
}

TEST_F(TheProjectGL, unchangedSizeRecomputesNothing) {
    TheProject::pollWindowEvents();
    mainCamera.focusDistance = -1;  // a recomputation would overwrite it
    TheProject::pollWindowEvents();
    EXPECT_EQ(mainCamera.focusDistance, -1);
}

TEST_F(TheProjectGL, resizedWindowIsFollowed) {
    TheProject::pollWindowEvents();
    glfwSetWindowSize(mainWindow, 480, 480);
    // The window system may deliver the new size late, so this polls until the camera has it. With
    // 100 tries of at most 10 ms of waiting each, a resize that never arrives fails the checks
    // below after about a second instead of hanging.
    for (int tries = 0; tries < 100 && mainCamera.screenWidth != 480.0f; tries++) {
        glfwWaitEventsTimeout(0.01);
        TheProject::pollWindowEvents();
    }
    EXPECT_EQ(mainCamera.screenWidth, 480.0f);
    EXPECT_EQ(mainCamera.aspectRatio, 1.0f);
    EXPECT_NEAR(mainCamera.focusDistance, 241.03f, 0.01f);
}

TEST_F(TheProjectGL, windowOfNoSizeKeepsCameraSound) {
    const int sizes[][2] = {{0, 0}, {0, 480}, {640, 0}, {-5, 480}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << "window " << size[0] << "x" << size[1]);
        // Each bad size starts from a good one, so the ratio and focus distance that must survive
        // are known. The bad size itself is still stored; only the values derived from it are
        // kept, since 640 / 0 would put an infinity into the matrix.
        TheProject::setScreenSize(640, 480);
        float focusDistance = mainCamera.focusDistance;
        TheProject::setScreenSize(size[0], size[1]);
        EXPECT_EQ(mainCamera.screenWidth, static_cast<float>(size[0]));
        EXPECT_EQ(mainCamera.screenHeight, static_cast<float>(size[1]));
        EXPECT_FLOAT_EQ(mainCamera.aspectRatio, 640.0f / 480.0f);
        EXPECT_EQ(mainCamera.focusDistance, focusDistance);
        for (float element : mainCamera.mViewProjection)
            EXPECT_TRUE(std::isfinite(element));
    }
    TheProject::setScreenSize(640, 480);
    EXPECT_EQ(mainCamera.screenHeight, 480.0f);
}

TEST_F(TheProjectGL, closeRequestEndsTheLoop) {
    glfwSetWindowShouldClose(mainWindow, GLFW_TRUE);
    TheProject::pollWindowEvents();
    EXPECT_TRUE(exitApp);
}

TEST_F(TheProjectGL, framesAreSwappedAtLeastAnIntervalApartAndCounted) {
    lastFrameMillis = 0;
    frameN = 0;
    TheProject::drawFrame();
    uint64_t firstSwap = lastFrameMillis;
    TheProject::drawFrame();
    EXPECT_GE(lastFrameMillis - firstSwap, static_cast<uint64_t>(frameIntervalMillis));
    EXPECT_EQ(frameN, 2);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "a frame makes no GL error";
}

// The shaders as the program entry and the scene set-up build them, in the same order; then the
// clean-up at the end leaves every list empty. The step file goes to a folder of the test's own.
TEST_F(TheProjectGL, setUpBuildsEveryShaderInOrderAndCleanUpReleasesEverything) {
    // Read before TempAppRoot is made, while appRootPath still leads to the shipped files.
    std::string shippedShaders = appRootPath + "/dt/shaders";
    TempAppRoot root;
    root.linkFolder("/dt/shaders", shippedShaders);
    LogCapture quiet;
    loadFlatShaders();
    initUI();
    TheProject::init();

    // The timing script's row "building programs (31x)" carries the same count, so adding or
    // removing a shader affects StartupTimesE2ETest too.
    ASSERT_EQ(shaders.size(), 31u);
    // Position matters as well as type: 5 + 6 + 3 + 7 + 10 entries, in load order.
    const char* const expectedTypes[31] = {
        "flat", "flat", "flat", "flat", "z-buffer",                    // entry, UI
        "phong", "phong", "phong", "phong", "mirror", "mirror",         // phong sources
        "wire", "wire", "mirror",
        "phong", "phong", "phong", "phong", "mirror", "mirror", "phong",  // normal-map sources
        "depthmap", "depthmap", "depthmap", "depthmap", "depthmap",     // depth-map sources
        "depthmap", "depthmap", "depthmap", "depthmap", "depthmap"};
    for (int i = 0; i < 31; i++) {
        EXPECT_STREQ(shaders[i]->shaderType, expectedTypes[i]) << i;
        EXPECT_GE(shaders[i]->GLid, 0) << i;
    }
    EXPECT_TRUE(uiSubjects.empty()) << "the progress bar is gone once the scene is set up";
    FILE* pStepFile = std::fopen((root.rootPath + "/dt/cfg/progressbar00.bin").c_str(), "rb");
    ASSERT_NE(pStepFile, nullptr) << "the bar stores its step count";
    std::fclose(pStepFile);

    // A subject of each kind is made first, because uiSubjects was just found empty and its check
    // after cleanUp would otherwise prove nothing.
    TheProject::newSceneSubj("CarWheel", "/dt/models/wheel.txt", &sceneSubjects, nullptr);
    new UISubj();
    TheProject::cleanUp();
    EXPECT_TRUE(sceneSubjects.empty());
    EXPECT_TRUE(uiSubjects.empty());
    EXPECT_TRUE(shaders.empty());
    EXPECT_TRUE(drawJobs.empty());
    EXPECT_TRUE(glBuffers.empty());
    EXPECT_TRUE(textures.empty());
    EXPECT_EQ(depthMapTexN, -1);  // its texture went with the others: a later texture is no depth map
    EXPECT_TRUE(appColorsList.empty());
    EXPECT_TRUE(appMaterialAdjustsList.empty());
}

// A frame of a shipped model, with every stage from the shadow pass to the transparent pass, makes
// no GL error.
TEST_F(TheProjectGL, frameOfAShippedModelMakesNoGLError) {
    std::string shippedData = appRootPath + "/dt";
    TempAppRoot root;
    root.linkFolder("/dt/shaders", shippedData + "/shaders");
    root.linkFolder("/dt/models", shippedData + "/models");
    LogCapture log;
    loadFlatShaders();
    initUI();
    TheProject::init();
    int carN = ModelLoader::loadModel(&sceneSubjects, nullptr, nullptr,
                                      "/dt/models/cars/998_1929_deusenberg_j/root01_tolvan.txt", "", nullptr, nullptr);
    // The result is used as an index into sceneSubjects, so a negative one must stop the test
    // here.
    ASSERT_GE(carN, 0);
    EXPECT_GE(sceneSubjects[carN]->djTotalN, 1);
    TheProject::pollWindowEvents();
    // glGetError hands back one recorded error per call, so looping clears what loading left and
    // the check below covers the two frames alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    TheProject::drawFrame();
    TheProject::drawFrame();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The capture began before the shaders and model were loaded, so errors logged there count
    // too.
    EXPECT_EQ(log.text().find("ERROR"), std::string::npos) << log.text();
    // Empties the global lists; the set-up test expects exactly 31 shaders and would count
    // leftovers.
    TheProject::cleanUp();
}
