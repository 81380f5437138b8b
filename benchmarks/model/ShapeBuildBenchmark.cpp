// How fast the loader builds shape faces: a rounded box with many sections and a cylinder with many
// sections, each from a shape tag of a model file. Building must stay linear in the vertices it makes,
// so the vertices per second should hold as the sections grow.
#include <benchmark/benchmark.h>

#include <string>

#include "builder/ModelBuilder.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ModelFileRun.h"
#include "tests/support/TempAppRoot.h"

namespace {

// Runs the model file's tags against a fresh builder with its root group open; returns the vertices built.
size_t buildOnce(const std::string& dataPath) {
    ModelBuilder builder;
    builder.lockGroup();
    runModelFile(&builder, dataPath);
    return builder.vertices.size();
}

// Builds the shape the text describes over and over, counting vertices per second.
void buildShape(benchmark::State& state, const std::string& text) {
    TempAppRoot root;
    root.writeFile("/dt/models/bench/shape.txt", "<mt_type=phong uColor=#808080/>\n" + text);
    LogCapture quiet;
    size_t verticesN = 0;
    for (auto _ : state)
        verticesN = buildOnce("/dt/models/bench/shape.txt");
    state.counters["vertices"] = static_cast<double>(verticesN);
    state.counters["vertices/s"] = benchmark::Counter(static_cast<double>(verticesN) * state.iterations(),
                                                      benchmark::Counter::kIsRate);
}

void sectionedTankBox(benchmark::State& state) {
    std::string sections = std::to_string(state.range(0));
    buildShape(state, "<vs=box_tank whl=40,20,60 ext=2 sectR=8 sectX=" + sections + " sectY=" + sections +
                          " sectZ=" + sections + "/>\n<a=\"front all,back all,left all,right all,top all,bottom all\"/>\n");
}
BENCHMARK(sectionedTankBox)->Arg(25)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void cylinderWithManySections(benchmark::State& state) {
    std::string sections = std::to_string(state.range(0));
    buildShape(state, "<vs=cylinder whl=10,10,40 sectR=" + sections + " sectZ=" + sections +
                          "/>\n<a=wrap,front,back/>\n");
}
BENCHMARK(cylinderWithManySections)->Arg(50)->Arg(200)->Arg(600)->Unit(benchmark::kMillisecond);

}  // namespace
