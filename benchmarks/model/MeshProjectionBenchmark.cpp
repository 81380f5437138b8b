// How fast the projections work on a large surface, through the model loader: "a2mesh" lays a 20 x 10
// decal over a flat face of about 10k and 100k triangles, "points2mesh" drops a grid of points onto it and
// "line2mesh" drapes a long line over it. The surface is built once; each round runs only the projection's
// file against it and then takes what it added away again. Projection must stay linear in the selected
// triangles (their boxes turn most of them away), so the target triangles per second should hold as the
// surface grows.
#include <benchmark/benchmark.h>

#include <string>

#include "builder/ModelBuilder.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ModelFileRun.h"
#include "tests/support/TempAppRoot.h"

namespace {

// Deletes what was added after the first counts.
void truncateTo(ModelBuilder* pBuilder, size_t verticesN, size_t trianglesN) {
    for (size_t vN = verticesN; vN < pBuilder->vertices.size(); vN++)
        delete pBuilder->vertices[vN];
    pBuilder->vertices.resize(verticesN);
    for (size_t tN = trianglesN; tN < pBuilder->triangles.size(); tN++)
        delete pBuilder->triangles[tN];
    pBuilder->triangles.resize(trianglesN);
}

// What one round of a projection added to the surface, and the surface's own triangles.
struct ProjectionRound {
    size_t targetsN = 0;
    size_t verticesAddedN = 0;
    size_t trianglesAddedN = 0;
};

// Builds a flat face 100 across of the given sections on each side (twice their square in triangles,
// marked "body"), as many copies of it as asked stacked on one another, then runs the projection's file
// against it in every round of the benchmark, taking what the round added away again while the clock is
// paused.
ProjectionRound projectOntoFlatFace(benchmark::State& state, int sectionsN, const std::string& projectionText,
                                    int copiesN = 1) {
    TempAppRoot root;
    std::string sections = std::to_string(sectionsN);
    std::string surface = "<mt_type=phong uColor=#808080/>\n<vs=box whl=100,100,0 sectX=" + sections +
                          " sectY=" + sections + "/>\n<a=front mark=body/>\n";
    for (int copyN = 1; copyN < copiesN; copyN++)
        surface += "<clone/>\n";
    root.writeFile("/dt/models/bench/surface.txt", surface);
    root.writeFile("/dt/models/bench/projection.txt", projectionText);
    LogCapture quiet;
    ModelBuilder builder;
    builder.lockGroup();
    runModelFile(&builder, "/dt/models/bench/surface.txt");
    ProjectionRound round;
    size_t verticesN = builder.vertices.size();
    round.targetsN = builder.triangles.size();
    for (auto _ : state) {
        runModelFile(&builder, "/dt/models/bench/projection.txt");
        state.PauseTiming();
        round.verticesAddedN = builder.vertices.size() - verticesN;
        round.trianglesAddedN = builder.triangles.size() - round.targetsN;
        truncateTo(&builder, verticesN, round.targetsN);
        state.ResumeTiming();
    }
    return round;
}

// Reports the points a round added, per second of the rounds.
void countPointsPerSecond(benchmark::State& state, const ProjectionRound& round) {
    state.counters["points/s"] =
        benchmark::Counter(static_cast<double>(round.verticesAddedN) * state.iterations(), benchmark::Counter::kIsRate);
}

// The first argument is the number of sections on each side of the face. With the second argument 1 the
// decal selects its targets by mark, as a decal on a model does; the mark test of the selection then
// costs about as much as the projection itself.
void decalOntoFlatFace(benchmark::State& state) {
    std::string targets = state.range(1) != 0 ? "all markedAs=body" : "all";
    ProjectionRound round = projectOntoFlatFace(state, static_cast<int>(state.range(0)),
                                                "<a2mesh wh=20,10 " + targets + " pxyz=10,5,0 detachBy=0.01/>\n");
    state.counters["targets"] = static_cast<double>(round.targetsN);
    state.counters["pieces"] = static_cast<double>(round.trianglesAddedN);
    state.counters["targets/s"] =
        benchmark::Counter(static_cast<double>(round.targetsN) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(decalOntoFlatFace)->ArgsProduct({{71, 224}, {0, 1}})->Unit(benchmark::kMillisecond);

// "points2mesh" drops a grid of about as many points as the face has vertices onto it: each point is
// tried only against the targets whose boxes hold it, found through the tree of their boxes, so the points
// per second should hold as points and targets grow together (tried against every target, the 5k points
// over 10k targets took 87 ms instead of 14).
void pointsOntoFlatFace(benchmark::State& state) {
    std::string sections = std::to_string(state.range(0));
    ProjectionRound round = projectOntoFlatFace(
        state, static_cast<int>(state.range(0)),
        "<group>\n<vs=box whl=90,90,0 sectX=" + sections + " sectY=" + sections +
            "/>\n<a=front/>\n<do=points2mesh all markedAs=body pz=1/>\n</group>\n");
    state.counters["targets"] = static_cast<double>(round.targetsN);
    state.counters["points"] = static_cast<double>(round.verticesAddedN);
    countPointsPerSecond(state, round);
}
BENCHMARK(pointsOntoFlatFace)->Arg(71)->Arg(224)->Unit(benchmark::kMillisecond);

// "points2mesh" drops 5k points onto 1 or 500 copies of a face of 32 triangles stacked on one another, as
// cloned triangles lie: every point is held by a triangle of each copy and takes the first copy's. Offered
// its candidates lowest first, a point stops there; what the copies add is making their 16k target
// polygons (gathering and sorting every candidate of each point took the 500 copies 164 ms against 38 ms
// now, and 15 ms for one copy).
void pointsOntoStackedFaces(benchmark::State& state) {
    ProjectionRound round = projectOntoFlatFace(
        state, 4,
        "<group>\n<vs=box whl=90,90,0 sectX=71 sectY=71/>\n<a=front/>\n<do=points2mesh all pz=1/>\n</group>\n",
        static_cast<int>(state.range(0)));
    state.counters["targets"] = static_cast<double>(round.targetsN);
    countPointsPerSecond(state, round);
}
BENCHMARK(pointsOntoStackedFaces)->Arg(1)->Arg(500)->Unit(benchmark::kMillisecond);

// "line2mesh" drapes a zigzag of 40 or 400 segments, each across the whole face of about 10k triangles, so
// that a segment is cut at every triangle edge it crosses and its pieces meet in repeated points to be
// joined. The draped points per second must not drop as the line grows: joining by erasing each repeat
// from the line took the 400 segments 339 ms, against 61 ms in one pass (24 and 17 ms for 40 segments).
void lineOverFlatFace(benchmark::State& state) {
    int segmentsN = static_cast<int>(state.range(0));
    std::string zigzag;
    for (int pointN = 0; pointN <= segmentsN; pointN++) {
        float y = -45 + 90.0f * pointN / segmentsN;
        zigzag += "<p pxyz=" + std::to_string(pointN % 2 == 0 ? -45 : 45) + "," + std::to_string(y) + ",0/>\n";
    }
    ProjectionRound round =
        projectOntoFlatFace(state, 71, "<line>\n" + zigzag + "<line2mesh all markedAs=body/>\n</line>\n");
    state.counters["points"] = static_cast<double>(round.verticesAddedN);
    countPointsPerSecond(state, round);
}
BENCHMARK(lineOverFlatFace)->Arg(40)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace
