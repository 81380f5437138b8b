// How loading grows with the model: a model of 1, 4 and 16 copies of the 1929 car (included side by side)
// through loadModel, draw jobs and all. Loading must stay linear: 16 copies should take at most about
// 16 times as long as one. Needs a display for its hidden GL window (scripts/with_display.sh).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/ProgramEntry.h"
#include "app/SceneSubj.h"
#include "data/FileLoader.h"
#include "model/ModelLoader.h"
#include "render/DrawJob.h"
#include "render/Shader.h"
#include "render/UISubj.h"
#include "tests/support/LoadListsGLTest.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempAppRoot.h"

namespace {

const char* const carFile = "/dt/models/cars/998_1929_deusenberg_j/root01.txt";

// A model file that includes the car copiesN times in a row along X.
std::string copiesModel(int copiesN) {
    std::string text = "<model>\n";
    for (int copyN = 0; copyN < copiesN; copyN++)
        text += "<include=\"" + std::string(carFile) + "\" px=" + std::to_string(copyN * 40) + " />\n";
    return text + "</model>\n";
}

// The GL context and the shaders, made once for all runs; false without a display.
bool prepareGL() {
    static int state = 0;
    if (state == 0) {
        state = openHiddenWindow("Kestrova benchmarks");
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

void loadCopiesOfTheCar(benchmark::State& state) {
    if (!prepareGL()) {
        state.SkipWithError("no display for a GL context");
        return;
    }
    int copiesN = static_cast<int>(state.range(0));
    std::string shippedData = appRootPath + "/dt";
    TempAppRoot root;
    root.linkFolder("/dt/models/cars", shippedData + "/models/cars");
    root.writeFile("/dt/models/bench/copies.txt", copiesModel(copiesN));
    LoadLists lists;
    LogCapture quiet;
    for (auto _ : state) {
        ModelLoader::loadModel(&lists.subjs, &lists.jobs, &lists.buffers, "/dt/models/bench/copies.txt", "", nullptr,
                               nullptr);
        state.PauseTiming();
        lists.release();
        state.ResumeTiming();
    }
    state.counters["copies"] = copiesN;
}
BENCHMARK(loadCopiesOfTheCar)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
