// NormalsTest: the builder's normal calculation and welding: the unweighted smooth normal, removed
// triangles with the groups behind them, vectors without direction, the preference rules of welding,
// and the linear versions against the plain scans (tests/support/NormalsOracle.h), bit for bit, on
// generated meshes full of shared and nearly shared positions, limit angles, zero normals and degenerate
// triangles, selected in part and from a first index on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "builder/ModelBuilder.h"
#include "tests/support/NormalsOracle.h"

namespace {

void expectVector3(const float* actual, float x, float y, float z, float tolerance = 1e-6f) {
    EXPECT_NEAR(actual[0], x, tolerance);
    EXPECT_NEAR(actual[1], y, tolerance);
    EXPECT_NEAR(actual[2], z, tolerance);
}

// Appends a vertex at each position, all with the one normal.
void addVertices(ModelBuilder* pMB, const std::vector<std::vector<float>>& positions, const float* normal) {
    for (const std::vector<float>& p : positions)
        pMB->addVertex(p[0], p[1], p[2], normal[0], normal[1], normal[2]);
}

// A copy of another builder's mesh and groups (the open groups, the stack and the last closed one).
void copyMesh(const ModelBuilder& from, ModelBuilder* pTo) {
    for (const Vertex* pVertex : from.vertices)
        pTo->vertices.push_back(new Vertex(*pVertex));
    for (const Triangle* pTriangle : from.triangles)
        pTo->triangles.push_back(new Triangle(*pTriangle));
    for (const Group* pGroup : from.groupsStack)
        pTo->groupsStack.push_back(new Group(*pGroup));
    if (from.pCurGroup != nullptr)
        pTo->pCurGroup = new Group(*from.pCurGroup);
    if (from.pLastClosedGroup != nullptr)
        pTo->pLastClosedGroup = new Group(*from.pLastClosedGroup);
}

// Expects the two builders to hold the same records bit for bit, and groups that start at the same triangles.
void expectSameMesh(const ModelBuilder& a, const ModelBuilder& b) {
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    ASSERT_EQ(a.triangles.size(), b.triangles.size());
    for (size_t vN = 0; vN < a.vertices.size(); vN++)
        ASSERT_EQ(std::memcmp(a.vertices[vN], b.vertices[vN], sizeof(Vertex)), 0) << "vertex " << vN;
    for (size_t tN = 0; tN < a.triangles.size(); tN++)
        ASSERT_EQ(std::memcmp(a.triangles[tN], b.triangles[tN], sizeof(Triangle)), 0) << "triangle " << tN;
    ASSERT_EQ(a.groupsStack.size(), b.groupsStack.size());
    for (size_t gN = 0; gN < a.groupsStack.size(); gN++)
        EXPECT_EQ(a.groupsStack[gN]->firstTriangleN, b.groupsStack[gN]->firstTriangleN) << "saved group " << gN;
    auto startOf = [](const Group* pGroup) { return pGroup != nullptr ? pGroup->firstTriangleN : -1; };
    EXPECT_EQ(startOf(a.pCurGroup), startOf(b.pCurGroup));
    EXPECT_EQ(startOf(a.pLastClosedGroup), startOf(b.pLastClosedGroup));
}

// Stale flags before the range: the ranged run must never read them, so the oracle's copy gets the flags
// the reference walk over the whole lists would set there (-1), and the engine's copy flags that would
// select everything. Both are set to -1 again before comparing.
void staleFlagsBefore(ModelBuilder* pMB, int firstVertexN, int firstTriangleN, int flag) {
    for (int vN = 0; vN < firstVertexN; vN++)
        pMB->vertices[vN]->flag = flag;
    for (int tN = 0; tN < firstTriangleN && tN < static_cast<int>(pMB->triangles.size()); tN++)
        pMB->triangles[tN]->flag = flag;
}

// ---- normalizeInto ----

TEST(NormalsUnitVectors, onlyAVectorWithADirectionIsWritten) {
    const float huge = 3e38f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float v[3];
        int result;
        float unit[3];  // what the target holds after (it starts as 9, 9, 9)
    } const cases[] = {
        {{0, 2, 0}, 1, {0, 1, 0}},
        {{3, 0, -4}, 1, {0.6f, 0, -0.8f}},
        {{1e-30f, 0, 0}, 1, {1, 0, 0}},        // its square vanishes in float, not in double
        {{huge, huge, 0}, 1, {0.70710677f, 0.70710677f, 0}},  // its square overflows in float
        {{0, 0, 0}, 0, {9, 9, 9}},
        {{-0.0f, 0, 0}, 0, {9, 9, 9}},
        {{nan, 1, 0}, 0, {9, 9, 9}},
        {{inf, 1, 0}, 0, {9, 9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.v[0]) + "," + std::to_string(c.v[1]) + "," + std::to_string(c.v[2]));
        float target[3] = {9, 9, 9};
        EXPECT_EQ(normalizeInto(target, c.v), c.result);
        expectVector3(target, c.unit[0], c.unit[1], c.unit[2]);
    }
}

// ---- calcNormals ----

// The corner at the origin is shared by a large triangle facing +Z and a small one facing +X.
TEST(NormalsCalc, vertexNormalIsTheRoundedUnweightedMeanOfItsTriangles) {
    ModelBuilder builder;
    builder.lockGroup();
    const float none[3] = {0, 0, 0};
    addVertices(&builder, {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 1, 0}, {0, 0, 1}}, none);
    builder.addTriangle(0, 1, 2);  // area 8, normal +Z
    builder.addTriangle(0, 3, 4);  // area 0.5, normal +X

    EXPECT_EQ(builder.calcNormals(), 1);

    expectVector3(builder.triangles[0]->normal, 0, 0, 1);
    EXPECT_FLOAT_EQ(builder.triangles[0]->area, 8);
    expectVector3(builder.triangles[1]->normal, 1, 0, 0);
    EXPECT_FLOAT_EQ(builder.triangles[1]->area, 0.5f);
    // (1, 0, 1) / sqrt 2 = 0.7071..., rounded: the areas do not weigh in
    expectVector3(builder.vertices[0]->aNormal, 0.71f, 0, 0.71f);
    EXPECT_FLOAT_EQ(builder.vertices[0]->maxTriangleArea, 8);
    EXPECT_FLOAT_EQ(builder.vertices[3]->maxTriangleArea, 0.5f);
    // Corners 1 and 2 share the normal +Z, corner 0 has another: one equal pair in the first triangle.
    EXPECT_EQ(builder.triangles[0]->equalNormalsN, 1);
    EXPECT_EQ(builder.triangles[1]->equalNormalsN, 1);
    EXPECT_EQ(builder.vertices[0]->equalNormalsN, 1);
}

// Float sums depend on their order. In this fan (found by a search over small integer corners) the normals
// summed from the last triangle to the first make z -0.474999964, rounded -0.47; from the first to the last
// they would make -0.474999994, rounded -0.48.
TEST(NormalsCalc, trianglesAreSummedFromTheLastToTheFirst) {
    const float corners[3][2][3] = {
        {{-2, -2, -1}, {-3, 3, -2}}, {{-3, -2, -3}, {-1, 3, -3}}, {{-2, 2, 1}, {-2, 1, 0}}};
    ModelBuilder builder;
    builder.addVertex(0, 0, 0, 0, 0, 0);
    for (const auto& triangle : corners) {
        for (const float* p : triangle)
            builder.addVertex(p[0], p[1], p[2], 0, 0, 0);
        int lastN = static_cast<int>(builder.vertices.size()) - 1;
        builder.addTriangle(0, lastN - 1, lastN);
    }
    builder.calcNormals();
    EXPECT_EQ(builder.vertices[0]->aNormal[0], 0.59f);
    EXPECT_EQ(builder.vertices[0]->aNormal[1], -0.66f);
    EXPECT_EQ(builder.vertices[0]->aNormal[2], -0.47f);
}

TEST(NormalsCalc, unselectedTrianglesAndVerticesTakeNoPart) {
    ModelBuilder builder;
    builder.lockGroup();
    const float up[3] = {0, 1, 0};
    addVertices(&builder, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, up);
    builder.addTriangle(0, 1, 2);  // +Z
    builder.addTriangle(0, 2, 3);  // -X, not selected
    builder.triangles[1]->flag = -1;
    builder.vertices[1]->flag = -1;

    builder.calcNormals();

    expectVector3(builder.vertices[0]->aNormal, 0, 0, 1);  // only the selected triangle counts
    expectVector3(builder.vertices[1]->aNormal, 0, 1, 0);  // not selected: untouched
    EXPECT_EQ(builder.vertices[1]->maxTriangleArea, 0);
    expectVector3(builder.vertices[3]->aNormal, 0, 1, 0);  // named only by the unselected triangle: keeps its own
    EXPECT_EQ(builder.triangles[1]->area, 0);
}

// A normal with no direction keeps the one the vertex had: a vertex no triangle names, and the corners of two
// triangles over the same corners facing opposite ways, whose normals add up to zero.
TEST(NormalsCalc, vertexWithoutDirectionKeepsItsNormal) {
    ModelBuilder builder;
    builder.lockGroup();
    const float tilted[3] = {0, 0.6f, 0.8f};
    addVertices(&builder, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, tilted);
    builder.addVertex(5, 5, 5, 0.6f, 0.8f, 0);
    builder.addTriangle(0, 1, 2);
    builder.addTriangle(0, 2, 1);

    builder.calcNormals();

    for (int vN = 0; vN < 3; vN++) {
        SCOPED_TRACE(vN);
        expectVector3(builder.vertices[vN]->aNormal, 0, 0.6f, 0.8f);
        EXPECT_EQ(builder.vertices[vN]->equalNormalsN, 3);
        EXPECT_FLOAT_EQ(builder.vertices[vN]->maxTriangleArea, 0.5f);
    }
    expectVector3(builder.vertices[3]->aNormal, 0.6f, 0.8f, 0);
    EXPECT_EQ(builder.vertices[3]->maxTriangleArea, 0);
}

// Triangles of zero area go, with what no longer has a triangle: the groups opened after them (current,
// saved and last closed) start as many triangles earlier, those opened before or at them stay.
TEST(NormalsCalc, zeroAreaTrianglesAreRemovedAndLaterGroupsMoveBackWithTheirTriangles) {
    ModelBuilder builder;
    builder.lockGroup();  // A, saved below: starts before everything
    for (int vN = 0; vN < 4; vN++)
        builder.addVertex(static_cast<float>(vN), static_cast<float>(vN * vN % 3), 0, 0, 0, 1);
    builder.addVertex(1, 1, 0, 0, 0, 1);
    builder.addVertex(2, 2, 0, 0, 0, 1);  // on the line through 4 and the origin
    builder.addTriangle(0, 1, 2);         // 0 stays
    builder.addTriangle(0, 4, 5);         // 1 corners on one line
    builder.lockGroup();                  // B, saved: starts at 2
    builder.addTriangle(1, 1, 3);         // 2 a corner named twice
    builder.addTriangle(1, 2, 3);         // 3 stays
    builder.lockGroup();                  // C, closed: starts at 4
    builder.addTriangle(2, 2, 2);         // 4 a point
    builder.releaseGroup();
    builder.lockGroup();                  // D, current: starts at 5
    builder.addTriangle(3, 2, 0);         // 5 stays
    Triangle* kept[3] = {builder.triangles[0], builder.triangles[3], builder.triangles[5]};

    builder.calcNormals();

    ASSERT_EQ(builder.triangles.size(), 3u);
    for (int tN = 0; tN < 3; tN++)
        EXPECT_EQ(builder.triangles[tN], kept[tN]) << "kept in their order";
    ASSERT_EQ(builder.groupsStack.size(), 2u);
    EXPECT_EQ(builder.groupsStack[0]->firstTriangleN, 0);
    EXPECT_EQ(builder.groupsStack[1]->firstTriangleN, 1);  // 2, less triangle 1
    EXPECT_EQ(builder.pLastClosedGroup->firstTriangleN, 2);  // 4, less triangles 1 and 2; its own 4 is gone
    EXPECT_EQ(builder.pCurGroup->firstTriangleN, 2);  // 5, less 1, 2 and 4
}

// The linear calculation against the scans, on meshes of few distinct positions (so that corners coincide
// and fall on lines), with repeated corners, pairs of opposite triangles, corners outside the list, vertices
// no triangle names, unselected records, and a range that starts past stale flags.
ModelBuilder* randomCalcMesh(std::mt19937* pRandom, int verticesN, int trianglesN) {
    auto pick = [&](int n) { return static_cast<int>((*pRandom)() % static_cast<unsigned int>(n)); };
    ModelBuilder* pMB = new ModelBuilder();
    pMB->lockGroup();
    for (int vN = 0; vN < verticesN; vN++) {
        float p[3];
        for (float& c : p)
            c = pick(4) == 0 ? static_cast<float>(pick(1000)) / 997 : 0.5f * static_cast<float>(pick(4));
        pMB->addVertex(p[0], p[1], p[2], pick(5) == 0 ? 0 : 0.6f, 0, pick(7) == 0 ? 0 : 0.8f);
        pMB->vertices.back()->flag = pick(6) == 0 ? -1 : 0;
        pMB->vertices.back()->equalNormalsN = 7;  // stale values the calculation overwrites
    }
    for (int tN = 0; tN < trianglesN; tN++) {
        if (tN == trianglesN / 3)
            pMB->lockGroup();
        if (tN == trianglesN / 2) {
            pMB->lockGroup();
            pMB->releaseGroup();
        }
        int i0 = pick(verticesN);
        int i1 = pick(8) == 0 ? i0 : pick(verticesN);
        int i2 = pick(verticesN);
        Triangle* pTriangle = new Triangle();
        int idx[3] = {i0, i1, i2};
        if (pick(40) == 0)
            idx[pick(3)] = pick(2) == 0 ? -1 : verticesN + 3;
        std::memcpy(pTriangle->idx, idx, sizeof(idx));
        pTriangle->flag = pick(6) == 0 ? -1 : 0;
        pMB->triangles.push_back(pTriangle);
        if (pick(6) == 0) {  // the same corners facing the other way
            Triangle* pOpposite = new Triangle(*pTriangle);
            std::swap(pOpposite->idx[1], pOpposite->idx[2]);
            pMB->triangles.push_back(pOpposite);
        }
    }
    return pMB;
}

TEST(NormalsCalc, linearCalculationGivesTheScansResultBitForBit) {
    std::mt19937 random(7);
    int removedN = 0;
    for (int round = 0; round < 60; round++) {
        int verticesN = 5 + round * 7;
        std::unique_ptr<ModelBuilder> pEngine(randomCalcMesh(&random, verticesN, verticesN * 2));
        int firstVertexN = round % 3 == 0 ? 0 : static_cast<int>(random() % (verticesN / 2));
        int firstTriangleN = round % 3 == 0 ? 0 : static_cast<int>(random() % pEngine->triangles.size() / 2);
        SCOPED_TRACE("round " + std::to_string(round) + ", from vertex " + std::to_string(firstVertexN) +
                     ", from triangle " + std::to_string(firstTriangleN));
        ModelBuilder oracle;
        copyMesh(*pEngine, &oracle);
        staleFlagsBefore(pEngine.get(), firstVertexN, firstTriangleN, 0);
        staleFlagsBefore(&oracle, firstVertexN, firstTriangleN, -1);
        size_t trianglesBefore = pEngine->triangles.size();

        pEngine->calcNormals(firstVertexN, firstTriangleN);
        oracleCalcNormals(&oracle, 0, 0);

        staleFlagsBefore(pEngine.get(), firstVertexN, firstTriangleN, -1);
        expectSameMesh(*pEngine, oracle);
        if (HasFatalFailure())
            return;
        removedN += static_cast<int>(trianglesBefore - pEngine->triangles.size());
    }
    EXPECT_GT(removedN, 100) << "the meshes must hold degenerate triangles for the comparison to mean something";
}

// ---- mergeNormals ----

// Two vertices at one position, i first: which normal both end with, by the rules of preference.
TEST(NormalsMerge, preferenceRulesChooseTheWeldedNormal) {
    const float cos80 = 0.17364818f;
    const float sin80 = 0.98480775f;
    struct Case {
        const char* name;
        float normalJ[3];
        int equalI, equalJ;
        float areaI, areaJ;
        bool merged;
        float result[3];  // i's normal, and j's too when merged
    } const cases[] = {
        {"j has more equal pairs", {0, 1, 1}, 1, 2, 9, 1, true, {0, 0.70710677f, 0.70710677f}},
        {"i has more equal pairs", {0, 1, 1}, 3, 2, 1, 9, true, {0, 0, 1}},
        {"j over four times as large", {0, 1, 1}, 2, 2, 1, 4.5f, true, {0, 0.70710677f, 0.70710677f}},
        {"j four times as large: not over", {0, 1, 1}, 2, 2, 1, 4, true, {0, 0.4472136f, 0.8944272f}},
        {"j smaller", {0, 1, 1}, 2, 2, 1, 0.5f, true, {0, 0, 1}},
        {"as large", {0, 1, 1}, 0, 0, 0, 0, true, {0, 0.4472136f, 0.8944272f}},  // the sum (0, 1, 2)
        {"80 degrees apart", {0, sin80, cos80}, 0, 0, 0, 0, true, {0, 0.64278764f, 0.76604444f}},
        {"85 degrees apart", {0, 0.9961947f, 0.08715574f}, 0, 0, 0, 0, false, {0, 0, 1}},
        {"j zero", {0, 0, 0}, 0, 5, 0, 9, false, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelBuilder builder;
        builder.addVertex(0.5f, 0, 0, 0, 0, 1);
        builder.addVertex(0.5f, 0, 0, c.normalJ[0], c.normalJ[1], c.normalJ[2]);
        builder.vertices[0]->equalNormalsN = c.equalI;
        builder.vertices[1]->equalNormalsN = c.equalJ;
        builder.vertices[0]->maxTriangleArea = c.areaI;
        builder.vertices[1]->maxTriangleArea = c.areaJ;

        EXPECT_EQ(builder.mergeNormals(), 1);

        expectVector3(builder.vertices[0]->aNormal, c.result[0], c.result[1], c.result[2]);
        EXPECT_EQ(builder.vertices[0]->flag, 0);
        EXPECT_EQ(builder.vertices[1]->flag, c.merged ? 2 : 0);
        if (c.merged)
            expectVector3(builder.vertices[1]->aNormal, c.result[0], c.result[1], c.result[2]);
        else
            expectVector3(builder.vertices[1]->aNormal, c.normalJ[0], c.normalJ[1], c.normalJ[2]);
    }
}

// Each later vertex is compared with i's normal as welded so far: the third, 120 degrees from i, is 80
// degrees from the sum of the first two (at 40 degrees) and joins them; all three end at 70 degrees.
TEST(NormalsMerge, laterVerticesMeetTheNormalWeldedSoFar) {
    ModelBuilder builder;
    builder.addVertex(0, 0, 0, 1, 0, 0);
    builder.addVertex(0, 0, 0, 0.17364818f, 0.98480775f, 0);  // 80 degrees from i
    builder.addVertex(0, 0, 0, -0.5f, 0.8660254f, 0);         // 120 degrees from i, 80 from the sum
    builder.mergeNormals();
    for (int vN = 0; vN < 3; vN++) {
        SCOPED_TRACE(vN);
        expectVector3(builder.vertices[vN]->aNormal, 0.34202015f, 0.9396926f, 0);
    }
}

// Selected positions end on the 0.02 grid; only equal rounded positions are welded; an unselected vertex
// takes no part even where it stands on the same point.
TEST(NormalsMerge, positionsAreRoundedToTheGridAndOnlyEqualOnesWeld) {
    ModelBuilder builder;
    builder.addVertex(0.011f, -0.009f, 1.2345f, 0, 0, 1);  // (0.02, -0, 1.24)
    builder.addVertex(0.029f, 0.009f, 1.2399f, 0, 1, 1);   // (0.02, 0, 1.24): -0 and 0 are one position
    builder.addVertex(0.009f, 0, 1.24f, 1, 0, 0);          // (0, 0, 1.24)
    builder.addVertex(0.02f, 0, 1.24f, -1, 0, 0);          // on the point, not selected
    builder.vertices[3]->flag = -1;

    builder.mergeNormals();

    expectVector3(builder.vertices[0]->aPos, 0.02f, 0, 1.24f);
    expectVector3(builder.vertices[1]->aPos, 0.02f, 0, 1.24f);
    expectVector3(builder.vertices[2]->aPos, 0, 0, 1.24f);
    EXPECT_EQ(builder.vertices[1]->flag, 2);
    expectVector3(builder.vertices[1]->aNormal, 0, 0.4472136f, 0.8944272f);
    expectVector3(builder.vertices[2]->aNormal, 1, 0, 0);
    EXPECT_EQ(builder.vertices[3]->flag, -1);
    expectVector3(builder.vertices[3]->aNormal, -1, 0, 0);
}

// Vertices on a lattice of half grid steps, nudged to either side of the rounding point; normals from a
// few directions turned by about the limit angle, some zero; equal pairs and areas from few values, so that
// every rule of preference is met.
ModelBuilder* randomMergeMesh(std::mt19937* pRandom, int verticesN) {
    auto pick = [&](int n) { return static_cast<int>((*pRandom)() % static_cast<unsigned int>(n)); };
    const float limitAngles[] = {0, 0.5f, 1.4660f, 1.4670f, 1.4706f, 1.4750f, 3.1f};  // 84.0 to 84.5 degrees
    const float areas[] = {0, 1, 4, 4.5f, 0.25f, 0.2f};
    ModelBuilder* pMB = new ModelBuilder();
    for (int vN = 0; vN < verticesN; vN++) {
        float p[3];
        for (int k = 0; k < 3; k++)
            p[k] = (k == 2 ? 0.0f : 0.01f * static_cast<float>(pick(6))) + 1e-4f * static_cast<float>(pick(3) - 1);
        float angle = limitAngles[pick(7)] + (pick(2) == 0 ? 0.7853982f : 0);
        float n[3] = {std::cos(angle), std::sin(angle), 0.1f * static_cast<float>(pick(3))};
        if (pick(12) == 0)
            n[0] = n[1] = n[2] = 0;
        pMB->addVertex(p[0], p[1], p[2], n[0], n[1], n[2]);
        Vertex* pVertex = pMB->vertices.back();
        pVertex->equalNormalsN = pick(3);
        pVertex->maxTriangleArea = areas[pick(6)];
        pVertex->flag = pick(8) == 0 ? -1 : 0;
    }
    return pMB;
}

TEST(NormalsMerge, bucketedWeldingGivesThePairwiseResultBitForBit) {
    std::mt19937 random(11);
    int mergedN = 0;
    int keptApartN = 0;
    for (int round = 0; round < 60; round++) {
        int verticesN = 2 + round * 9;
        std::unique_ptr<ModelBuilder> pEngine(randomMergeMesh(&random, verticesN));
        int firstVertexN = round % 3 == 0 ? 0 : static_cast<int>(random() % (verticesN / 2 + 1));
        SCOPED_TRACE("round " + std::to_string(round) + ", from vertex " + std::to_string(firstVertexN));
        ModelBuilder oracle;
        copyMesh(*pEngine, &oracle);
        staleFlagsBefore(pEngine.get(), firstVertexN, 0, 0);
        staleFlagsBefore(&oracle, firstVertexN, 0, -1);

        pEngine->mergeNormals(firstVertexN);
        oracleMergeNormals(&oracle, 0);

        staleFlagsBefore(pEngine.get(), firstVertexN, 0, -1);
        ASSERT_EQ(pEngine->vertices.size(), oracle.vertices.size());
        for (size_t vN = 0; vN < oracle.vertices.size(); vN++)
            ASSERT_EQ(std::memcmp(pEngine->vertices[vN], oracle.vertices[vN], sizeof(Vertex)), 0) << "vertex " << vN;
        for (const Vertex* pVertex : oracle.vertices) {
            mergedN += pVertex->flag == 2 ? 1 : 0;
            keptApartN += pVertex->flag == 0 ? 1 : 0;
        }
    }
    EXPECT_GT(mergedN, 1000) << "the meshes must weld for the comparison to mean something";
    EXPECT_GT(keptApartN, 1000);
}

// A tiled surface (positions repeat along the tile borders) with a few corners pulled onto their neighbours:
// calculated, then welded, the linear way and by the scans.
TEST(NormalsMerge, calculatedThenWeldedSurfaceMatchesTheScans) {
    ModelBuilder engine;
    engine.lockGroup();
    buildTiledSurface(&engine, 1500);
    for (size_t vN = 0; vN + 1 < engine.vertices.size(); vN += 37)
        std::memcpy(engine.vertices[vN]->aPos, engine.vertices[vN + 1]->aPos, 3 * sizeof(float));
    ModelBuilder oracle;
    copyMesh(engine, &oracle);

    engine.calcNormals();
    engine.mergeNormals();
    oracleCalcNormals(&oracle);
    oracleMergeNormals(&oracle);

    EXPECT_LT(engine.triangles.size(), 1536u) << "pulled corners make degenerate triangles";
    expectSameMesh(engine, oracle);
    int mergedN = 0;
    for (const Vertex* pVertex : engine.vertices)
        mergedN += pVertex->flag == 2 ? 1 : 0;
    EXPECT_GT(mergedN, 100);
}

}  // namespace
