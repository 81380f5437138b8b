// Fuzz target: a variant command script run as a deployed car runs its own, on the null GL driver. The
// tourer is loaded once; each input runs against a fresh copy of it (a second load of a model copies its
// subjects, which share its draw jobs), then a frame is drawn with the colours and materials the script
// chose, and the copy is deleted. A draw past its buffers is a GL error of the null driver and stops the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/SceneSubj.h"
#include "app/TheProject.h"
#include "data/TextUtils.h"
#include "fuzz/FuzzSupport.h"
#include "model/ModelLoader.h"
#include "render/Shader.h"
#include "tests/nullgl/HeadlessProgram.h"
#include "tests/nullgl/NullGL.h"

static const char* const modelFolder = "/dt/models/cars/998_1929_deusenberg_j";
static const char* const modelFile = "/dt/models/cars/998_1929_deusenberg_j/root01.txt";

static const char* const targetName = "CmdScriptFuzz";
static std::string inputPath;

// The scene set-up is not run here; the project's frame code still names it.
int TheProject::initScene(ProgressBar* /*pProgressBar*/) {
    return 1;
}

// The tourer stays loaded for the whole run: released at exit, before the leak checker looks.
static void releaseScene() {
    TheProject::cleanUp();
}

// Loads the tourer the way the programs do, so every copy has its named elements and materials.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    printLogWhenAsked();
    inputPath = makeFuzzDataRoot(modelFolder, "fuzz_deploy01.txt");
    stopFuzzRunIf(startHeadlessProgram() < 0, targetName, "glad did not take the null GL driver");
    loadSceneShaders(nullptr);
    TheProject::aimMainCamera(0, 4, 0);
    int modelN = ModelLoader::loadModel(&sceneSubjects, nullptr, nullptr, modelFile, "", nullptr, nullptr);
    stopFuzzRunIf(modelN < 0, targetName, "the tourer did not load");
    std::atexit(releaseScene);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (writeFuzzInput(inputPath, data, size) < 0)
        return 0;
    size_t subjectsN = sceneSubjects.size();
    int copyN = ModelLoader::loadModel(&sceneSubjects, nullptr, nullptr, modelFile, "", nullptr, nullptr);
    stopFuzzRunIf(copyN < 0, targetName, "the tourer could not be copied");
    SceneSubj* pCopy = sceneSubjects[copyN];
    SceneSubj::assignRoot(pCopy);
    copyText(pCopy->onDeployScript, sizeof(pCopy->onDeployScript), inputPath);
    pCopy->onDeploy();
    TheProject::drawScene();
    for (size_t subjN = subjectsN; subjN < sceneSubjects.size(); subjN++)
        delete sceneSubjects[subjN];
    sceneSubjects.resize(subjectsN);
    stopFuzzRunIf(nullGLerrorsN() > 0, targetName, "GL error: " + nullGLlastError());
    return 0;
}
