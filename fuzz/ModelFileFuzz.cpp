// Fuzz target: a model file loaded the way the programs load theirs, on the null GL driver. Each input
// goes through a whole program run except the window: flat shaders and UI, the project's set-up with
// this target's scene (the input as the one model, deployed like a car), one frame's updates, shadow
// pass and scene drawing, and the clean-up. After it every program-wide list must be empty and every
// GL object deleted; a draw past its buffers is a GL error of the null driver. Either stops the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Diagnostics.h"
#include "app/SceneSubj.h"
#include "app/TheProject.h"
#include "fuzz/FuzzDataRoot.h"
#include "model/Material.h"
#include "model/ModelLoader.h"
#include "render/DepthMap.h"
#include "render/DrawJob.h"
#include "render/Shader.h"
#include "render/Texture.h"
#include "render/UISubj.h"
#include "tests/nullgl/NullGL.h"

// The input sits beside the tourer's files, so that the names of the shipped models resolve from it.
static const char* const inputFolder = "/dt/models/cars/998_1929_deusenberg_j";
static const char* const inputName = "fuzz01.txt";

static std::string inputPath;

// The scene: the input as kestrova_tolvan's car.
int TheProject::initScene(ProgressBar* pProgressBar) {
    int modelN = ModelLoader::loadModel(&sceneSubjects, nullptr, nullptr, std::string(inputFolder) + "/" + inputName,
                                        "", pProgressBar, nullptr);
    if (modelN >= 0) {
        SceneSubj* pModel = sceneSubjects[modelN];
        pModel->ownSpeed.setDegrees(0, 1, 0);
        SceneSubj::assignRoot(pModel);
        pModel->onDeploy();
    }
    return aimMainCamera(0, 4, 0);
}

// The scene's part of one frame, without the window: updates, shadow pass, visible subjects drawn.
static void drawOneFrame() {
    size_t subjectsN = sceneSubjects.size();
    for (SceneSubj* pSubj : sceneSubjects)
        if (pSubj != nullptr && pSubj->hidden <= 0)
            pSubj->frameUpdate();
    for (SceneSubj* pSubj : sceneSubjects)
        if (pSubj != nullptr && pSubj->hidden <= 0 && pSubj->djTotalN >= 1 && pSubj->castsShadow != 0)
            shadowCasters.push_back(pSubj);
    renderShadowPass();
    TheProject::renderScene(subjectsN);
}

static void stopIf(bool failed, const char* what) {
    if (!failed)
        return;
    std::fprintf(stderr, "ModelFileFuzz: %s\n", what);
    std::abort();
}

static void checkAllReleased() {
    stopIf(!sceneSubjects.empty() || !drawJobs.empty() || !glBuffers.empty() || !shaders.empty() || !textures.empty() ||
               !appColorsList.empty() || !appMaterialAdjustsList.empty() || !uiSubjects.empty() || !shadowCasters.empty(),
           "a program-wide list is not empty after the clean-up");
    stopIf(nullGLliveObjects().total() != 0, "GL objects are left after the clean-up");
}

static void printMessage(const char* text) {
    std::fputs(text, stderr);
}

// With KESTROVA_FUZZ_LOG set, the engine's messages are printed: for reading what one input does.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    if (std::getenv("KESTROVA_FUZZ_LOG") != nullptr)
        setLogSink(printMessage);
    inputPath = makeFuzzDataRoot(inputFolder, inputName);
    stopIf(loadNullGL() < 0, "glad did not take the null GL driver");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (writeFuzzInput(inputPath, data, size) < 0)
        return 0;
    loadNullGL();
    loadFlatShaders();
    initUI();
    TheProject::init();
    drawOneFrame();
    TheProject::cleanUp();
    if (nullGLerrorsN() > 0) {
        std::fprintf(stderr, "ModelFileFuzz: GL error: %s\n", nullGLlastError().c_str());
        std::abort();
    }
    checkAllReleased();
    return 0;
}
