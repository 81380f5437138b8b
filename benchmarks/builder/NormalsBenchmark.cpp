// How fast normals are calculated ("calc") and welded ("merge") on tiled surfaces of 10k, 100k and 1M
// triangles, in faces per second, each against the plain scans of tests/support/NormalsOracle.h where those
// still finish: both grow with the square of the mesh, the builder's versions with the mesh. The scans of
// 100k triangles take about half a minute (calc) and five seconds (merge), so they run once.
#include <benchmark/benchmark.h>

#include "builder/ModelBuilder.h"
#include "tests/support/NormalsOracle.h"

namespace {

// Everything selected, as a "do" tag over the whole model leaves the flags.
void selectAll(ModelBuilder* pMB) {
    for (Vertex* pVertex : pMB->vertices)
        pVertex->flag = 0;
    for (Triangle* pTriangle : pMB->triangles)
        pTriangle->flag = 0;
}

int calcByBuilder(ModelBuilder* pMB) {
    return pMB->calcNormals();
}
int calcByScans(ModelBuilder* pMB) {
    return oracleCalcNormals(pMB);
}
int mergeByBuilder(ModelBuilder* pMB) {
    return pMB->mergeNormals();
}
int mergeByScans(ModelBuilder* pMB) {
    return oracleMergeNormals(pMB);
}

// Runs the operation over a fresh surface of state.range(0) triangles, reselected before every run. The
// surface is calculated once first, so that welding meets calculated normals; a run changes nothing the
// next one depends on (positions stay on the grid, welded normals weld again).
void normals(benchmark::State& state, int (*operation)(ModelBuilder*)) {
    ModelBuilder builder;
    builder.lockGroup();
    int trianglesN = buildTiledSurface(&builder, static_cast<int>(state.range(0)));
    builder.calcNormals();
    for (auto _ : state) {
        state.PauseTiming();
        selectAll(&builder);
        state.ResumeTiming();
        operation(&builder);
        benchmark::DoNotOptimize(builder.vertices.data());
    }
    state.counters["triangles"] = trianglesN;
    state.counters["vertices"] = static_cast<double>(builder.vertices.size());
    state.counters["faces/s"] =
        benchmark::Counter(static_cast<double>(trianglesN) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(normals, calcNormals, calcByBuilder)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(normals, calcNormalsByScans, calcByScans)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(normals, calcNormalsByScans, calcByScans)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(normals, mergeNormals, mergeByBuilder)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(normals, mergeNormalsByScans, mergeByScans)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(normals, mergeNormalsByScans, mergeByScans)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
