// How fast a job's identical vertices are merged and its tangent space computed, on a car-sized job:
// a grid of quads, each with four vertices of its own, so that every inner corner repeats four times;
// and merging a job where no vertex repeats. Merging the assembly's copies (records in one block) must
// reach 20 million vertices a second on 64k; the builder's own lists (records allocated one by one, the
// dropped ones deleted) are measured beside them.
// And how fast a model of many subjects and materials is cut into draw jobs (GL buffers included: needs a
// display for its hidden window, scripts/with_display.sh).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/SceneSubj.h"
#include "benchmarks/support/BenchmarkGL.h"
#include "builder/MeshPreparation.h"
#include "builder/ModelBuilder.h"
#include "data/TextUtils.h"
#include "model/Material.h"
#include "tests/support/LoadListsGLTest.h"
#include "tests/support/LogCapture.h"

namespace {

// A mesh as plain records, before it is laid out for merging.
struct MeshRecords {
    std::vector<Vertex> vertices;
    std::vector<Triangle> triangles;

    Vertex* addVertex(float x, float y) {
        vertices.emplace_back();
        Vertex* pVertex = &vertices.back();
        pVertex->aPos[0] = x;
        pVertex->aPos[1] = y;
        pVertex->aNormal[2] = 1;
        return pVertex;
    }
    void addTriangle(int a, int b, int c) {
        triangles.emplace_back();
        triangles.back().idx[0] = a;
        triangles.back().idx[1] = b;
        triangles.back().idx[2] = c;
    }
};

// A grid of side x side quads: 4 vertices and 2 triangles each, mapped for a normal map.
MeshRecords quadGrid(int side) {
    MeshRecords mesh;
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int row = 0; row < side; row++) {
        for (int column = 0; column < side; column++) {
            int firstN = static_cast<int>(mesh.vertices.size());
            for (const auto& corner : corners) {
                Vertex* pVertex = mesh.addVertex((static_cast<float>(column) + corner[0]) * 0.05f,
                                                 (static_cast<float>(row) + corner[1]) * 0.05f);
                pVertex->aTuv2[0] = pVertex->aPos[0];
                pVertex->aTuv2[1] = pVertex->aPos[1];
            }
            mesh.addTriangle(firstN, firstN + 1, firstN + 2);
            mesh.addTriangle(firstN, firstN + 2, firstN + 3);
        }
    }
    return mesh;
}

// side x side quads sharing no vertex: (side + 1)^2 distinct places, each vertex made once.
MeshRecords distinctGrid(int side) {
    MeshRecords mesh;
    for (int row = 0; row <= side; row++)
        for (int column = 0; column <= side; column++)
            mesh.addVertex(static_cast<float>(column) * 0.05f, static_cast<float>(row) * 0.05f);
    for (int row = 0; row < side; row++) {
        for (int column = 0; column < side; column++) {
            int firstN = row * (side + 1) + column;
            mesh.addTriangle(firstN, firstN + 1, firstN + side + 2);
            mesh.addTriangle(firstN, firstN + side + 2, firstN + side + 1);
        }
    }
    return mesh;
}

void freeMesh(std::vector<Vertex*>* pVertices, std::vector<Triangle*>* pTriangles) {
    deleteRecords(pVertices);
    deleteRecords(pTriangles);
}

// The mesh's records allocated one by one, as a builder's own lists hold them.
void allocateOneByOne(const MeshRecords& mesh, std::vector<Vertex*>* pVertices, std::vector<Triangle*>* pTriangles) {
    for (const Vertex& vertex : mesh.vertices)
        pVertices->push_back(new Vertex(vertex));
    for (const Triangle& triangle : mesh.triangles)
        pTriangles->push_back(new Triangle(triangle));
}

// Counts the vertices merged per second.
void countMergeRate(benchmark::State& state, double verticesN) {
    state.counters["vertices"] = verticesN;
    state.counters["vertices/s"] = benchmark::Counter(verticesN, benchmark::Counter::kIsIterationInvariantRate);
}

// Merges a fresh copy of the mesh in every run, records allocated one by one (the dropped ones deleted):
// as a model of one subject and one material is merged in the builder's own lists.
void mergeRecordsOneByOne(benchmark::State& state, MeshRecords (*makeMesh)(int)) {
    MeshRecords mesh = makeMesh(static_cast<int>(state.range(0)));
    std::vector<Vertex*> vertices;
    std::vector<Triangle*> triangles;
    for (auto _ : state) {
        state.PauseTiming();
        freeMesh(&vertices, &triangles);
        allocateOneByOne(mesh, &vertices, &triangles);
        state.ResumeTiming();
        mergeIdenticalVertices(&vertices, &triangles);
        benchmark::DoNotOptimize(vertices.data());
    }
    freeMesh(&vertices, &triangles);
    countMergeRate(state, static_cast<double>(mesh.vertices.size()));
}

// Merges a fresh copy of the mesh in every run, records in one block: as the draw-job assembly merges the
// copies it makes of each subject's and material's records (the dropped ones stay in the block).
void mergeRecordsInOneBlock(benchmark::State& state, MeshRecords (*makeMesh)(int)) {
    MeshRecords mesh = makeMesh(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        MeshRecords copy = mesh;
        std::vector<Vertex*> vertices;
        std::vector<Triangle*> triangles;
        for (Vertex& vertex : copy.vertices)
            vertices.push_back(&vertex);
        for (Triangle& triangle : copy.triangles)
            triangles.push_back(&triangle);
        state.ResumeTiming();
        mergeIdenticalVertices(&vertices, &triangles, nullptr);
        benchmark::DoNotOptimize(vertices.data());
    }
    countMergeRate(state, static_cast<double>(mesh.vertices.size()));
}

// A grid whose every inner corner repeats four times: 128 x 128 quads make 65536 vertices.
void mergeCarSizedJob(benchmark::State& state) {
    mergeRecordsInOneBlock(state, quadGrid);
}
BENCHMARK(mergeCarSizedJob)->Arg(25)->Arg(50)->Arg(100)->Arg(128)->Unit(benchmark::kMillisecond);

// Nothing to merge: 255 x 255 quads make 65536 distinct vertices.
void mergeDistinctVertices(benchmark::State& state) {
    mergeRecordsInOneBlock(state, distinctGrid);
}
BENCHMARK(mergeDistinctVertices)->Arg(255)->Unit(benchmark::kMillisecond);

void mergeCarSizedJobAllocatedOneByOne(benchmark::State& state) {
    mergeRecordsOneByOne(state, quadGrid);
}
BENCHMARK(mergeCarSizedJobAllocatedOneByOne)->Arg(128)->Unit(benchmark::kMillisecond);

void mergeDistinctVerticesAllocatedOneByOne(benchmark::State& state) {
    mergeRecordsOneByOne(state, distinctGrid);
}
BENCHMARK(mergeDistinctVerticesAllocatedOneByOne)->Arg(255)->Unit(benchmark::kMillisecond);

void tangentSpaceOfCarSizedJob(benchmark::State& state) {
    int side = static_cast<int>(state.range(0));
    std::vector<Vertex*> vertices;
    std::vector<Triangle*> triangles;
    allocateOneByOne(quadGrid(side), &vertices, &triangles);
    for (auto _ : state) {
        buildTangentSpace(&vertices, triangles);
        benchmark::DoNotOptimize(vertices.data());
    }
    freeMesh(&vertices, &triangles);
    state.counters["vertices"] = 4.0 * side * side;
}
BENCHMARK(tangentSpaceOfCarSizedJob)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond);

// A model of subjectsN subjects and materialsN phong materials whose quads come interleaved (quad q belongs
// to subject q % subjectsN and to material q / subjectsN % materialsN), 65536 vertices in all, and a line of
// 16 points for each subject in a line material of its own.
void fillInterleavedModel(ModelBuilder* pMB, int subjectsN, int materialsN) {
    for (int materialN = 0; materialN < materialsN; materialN++) {
        Material mt;
        copyText(mt.shaderType, sizeof(mt.shaderType), "phong");
        mt.uColor.rgbaPacked = 0xFF000000u | static_cast<unsigned int>(materialN);
        mt.uColor.rgba[0] = static_cast<float>(materialN) / 255;
        mt.uColor.rgba[3] = 1;
        findOrAddMaterial(&pMB->materialsList, mt);
    }
    Material line;
    copyText(line.shaderType, sizeof(line.shaderType), "wire");
    line.uColor = pMB->materialsList[0]->uColor;
    line.primitiveType = 3;  // GL_LINE_STRIP
    int lineMaterialN = findOrAddMaterial(&pMB->materialsList, line);
    for (int subjN = 0; subjN < subjectsN; subjN++)
        pMB->useSubjN(subjN);
    for (int quadN = 0; quadN < 16384; quadN++) {
        pMB->useSubjN(quadN % subjectsN);
        pMB->usingMaterialN = quadN / subjectsN % materialsN;
        float x = static_cast<float>(quadN % 128);
        float y = static_cast<float>(quadN / 128);
        int firstN = pMB->addVertex(x, y, 0, 0, 0, 1);
        pMB->addVertex(x + 1, y, 0, 0, 0, 1);
        pMB->addVertex(x + 1, y + 1, 0, 0, 0, 1);
        pMB->addVertex(x, y + 1, 0, 0, 0, 1);
        pMB->addTriangle(firstN, firstN + 1, firstN + 2);
        pMB->addTriangle(firstN, firstN + 2, firstN + 3);
    }
    pMB->usingMaterialN = lineMaterialN;
    for (int subjN = 0; subjN < subjectsN; subjN++) {
        pMB->useSubjN(subjN);
        for (int pointN = 0; pointN < 16; pointN++) {
            int vN = pMB->addVertex(static_cast<float>(pointN), static_cast<float>(subjN), 1, 0, 0, 1);
            pMB->vertices[vN]->lineMark = (pointN == 0) ? -1 : (pointN == 15) ? 1 : 0;
        }
    }
}

void buildInterleavedDrawJobs(benchmark::State& state) {
    if (!prepareGL()) {
        state.SkipWithError("no display for a GL context");
        return;
    }
    int subjectsN = static_cast<int>(state.range(0));
    int materialsN = static_cast<int>(state.range(1));
    LoadLists lists;
    LogCapture quiet;
    size_t jobsN = 0;

    for (auto _ : state) {
        state.PauseTiming();
        ModelBuilder builder;
        fillInterleavedModel(&builder, subjectsN, materialsN);
        for (int subjN = 0; subjN < subjectsN; subjN++)
            lists.subjs.push_back(new SceneSubj());
        state.ResumeTiming();
        builder.buildDrawJobs(&lists.subjs, &lists.jobs, &lists.buffers);
        state.PauseTiming();
        jobsN = lists.jobs.size();
        lists.release();
        state.ResumeTiming();
    }
    state.counters["jobs"] = static_cast<double>(jobsN);

}
BENCHMARK(buildInterleavedDrawJobs)->Args({1, 16})->Args({16, 16})->Args({64, 32})->Unit(benchmark::kMillisecond);

}  // namespace
