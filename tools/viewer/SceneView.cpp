// kestrova_view: shows one model file, given on the command line, and loads it again whenever a file it
// read changes; or, with --snapshot, writes one frame of it to a PNG file. The work is in ModelViewer.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cstdio>
#include <string>
#include <vector>

#include "app/Diagnostics.h"
#include "app/ProgramEntry.h"
#include "app/TheProject.h"
#include "model/AuthorWarnings.h"
#include "render/Shader.h"
#include "tools/viewer/ModelViewer.h"

// The author reads the load's messages where the viewer was started.
static void printMessage(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// The messages are printed from the first load on: what the start logs before it (the shader groups
// made, the data folder) tells a model author nothing.
int TheProject::initScene(ProgressBar* pProgressBar) {
    setLogSink(printMessage);
    loadViewedModel(&theViewer, pProgressBar);
    return 1;
}

#ifdef __EMSCRIPTEN__
// The page's script shows a model: one of its list, or the model file of a folder the author dropped on it.
extern "C" EMSCRIPTEN_KEEPALIVE int kestrovaViewModel(const char* pModelPath) {
    return viewModelFile(&theViewer, pModelPath);
}
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    ViewerOptions options;
    std::string error;
    if (parseViewerOptions(args, &options, &error) < 0) {
        std::fprintf(stderr, "kestrova_view: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::printf("%s\n", viewerUsageText);
        return 0;
    }
    authorWarningsOn = options.warnings;
    readPictureSettings();
    // before any shader is built: the wide-line twins are set up only while it is on
    if (options.linesAsQuads)
        wideLinesAsQuads = true;
    if (!options.snapshotPath.empty())
        return runViewerSnapshot(&theViewer, options);
    return runViewerWindow(&theViewer, options);
}
