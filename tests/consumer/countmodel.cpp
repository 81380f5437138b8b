// kestrova_consumer: loads one model file through the engine, as a program of another project would, and
// prints what it built in modelcheck's words ("PATH: 8 subjects, 28 draw jobs"), then how many messages the
// load logged. It reads the data (shaders and models) from the folder DATA_ROOT names, holding dt/.
//   kestrova_consumer [MODEL]   (a data path; the 1929 tourer when not given)
// Exit code: 0 loaded without a message, 1 messages or no model, 3 no GL context.
#include <cstdio>
#include <string>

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

// This program has no scene: it loads its one model itself.
int TheProject::initScene(ProgressBar* /*pProgressBar*/) {
    return 1;
}

int main(int argc, char** argv) {
    std::string modelPath = argc > 1 ? argv[1] : "/dt/models/cars/998_1929_deusenberg_j/root01.txt";
    // Shaders, textures and buffers need a GL context.
    if (openHiddenWindow("kestrova_consumer") < 0) {
        std::fprintf(stderr, "kestrova_consumer: no display for a GL context\n");
        return 3;
    }
    appRootPath = DATA_ROOT;
    loadFlatShaders();
    initUI();
    loadSceneShaders(nullptr);
    // Only the model's load is told: building the shaders logs each group it builds.
    setLogSink([](const char* text) { std::fputs(text, stdout); });
    int messagesBeforeN = loggedMessagesN();
    size_t jobsBeforeN = drawJobs.size();
    int rootN = ModelLoader::loadModel(&sceneSubjects, nullptr, nullptr, modelPath, "", nullptr, nullptr);
    if (rootN >= 0)
        std::printf("%s: %d subjects, %d draw jobs\n", modelPath.c_str(),
                    static_cast<int>(sceneSubjects.size()) - rootN, static_cast<int>(drawJobs.size() - jobsBeforeN));
    else
        std::printf("%s: no model\n", modelPath.c_str());
    int messagesN = loggedMessagesN() - messagesBeforeN;
    std::printf("%d messages\n", messagesN);
    setLogSink(nullptr);
    TheProject::cleanUp();
    glfwTerminate();
    return (rootN >= 0 && messagesN == 0) ? 0 : 1;
}
