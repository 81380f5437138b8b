// TheProject: the frame loop, the per-frame window check and the frame's fixed order of stages.
// Leans on GLFW for the window and on the main camera for the screen size.
#include "app/TheProject.h"

#include "app/Camera.h"
#include "app/Clock.h"
#include "app/GLplatform.h"
#include "data/FileLoader.h"
#include "model/Material.h"
#include "render/DepthMap.h"
#include "render/DrawJob.h"
#include "render/ProgressBar.h"
#include "render/Shader.h"
#include "render/Texture.h"
#include "render/UISubj.h"

GLFWwindow* mainWindow = nullptr;
bool exitApp = false;
int frameN = 0;
uint64_t lastFrameMillis = 0;
int frameIntervalMillis = 33;

int TheProject::run() {
    init();
    while (!exitApp)
        drawFrame();
    cleanUp();
    return 1;
}

// GL state every scene draws with: back faces culled, counter-clockwise fronts, depth test and writes.
static void setSceneGLstate() {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
}

int TheProject::init() {
    ProgressBar* pProgressBar = new ProgressBar(appRootPath + "/dt/cfg/progressbar00.bin");
    exitApp = false;
    frameN = 0;
    loadSceneShaders(pProgressBar);
    setSceneGLstate();
    initScene(pProgressBar);
    dirToMainLight[0] = -1;
    dirToMainLight[1] = 1;
    dirToMainLight[2] = 0.5f;
    normalizeVector3(dirToMainLight);
    setUpDepthMap();
    ProgressBar::nextStep(pProgressBar, "");
    // The bar is a UI subject: deleting it stores the step count for the next start.
    UISubj::cleanUp();
    return 1;
}

// A minimised window reports 0 x 0: dividing by its height would leave the camera undefined,
// so it keeps its last aspect until the window has a height again.
int TheProject::setScreenSize(int width, int height) {
    mainCamera.screenWidth = static_cast<float>(width);
    mainCamera.screenHeight = static_cast<float>(height);
    if (height <= 0)
        return 1;
    mainCamera.aspectRatio = mainCamera.screenWidth / mainCamera.screenHeight;
    Camera::focusOnStage(&mainCamera);
    UISubj::onScreenResize(width, height);
    return 1;
}

int TheProject::pollWindowEvents() {
    glfwPollEvents();
    exitApp = glfwWindowShouldClose(mainWindow) != 0;
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(mainWindow, &width, &height);
    if (static_cast<float>(width) != mainCamera.screenWidth || static_cast<float>(height) != mainCamera.screenHeight)
        setScreenSize(width, height);
    return 1;
}

// Draws into the window again after render-to-texture passes, cleared to opaque black.
static void beginWindowPass() {
    returnToWindowFramebuffer();
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Busy-waits until frameIntervalMillis have passed since the last swap, then records the time.
static void waitForFrameInterval() {
    uint64_t now = getMillis();
    while (now - lastFrameMillis < static_cast<uint64_t>(frameIntervalMillis))
        now = getMillis();
    lastFrameMillis = now;
}

int TheProject::drawFrame() {
    pollWindowEvents();
    beginWindowPass();
    for (UISubj* pUISubj : uiSubjects)
        pUISubj->render();
    waitForFrameInterval();
    glfwSwapBuffers(mainWindow);
    frameN++;
    return 1;
}

int TheProject::cleanUp() {
    for (MaterialAdjust* pAdjust : appMaterialAdjustsList)
        delete pAdjust;
    appMaterialAdjustsList.clear();
    Texture::cleanUp();
    cleanUpShaders();
    cleanUpDrawJobs();
    cleanUpGLBuffers();
    for (NamedColor* pColor : appColorsList)
        delete pColor;
    appColorsList.clear();
    UISubj::cleanUp();
    return 1;
}
