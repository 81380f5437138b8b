// How fast "group2line" sweeps a profile along a line: the wall of a 32-sided cylinder along a helix of many
// points, through the model loader. A sweep must stay linear in segments times profile size, so the
// triangles per second should hold as the line grows.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "builder/ModelBuilder.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ModelFileRun.h"
#include "tests/support/TempAppRoot.h"

namespace {

// A line marked "path" of n points on a helix of radius 50 rising 20 per turn, four turns in all: gentle
// bends, so every joint is mitred.
std::string helixLine(int pointsN) {
    std::string text = "<line mt_type=phong uColor=#808080 mark=path>\n";
    for (int pointN = 0; pointN < pointsN; pointN++) {
        float a = 4 * 6.2831853f * pointN / pointsN;
        text += "<p pxyz=" + std::to_string(50 * std::cos(a)) + "," + std::to_string(20 * a / 6.2831853f) + "," +
                std::to_string(50 * std::sin(a)) + "/>\n";
    }
    return text + "</line>\n";
}

// Runs the model file's tags against a fresh builder with its root group open; returns the triangles built.
size_t sweepOnce(const std::string& dataPath) {
    ModelBuilder builder;
    builder.lockGroup();
    runModelFile(&builder, dataPath);
    return builder.triangles.size();
}

void sweepAlongHelix(benchmark::State& state) {
    TempAppRoot root;
    root.writeFile("/dt/models/bench/sweep.txt", "<mt_type=phong uColor=#808080/>\n" +
                                                     helixLine(static_cast<int>(state.range(0))) +
                                                     "<group>\n<vs=cylinder whl=2,2,1 sectR=32/>\n<a=wrap/>\n"
                                                     "<group2line=path/>\n</group>\n");
    LogCapture quiet;
    size_t trianglesN = 0;
    for (auto _ : state)
        trianglesN = sweepOnce("/dt/models/bench/sweep.txt");
    state.counters["triangles"] = static_cast<double>(trianglesN);
    state.counters["triangles/s"] = benchmark::Counter(static_cast<double>(trianglesN) * state.iterations(),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(sweepAlongHelix)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
