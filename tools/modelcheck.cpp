// modelcheck: loads model files the way the programs do and prints every message the load logs,
// then what came of it. For model authors: run it on a file before showing it.
//   modelcheck /dt/models/cars/998_1929_deusenberg_j/root01.txt [more data paths]
// Data paths resolve against this tool's folder, as they do for the programs beside it.
#include <unistd.h>

#include <cstdio>

#include "app/Diagnostics.h"
#include "app/GLplatform.h"
#include "app/ProgramEntry.h"
#include "app/SceneSubj.h"
#include "app/TheProject.h"
#include "data/FileLoader.h"
#include "model/ModelLoader.h"
#include "render/DrawJob.h"
#include "render/Shader.h"
#include "render/UISubj.h"

// The tool has no scene of its own: it loads the files it is given.
int TheProject::initScene(ProgressBar* /*pProgressBar*/) {
    return 1;
}

static void printMessage(const char* text) {
    std::fputs(text, stdout);
}

// A hidden window gives the GL context that shaders, textures and buffers need.
static bool openHiddenContext() {
    if (!glfwInit())
        return false;
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 2);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    mainWindow = glfwCreateWindow(640, 480, "modelcheck", nullptr, nullptr);
    if (mainWindow == nullptr)
        return false;
    glfwMakeContextCurrent(mainWindow);
    gladLoadGLES2(reinterpret_cast<GLADloadfunc>(glfwGetProcAddress));
    return true;
}

static void printSummary(const char* dataPath, int rootN, size_t subjectsBefore) {
    if (rootN < 0) {
        std::printf("%s: no model\n", dataPath);
        return;
    }
    const SceneSubj* pRoot = sceneSubjects[rootN];
    std::printf("%s: %d subjects, %d draw jobs; box from (%.2f, %.2f, %.2f) to (%.2f, %.2f, %.2f)\n", dataPath,
                static_cast<int>(sceneSubjects.size() - subjectsBefore), static_cast<int>(drawJobs.size()),
                pRoot->gabarit.bbMin[0], pRoot->gabarit.bbMin[1], pRoot->gabarit.bbMin[2], pRoot->gabarit.bbMax[0],
                pRoot->gabarit.bbMax[1], pRoot->gabarit.bbMax[2]);
}

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: modelcheck DATA_PATH...  (e.g. /dt/models/cars/x/root01.txt)\n");
        return 2;
    }
    if (!openHiddenContext()) {
        std::fprintf(stderr, "modelcheck: no display for a GL context (try scripts/with_display.sh)\n");
        return 1;
    }
    char executable[4096];
    ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
    appRootPath = folderOfExecutable(std::string(executable, length < 0 ? 0 : static_cast<size_t>(length)));
    loadFlatShaders();
    initUI();
    loadSceneShaders(nullptr);
    setLogSink(printMessage);
    for (int i = 1; i < argc; i++) {
        size_t subjectsBefore = sceneSubjects.size();
        int rootN = ModelLoader::loadModel(&sceneSubjects, nullptr, nullptr, argv[i], "", nullptr, nullptr);
        printSummary(argv[i], rootN, subjectsBefore);
    }
    setLogSink(nullptr);
    TheProject::cleanUp();
    glfwTerminate();
    return 0;
}
