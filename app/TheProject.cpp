// TheProject: the frame loop, the per-frame window check and the frame's fixed order of stages.
// Leans on GLFW for the window and on the main camera for the screen size.
#include "app/TheProject.h"

#include <unistd.h>  // access, whether the step file's folder may be written

#include <algorithm>
#include <cerrno>  // program_invocation_short_name, for the notice
#include <cstdio>

#include "app/Camera.h"
#include "app/Clock.h"
#include "app/Diagnostics.h"
#include "app/FrameLoop.h"
#include "app/FrameTimings.h"
#include "app/GLplatform.h"
#include "app/SceneSubj.h"
#include "app/StartupTimings.h"
#include "data/FileLoader.h"
#include "data/ListUtils.h"
#include "data/TextUtils.h"
#include "model/Material.h"
#include "model/ModelLoader.h"
#include "render/DepthMap.h"
#include "render/DrawJob.h"
#include "render/FramePicture.h"
#include "render/ProgressBar.h"
#include "render/Shader.h"
#include "render/Texture.h"
#include "render/UISubj.h"

// Draws the first frame with its time told apart from the rest of start-up, then reports start-up.
static void drawFirstFrame() {
    {
        StartupWorkScope firstFrame(workFirstFrame);
        TheProject::drawFrame();
    }
    markStartupStage(&startupTimings, "first-frame");
    reportStartupWork(&startupTimings);
}

// The frame function of the loop: one frame, until the window is to close.
static int drawNextFrame(void* /*pData*/) {
    if (exitApp)
        return 0;
    if (TheProject::frameDue())
        TheProject::drawFrame();
    return 1;
}

int TheProject::run() {
    init();
    // The programs' log goes nowhere: a scene that cannot be drawn would show a black window and say nothing.
    std::string fault = sceneFault();
    if (!fault.empty())
        std::fprintf(stderr, "%s: the scene cannot be drawn as loaded: %s\n", program_invocation_short_name,
                     fault.c_str());
    if (!exitApp) {
        drawFirstFrame();
        runFrameLoop(drawNextFrame, nullptr);
    }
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

// The loading bar's step file, in dt/cfg/ beside the data; empty where this user may not write the folder it
// would go in (the nearest of dt/cfg/, dt/ and the root that exists): an installed dt/ belongs to the system,
// and the bar then starts from its default count and stores none, without a message for each start.
static std::string progressBarStepFile() {
    const std::string folders[] = {appRootPath + "/dt/cfg", appRootPath + "/dt", appRootPath};
    for (const std::string& folder : folders)
        if (access(folder.c_str(), F_OK) == 0)
            return access(folder.c_str(), W_OK) == 0 ? appRootPath + "/dt/cfg/progressbar00.bin" : "";
    return "";
}

int TheProject::init() {
    ProgressBar* pProgressBar = new ProgressBar(progressBarStepFile());
    exitApp = false;
    frameN = 0;
    loadSceneShaders(pProgressBar);
    markStartupStage(&startupTimings, "programs-built");
    setSceneGLstate();
    initScene(pProgressBar);
    markStartupStage(&startupTimings, "models-loaded");
    dirToMainLight[0] = -1;
    dirToMainLight[1] = 1;
    dirToMainLight[2] = 0.5f;
    normalizeVector3(dirToMainLight);
    setUpDepthMap();
    ProgressBar::nextStep(pProgressBar, "");
    // The bar is a UI subject: deleting it stores the step count for the next start.
    UISubj::cleanUp();
    filesReadList.clear();
    return 1;
}

// The message on one line (its line ends as " / ") and at most maxBytes long.
static std::string onOneLine(std::string text, size_t maxBytes) {
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at))
        text.replace(at, 1, " / ");
    return text.size() > maxBytes ? text.substr(0, maxBytes) + "..." : text;
}

// The first message kept that names one of the files (the paths' last parts), or else tells of an error.
static std::string firstMessageAbout(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        std::string message = firstKeptMessage(path.substr(path.rfind('/') + 1));
        if (!message.empty())
            return message;
    }
    return firstKeptMessage("");
}

std::string TheProject::sceneFault() {
    std::vector<std::string> faults;
    std::vector<std::string> firstFiles;  // of the first fault
    for (const std::string& sources : unbuiltShaderSources) {
        faults.push_back("the shader programs of " + sources + " did not build");
        if (firstFiles.empty())
            firstFiles = splitString(sources, " and ");
    }
    for (const std::string& path : unreadModelFiles) {
        faults.push_back("the model file " + path + " cannot be read");
        if (firstFiles.empty())
            firstFiles.push_back(path);
    }
    if (faults.empty())
        return "";
    std::string fault = faults[0];
    if (faults.size() > 1)
        fault += " (and " + std::to_string(faults.size() - 1) + " more)";
    std::string message = firstMessageAbout(firstFiles);
    if (!message.empty())
        fault += "; first message: " + onOneLine(message, 300);
    return fault;
}

int TheProject::aimMainCamera(float lookAtX, float lookAtY, float lookAtZ) {
    mainCamera.ownCoords.setDegrees(30, 180, 0);
    mainCamera.viewAngle = 20;
    mainCamera.stageSize[0] = 85;
    mainCamera.stageSize[1] = 55;
    mainCamera.lookAtPoint[0] = lookAtX;
    mainCamera.lookAtPoint[1] = lookAtY;
    mainCamera.lookAtPoint[2] = lookAtZ;
    return Camera::focusOnStage(&mainCamera);
}

// A minimised window reports 0 x 0, a window may be 0 wide or 0 high: an aspect of 0 or one divided
// by 0 would leave the camera undefined, so it keeps its last aspect until the window has a size again.
int TheProject::setScreenSize(int width, int height) {
    mainCamera.screenWidth = static_cast<float>(width);
    mainCamera.screenHeight = static_cast<float>(height);
    if (width <= 0 || height <= 0)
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

// A subject that takes part in this frame: present and not hidden.
static bool isLive(const SceneSubj* pSubj) {
    return pSubj != nullptr && pSubj->hidden <= 0;
}

// Moves and turns every live subject among the first subjectsN, in list order (parents first).
static void updateSubjects(size_t subjectsN) {
    for (size_t i = 0; i < subjectsN; i++)
        if (isLive(sceneSubjects[i]))
            sceneSubjects[i]->frameUpdate();
}

// Draws every live subject with draw jobs into the depth map, whether in view or not.
static void castShadows(size_t subjectsN) {
    for (size_t i = 0; i < subjectsN; i++) {
        SceneSubj* pSubj = sceneSubjects[i];
        if (isLive(pSubj) && pSubj->djTotalN >= 1 && pSubj->castsShadow != 0)
            shadowCasters.push_back(pSubj);
    }
    renderShadowPass();
}

// The direction translucent surfaces are lit through: the light's, mirrored towards the viewer.
static void computeDirToTranslucent(float* dirToTranslucent) {
    float inView[4];
    multiplyMatrixByVector(inView, mainCamera.mViewProjection, dirToMainLight, 0);
    float zSign = inView[2] <= 0 ? 1.0f : -1.0f;
    dirToTranslucent[0] = -dirToMainLight[0];
    dirToTranslucent[1] = -dirToMainLight[1];
    dirToTranslucent[2] = zSign * dirToMainLight[2] * 0.5f;
    normalizeVector3(dirToTranslucent);
}

// Screen boxes and in-view states of every live subject among the first subjectsN.
static void testVisibility(size_t subjectsN) {
    for (size_t i = 0; i < subjectsN; i++)
        if (isLive(sceneSubjects[i]))
            SceneSubj::computeScreenBox(sceneSubjects[i], mainCamera.mViewProjection);
}

// 0 all draw jobs opaque, 1 all blended, 2 both; a job is blended by its base material.
static int workOutTransparencyKind(const SceneSubj* pSubj) {
    const std::vector<DrawJob*>& jobs = *orProgramWide(pSubj->pDrawJobs, &drawJobs);
    bool anyOpaque = false;
    bool anyBlended = false;
    for (int i = 0; i < pSubj->djTotalN; i++) {
        int drawJobN = pSubj->djStartN + i;
        if (drawJobN < 0 || drawJobN >= static_cast<int>(jobs.size()))
            break;
        if (jobs[drawJobN]->mt.uAlphaBlending > 0)
            anyBlended = true;
        else
            anyOpaque = true;
    }
    if (!anyBlended)
        return 0;
    return anyOpaque ? 2 : 1;
}

// Fills the opaque list (nearest first) and the transparent list (farthest first) with the visible
// subjects; a mixed subject goes into both.
static void sortVisibleSubjects(size_t subjectsN, std::vector<SceneSubj*>* pOpaque, std::vector<SceneSubj*>* pTransparent) {
    for (size_t i = 0; i < subjectsN; i++) {
        SceneSubj* pSubj = sceneSubjects[i];
        if (!isLive(pSubj) || pSubj->djTotalN < 1 || pSubj->inViewState < 0)
            continue;
        if (pSubj->transparencyKind < 0)
            pSubj->transparencyKind = workOutTransparencyKind(pSubj);
        if (pSubj->transparencyKind != 1)
            pOpaque->push_back(pSubj);
        if (pSubj->transparencyKind != 0)
            pTransparent->push_back(pSubj);
    }
    std::stable_sort(pOpaque->begin(), pOpaque->end(),
                     [](const SceneSubj* a, const SceneSubj* b) { return a->screenBoxMin[2] < b->screenBoxMin[2]; });
    std::stable_sort(pTransparent->begin(), pTransparent->end(),
                     [](const SceneSubj* a, const SceneSubj* b) { return a->screenBoxMin[2] > b->screenBoxMin[2]; });
}

int TheProject::renderScene(size_t subjectsN) {
    float dirToTranslucent[3];
    computeDirToTranslucent(dirToTranslucent);
    testVisibility(subjectsN);
    std::vector<SceneSubj*> opaque;
    std::vector<SceneSubj*> transparent;
    sortVisibleSubjects(subjectsN, &opaque, &transparent);
    for (SceneSubj* pSubj : opaque)
        pSubj->render(&mainCamera, dirToMainLight, dirToTranslucent, 0);
    for (SceneSubj* pSubj : transparent)
        pSubj->render(&mainCamera, dirToMainLight, dirToTranslucent, 1);
    return 1;
}

int TheProject::drawScene() {
    size_t subjectsN = sceneSubjects.size();
    updateSubjects(subjectsN);
    castShadows(subjectsN);
    beginWindowPass();
    renderScene(subjectsN);
    return 1;
}

// In a page lastFrameMillis is when the frame drawn was due, not when it was drawn: each frame falls due an
// interval after the last one did, so that the browser's calls, which come at the display's rate and not
// quite evenly, give the programs' rate on the whole. A page held up for more than an interval (a tab in
// the background) starts its schedule afresh rather than catching up.
static void keepBrowserSchedule() {
    uint64_t now = getMillis();
    uint64_t interval = static_cast<uint64_t>(frameIntervalMillis);
    lastFrameMillis = lastFrameMillis + 2 * interval < now ? now : lastFrameMillis + interval;
}

// Shows the frame drawn at its time. It is handed to the driver first, so that the rasteriser works through
// it while the loop waits, rather than at the swap after the wait, which would then come late. In a page
// the browser shows it when the frame function returns.
static void swapWhenDue() {
    if (browserPacesFrames() > 0) {
        keepBrowserSchedule();
        return;
    }
    glFlush();
    int64_t waitStartMicros = frameTimings.enabled ? frameTimings.pClock() : 0;
    waitForFrameInterval();
    int64_t swapStartMicros = frameTimings.enabled ? frameTimings.pClock() : 0;
    glfwSwapBuffers(mainWindow);
    if (frameTimings.enabled)
        recordFrameTimes(&frameTimings, waitStartMicros, swapStartMicros, frameTimings.pClock());
}

// The browser calls for frames at the display's rate, often twice the programs' own: a frame is due on the
// first call that comes within half a display frame (at 60 a second) of its time, the others pass.
bool TheProject::frameDue() {
    const uint64_t earlinessMillis = 8;
    return browserPacesFrames() == 0 ||
           getMillis() + earlinessMillis >= lastFrameMillis + static_cast<uint64_t>(frameIntervalMillis);
}

// Writes the picture of the frame just drawn when it is the one asked for. On the desktop the program has
// then done what it was run for and closes; a page goes on.
static void takeAskedPicture() {
    if (pictureFrameN <= 0 || frameN + 1 != pictureFrameN)
        return;
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(mainWindow, &width, &height);
    if (writeSnapshot(picturePath, width, height) < 0)
        std::fprintf(stderr, "%s: can't write the picture of frame %d to %s\n", program_invocation_short_name,
                     pictureFrameN, picturePath.c_str());
    if (browserPacesFrames() == 0)
        exitApp = true;
}

int TheProject::drawFrame() {
    pollWindowEvents();
    drawScene();
    for (UISubj* pUISubj : uiSubjects)
        pUISubj->render();
    takeAskedPicture();
    swapWhenDue();
    frameN++;
    return 1;
}

int TheProject::releaseLoadedModels() {
    deleteRecords(&sceneSubjects);
    deleteRecords(&appMaterialAdjustsList);
    deleteRecords(&appColorsList);
    Texture::cleanUp();
    depthMapTexN = -1;  // its texture is gone: a texture loaded later must not be taken for it
    unreadModelFiles.clear();
    return 1;
}

int TheProject::cleanUp() {
    releaseLoadedModels();
    cleanUpShaders();
    cleanUpDrawJobs();
    cleanUpGLBuffers();
    UISubj::cleanUp();
    return 1;
}
