// How fast "a2mesh" lays a decal onto a large surface: a 20 x 10 rectangle over a flat face of about 10k and
// 100k triangles, through the model loader. The surface is built once; each round runs only the decal's
// file against it and then takes the pieces away again. Projection must stay linear in the selected
// triangles (their boxes turn most of them away), so the target triangles per second should hold as the
// surface grows.
#include <benchmark/benchmark.h>

#include <string>

#include "builder/ModelBuilder.h"
#include "model/ModelLoader.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempAppRoot.h"

namespace {

// Runs the model file's tags against the builder.
void runFile(ModelBuilder* pBuilder, const std::string& dataPath) {
    ModelLoader loader(nullptr, nullptr, nullptr, 0, nullptr, pBuilder, dataPath, nullptr);
    while (loader.nextTag())
        loader.processTag();
}

// Deletes what was added after the first counts.
void truncateTo(ModelBuilder* pBuilder, size_t verticesN, size_t trianglesN) {
    for (size_t vN = verticesN; vN < pBuilder->vertices.size(); vN++)
        delete pBuilder->vertices[vN];
    pBuilder->vertices.resize(verticesN);
    for (size_t tN = trianglesN; tN < pBuilder->triangles.size(); tN++)
        delete pBuilder->triangles[tN];
    pBuilder->triangles.resize(trianglesN);
}

// The first argument is the number of sections on each side of the face: it has twice its square in
// triangles. With the second argument 1 the decal selects its targets by mark, as a decal on a model does;
// the mark test of the selection then costs about as much as the projection itself.
void decalOntoFlatFace(benchmark::State& state) {
    TempAppRoot root;
    std::string sections = std::to_string(state.range(0));
    root.writeFile("/dt/models/bench/surface.txt", "<mt_type=phong uColor=#808080/>\n<vs=box whl=100,100,0 sectX=" +
                                                       sections + " sectY=" + sections + "/>\n<a=front mark=body/>\n");
    std::string targets = state.range(1) != 0 ? "all markedAs=body" : "all";
    root.writeFile("/dt/models/bench/decal.txt", "<a2mesh wh=20,10 " + targets + " pxyz=10,5,0 detachBy=0.01/>\n");
    LogCapture quiet;
    ModelBuilder builder;
    builder.lockGroup();
    runFile(&builder, "/dt/models/bench/surface.txt");
    size_t verticesN = builder.vertices.size();
    size_t trianglesN = builder.triangles.size();
    size_t piecesN = 0;
    for (auto _ : state) {
        runFile(&builder, "/dt/models/bench/decal.txt");
        state.PauseTiming();
        piecesN = builder.triangles.size() - trianglesN;
        truncateTo(&builder, verticesN, trianglesN);
        state.ResumeTiming();
    }
    state.counters["targets"] = static_cast<double>(trianglesN);
    state.counters["pieces"] = static_cast<double>(piecesN);
    state.counters["targets/s"] =
        benchmark::Counter(static_cast<double>(trianglesN) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(decalOntoFlatFace)->ArgsProduct({{71, 224}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace
