// Fuzz target: a variant command script run as a deployed car runs its own, on the null GL driver. The
// tourer is loaded once; each input runs against a fresh copy of it (a second load of a model copies its
// subjects, which share its draw jobs), then a frame is drawn with the colours and materials the script
// chose, and the copy is deleted. A draw past its buffers is a GL error of the null driver and stops the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Diagnostics.h"
#include "app/SceneSubj.h"
#include "app/TheProject.h"
#include "fuzz/FuzzDataRoot.h"
#include "model/Material.h"  // copyText
#include "model/ModelLoader.h"
#include "render/Shader.h"
#include "tests/nullgl/HeadlessProgram.h"
#include "tests/nullgl/NullGL.h"

static const char* const modelFolder = "/dt/models/cars/998_1929_deusenberg_j";
static const char* const modelFile = "/dt/models/cars/998_1929_deusenberg_j/root01.txt";

static std::string inputPath;

// The scene set-up is not run here; the project's frame code still names it.
int TheProject::initScene(ProgressBar* /*pProgressBar*/) {
    return 1;
}

static void stopIf(bool failed, const std::string& what) {
    if (!failed)
        return;
    std::fprintf(stderr, "CmdScriptFuzz: %s\n", what.c_str());
    std::abort();
}

// The tourer stays loaded for the whole run: released at exit, before the leak checker looks.
static void releaseScene() {
    TheProject::cleanUp();
}

static void printMessage(const char* text) {
    std::fputs(text, stderr);
}

// Loads the tourer the way the programs do, so every copy has its named elements and materials.
// With KESTROVA_FUZZ_LOG set, the engine's messages are printed.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    if (std::getenv("KESTROVA_FUZZ_LOG") != nullptr)
        setLogSink(printMessage);
    inputPath = makeFuzzDataRoot(modelFolder, "fuzz_deploy01.txt");
    stopIf(startHeadlessProgram() < 0, "glad did not take the null GL driver");
    loadSceneShaders(nullptr);
    TheProject::aimMainCamera(0, 4, 0);
    stopIf(ModelLoader::loadModel(&sceneSubjects, nullptr, nullptr, modelFile, "", nullptr, nullptr) < 0,
           "the tourer did not load");
    std::atexit(releaseScene);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (writeFuzzInput(inputPath, data, size) < 0)
        return 0;
    size_t subjectsN = sceneSubjects.size();
    int copyN = ModelLoader::loadModel(&sceneSubjects, nullptr, nullptr, modelFile, "", nullptr, nullptr);
    stopIf(copyN < 0, "the tourer could not be copied");
    SceneSubj* pCopy = sceneSubjects[copyN];
    SceneSubj::assignRoot(pCopy);
    copyText(pCopy->onDeployScript, sizeof(pCopy->onDeployScript), inputPath);
    pCopy->onDeploy();
    drawHeadlessFrame();
    for (size_t subjN = subjectsN; subjN < sceneSubjects.size(); subjN++)
        delete sceneSubjects[subjN];
    sceneSubjects.resize(subjectsN);
    stopIf(nullGLerrorsN() > 0, "GL error: " + nullGLlastError());
    return 0;
}
