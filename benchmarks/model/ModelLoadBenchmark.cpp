// How loading grows with the model: a model of 1, 4 and 16 copies of the 1929 car (included side by side)
// through loadModel, draw jobs and all. It does not stay linear: the car's projections select their
// targets by mark with "all", over the whole model, so each copy walks the copies before it too (16
// copies took about 35 times as long as one, most of it reading the vertices' marks). And a small file
// that puts 200 "mark" tags on 600 thousand vertices, which must load in under a second. Needs a display
// for its hidden GL window (scripts/with_display.sh).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "benchmarks/support/BenchmarkGL.h"
#include "data/FileLoader.h"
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
    loadInEveryRun(state, "/dt/models/bench/copies.txt");
    state.counters["copies"] = copiesN;
}
BENCHMARK(loadCopiesOfTheCar)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

// A file of some 5 KB: a sheet of 607202 vertices (the front and back of a box, 550 x 550 sections each),
// then 200 "mark" tags: most on all of them, some on those already marked and some on those right of the
// middle. The marks texts are full after the first twenty or so.
std::string manyMarksModel() {
    std::string text = "<model>\n<mt_type=phong uColor=#886644 />\n"
                       "<a=front,back vs=box whl=10,10,10 sectX=550 sectY=550 />\n";
    for (int markN = 0; markN < 200; markN++) {
        std::string name = "m" + std::to_string(markN);
        if (markN % 10 == 5)
            text += "<mark=" + name + ",n" + std::to_string(markN) + " markedAs=m0 />\n";
        else if (markN % 10 == 7)
            text += "<mark=" + name + " fromX=0 />\n";
        else
            text += "<mark=" + name + " all />\n";
    }
    return text + "</model>\n";
}

void loadManyMarks(benchmark::State& state) {
    if (!prepareGL()) {
        state.SkipWithError("no display for a GL context");
        return;
    }
    TempAppRoot root;
    std::string text = manyMarksModel();
    root.writeFile("/dt/models/bench/marks.txt", text);
    loadInEveryRun(state, "/dt/models/bench/marks.txt");
    state.counters["file bytes"] = static_cast<double>(text.size());
}
BENCHMARK(loadManyMarks)->Unit(benchmark::kMillisecond);

}  // namespace
