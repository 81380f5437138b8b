// BenchmarkGL: one hidden window for every benchmark that needs GL, with the shaders the programs load.
#include "benchmarks/support/BenchmarkGL.h"

#include "app/ProgramEntry.h"
#include "data/FileLoader.h"
#include "model/ModelLoader.h"
#include "render/Shader.h"
#include "render/UISubj.h"
#include "tests/support/LoadListsGLTest.h"
#include "tests/support/LogCapture.h"

bool prepareGL() {
    // 0 means not tried yet. Any other result is kept for the whole process, so a negative one is
    // returned again without another attempt at a window.
    static int state = 0;
    if (state == 0) {
        state = openHiddenWindow("Kestrova benchmarks");
        // Set even when no window opened; the car benchmarks read the shipped data's path from it
        // after this call.
        appRootPath = executableFolder();
        LogCapture quiet;
        if (state > 0) {
            loadFlatShaders();
            initUI();
            loadSceneShaders(nullptr);
        }
    }
    return state > 0;
}

void loadInEveryRun(benchmark::State& state, const std::string& dataPath) {
    LoadLists lists;
    LogCapture quiet;
    for (auto _ : state) {
        ModelLoader::loadModel(&lists.subjs, &lists.jobs, &lists.buffers, dataPath, "", nullptr, nullptr);
        // Release belongs to each run, so that loads don't pile up in the shared lists.
        state.PauseTiming();
        lists.release();
        state.ResumeTiming();
    }
}
