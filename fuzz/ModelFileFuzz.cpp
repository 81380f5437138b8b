// Fuzz target: a model file loaded the way the programs load theirs, on the null GL driver. Each input
// goes through a whole program run except the window: flat shaders and UI, the project's set-up with
// this target's scene (the input as the one model, deployed like a car), one frame's updates, shadow
// pass and scene drawing, and the clean-up. After it every program-wide list must be empty and every
// GL object deleted; a draw past its buffers is a GL error of the null driver. Either stops the run.
// The author's tools' warnings are on too: what they read of a tag must hold on any input, as the load does.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/SceneSubj.h"
#include "app/TheProject.h"
#include "fuzz/FuzzSupport.h"
#include "model/AuthorWarnings.h"
#include "model/ModelLoader.h"
#include "tests/nullgl/HeadlessProgram.h"
#include "tests/nullgl/NullGL.h"

// The input sits beside the tourer's files, so that the names of the shipped models resolve from it.
static const char* const inputFolder = "/dt/models/cars/998_1929_deusenberg_j";
static const char* const inputName = "fuzz01.txt";

static const char* const targetName = "ModelFileFuzz";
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

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    printLogWhenAsked();
    authorWarningsOn = true;
    inputPath = makeFuzzDataRoot(inputFolder, inputName);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (writeFuzzInput(inputPath, data, size) < 0)
        return 0;
    stopFuzzRunIf(startHeadlessProgram() < 0, targetName, "glad did not take the null GL driver");
    TheProject::init();
    TheProject::drawScene();
    TheProject::cleanUp();
    stopFuzzRunIf(nullGLerrorsN() > 0, targetName, "GL error: " + nullGLlastError());
    std::string left = leftAfterCleanUp();
    stopFuzzRunIf(!left.empty(), targetName, "left after the clean-up: " + left);
    return 0;
}
