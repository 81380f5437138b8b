// How fast a job's identical vertices are merged and its tangent space computed, on a car-sized job:
// a grid of quads, each with four vertices of its own, so that every inner corner repeats four times;
// and merging a job where no vertex repeats. Merging must reach 20 million vertices a second on 64k.
// And how fast a model of many subjects and materials is cut into draw jobs (GL buffers included: needs a
// display for its hidden window, scripts/with_display.sh).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/SceneSubj.h"
#include "benchmarks/support/BenchmarkGL.h"
#include "builder/MeshPreparation.h"
#include "builder/ModelBuilder.h"
#include "model/Material.h"
#include "tests/support/LoadListsGLTest.h"
#include "tests/support/LogCapture.h"

namespace {

// A grid of side x side quads: 4 vertices and 2 triangles each, mapped for a normal map.
void makeQuadGrid(int side, std::vector<Vertex*>* pVertices, std::vector<Triangle*>* pTriangles) {
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int row = 0; row < side; row++) {
        for (int column = 0; column < side; column++) {
            int firstN = static_cast<int>(pVertices->size());
            for (const auto& corner : corners) {
                Vertex* pVertex = new Vertex();
                pVertex->aPos[0] = (static_cast<float>(column) + corner[0]) * 0.05f;
                pVertex->aPos[1] = (static_cast<float>(row) + corner[1]) * 0.05f;
                pVertex->aNormal[2] = 1;
                pVertex->aTuv2[0] = pVertex->aPos[0];
                pVertex->aTuv2[1] = pVertex->aPos[1];
                pVertices->push_back(pVertex);
            }
            const int quad[2][3] = {{0, 1, 2}, {0, 2, 3}};
            for (const auto& corners3 : quad) {
                Triangle* pTriangle = new Triangle();
                for (int i = 0; i < 3; i++)
                    pTriangle->idx[i] = firstN + corners3[i];
                pTriangles->push_back(pTriangle);
            }
        }
    }
}

void freeMesh(std::vector<Vertex*>* pVertices, std::vector<Triangle*>* pTriangles) {
    for (Vertex* pVertex : *pVertices)
        delete pVertex;
    for (Triangle* pTriangle : *pTriangles)
        delete pTriangle;
    pVertices->clear();
    pTriangles->clear();
}

// side x side quads sharing no vertex: (side + 1)^2 distinct places, each vertex made once.
void makeDistinctGrid(int side, std::vector<Vertex*>* pVertices, std::vector<Triangle*>* pTriangles) {
    for (int row = 0; row <= side; row++) {
        for (int column = 0; column <= side; column++) {
            Vertex* pVertex = new Vertex();
            pVertex->aPos[0] = static_cast<float>(column) * 0.05f;
            pVertex->aPos[1] = static_cast<float>(row) * 0.05f;
            pVertex->aNormal[2] = 1;
            pVertices->push_back(pVertex);
        }
    }
    for (int row = 0; row < side; row++) {
        for (int column = 0; column < side; column++) {
            int firstN = row * (side + 1) + column;
            const int quad[2][3] = {{0, 1, side + 2}, {0, side + 2, side + 1}};
            for (const auto& corners3 : quad) {
                Triangle* pTriangle = new Triangle();
                for (int i = 0; i < 3; i++)
                    pTriangle->idx[i] = firstN + corners3[i];
                pTriangles->push_back(pTriangle);
            }
        }
    }
}

// Merges a freshly made mesh in every run; counts the vertices merged per second.
void mergeMesh(benchmark::State& state, void (*makeMesh)(int, std::vector<Vertex*>*, std::vector<Triangle*>*)) {
    int side = static_cast<int>(state.range(0));
    std::vector<Vertex*> vertices;
    std::vector<Triangle*> triangles;
    double verticesN = 0;
    for (auto _ : state) {
        state.PauseTiming();
        freeMesh(&vertices, &triangles);
        makeMesh(side, &vertices, &triangles);
        verticesN = static_cast<double>(vertices.size());
        state.ResumeTiming();
        mergeIdenticalVertices(&vertices, &triangles);
        benchmark::DoNotOptimize(vertices.data());
    }
    freeMesh(&vertices, &triangles);
    state.counters["vertices"] = verticesN;
    state.counters["vertices/s"] = benchmark::Counter(verticesN, benchmark::Counter::kIsIterationInvariantRate);
}

// A grid whose every inner corner repeats four times: 128 x 128 quads make 65536 vertices.
void mergeCarSizedJob(benchmark::State& state) {
    mergeMesh(state, makeQuadGrid);
}
BENCHMARK(mergeCarSizedJob)->Arg(25)->Arg(50)->Arg(100)->Arg(128)->Unit(benchmark::kMillisecond);

// Nothing to merge: 255 x 255 quads make 65536 distinct vertices.
void mergeDistinctVertices(benchmark::State& state) {
    mergeMesh(state, makeDistinctGrid);
}
BENCHMARK(mergeDistinctVertices)->Arg(255)->Unit(benchmark::kMillisecond);

void tangentSpaceOfCarSizedJob(benchmark::State& state) {
    int side = static_cast<int>(state.range(0));
    std::vector<Vertex*> vertices;
    std::vector<Triangle*> triangles;
    makeQuadGrid(side, &vertices, &triangles);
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
