// MeshPreparationTest: the CPU steps that prepare a draw job's mesh: identical-vertex merging (checked against
// the plain pairwise comparison as oracle), "wire" line directions, the tangent space and the packed vertex
// layout.
#include "builder/MeshPreparation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "builder/ModelBuilder.h"
#include "data/TextUtils.h"
#include "render/Shader.h"

namespace {

// A job's work lists, owning their records as the assembly's batches do.
class Mesh {
public:
    // Declared because the copy constructor below stops the compiler from supplying a default
    // constructor.
    Mesh() = default;
    // A deep copy: the two meshes share no records, so one can be merged, with vertices deleted,
    // while the other stays whole. Triangles name vertices by index, so a copied triangle refers
    // to the copy's own vertices without any translation.
    Mesh(const Mesh& other) {
        for (const Vertex* pVertex : other.vertices)
            vertices.push_back(new Vertex(*pVertex));
        for (const Triangle* pTriangle : other.triangles)
            triangles.push_back(new Triangle(*pTriangle));
    }
    // Memberwise assignment would leave two meshes owning the same records, which both destructors
    // would then delete, and would leak the records the target held before.
    Mesh& operator=(const Mesh&) = delete;
    // Deletes whatever the lists hold at the end. A merge that drops a vertex must therefore both
    // delete it and take it out of the list, or it is freed twice or leaked.
    ~Mesh() {
        for (Vertex* pVertex : vertices)
            delete pVertex;
        for (Triangle* pTriangle : triangles)
            delete pTriangle;
    }

    // The returned pointer lets a test set further fields. It stays valid while the list grows,
    // since the list holds pointers to separately allocated records, and ends when a merge drops
    // the vertex or the mesh dies.
    Vertex* addVertex(float x, float y, float z, float nx = 0, float ny = 0, float nz = 1) {
        Vertex* pVertex = new Vertex();
        const float values[6] = {x, y, z, nx, ny, nz};
        // Copies three values into position and normal alike, so the fourth value of both stays as
        // the record was constructed.
        memcpy(pVertex->aPos, values, 3 * sizeof(float));
        memcpy(pVertex->aNormal, values + 3, 3 * sizeof(float));
        vertices.push_back(pVertex);
        return pVertex;
    }
    // The indices are not checked against the vertex list; a test may name vertices it adds later,
    // but they must exist before the mesh is merged.
    Triangle* addTriangle(int i0, int i1, int i2) {
        Triangle* pTriangle = new Triangle();
        pTriangle->idx[0] = i0;
        pTriangle->idx[1] = i1;
        pTriangle->idx[2] = i2;
        triangles.push_back(pTriangle);
        return pTriangle;
    }

    std::vector<Vertex*> vertices;
    std::vector<Triangle*> triangles;
};

// The tolerance is absolute and applies to the components one by one. A NaN component fails, as
// its difference is not within any tolerance.
void expectVector3(const float* actual, float x, float y, float z, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual[0], x, tolerance);
    EXPECT_NEAR(actual[1], y, tolerance);
    EXPECT_NEAR(actual[2], z, tolerance);
}

void expectIndices(const Triangle* pTriangle, int i0, int i1, int i2) {
    EXPECT_EQ(pTriangle->idx[0], i0);
    EXPECT_EQ(pTriangle->idx[1], i1);
    EXPECT_EQ(pTriangle->idx[2], i2);
}

// ---- the pairwise merge, written out step by step: the oracle the engine's hashed merge must match ----

float oracleRound(float value) {
    // Rounds to hundredths, halves away from zero: 0.503 becomes 50.3, then 50, then 0.5, while
    // -0.001 becomes -0.1 and then -0, keeping its sign. NaN and infinity pass through unchanged.
    return std::round(value * 100.0f) / 100.0f;
}

// Decides whether two vertices may become one. The marks, altN, flag and first tangent value are
// compared too, but pairwiseMerge resets them beforehand, so there they keep no pair apart.
bool oracleSameVertex(const Vertex& a, const Vertex& b) {
    // Uses the float ==, not a byte comparison: 0 equals -0 although their bits differ, and NaN
    // differs from everything, itself included. Writing the test as !(x == y) makes a NaN count as
    // a difference.
    auto same = [](const float* x, const float* y, int n) {
        for (int i = 0; i < n; i++)
            if (!(x[i] == y[i]))
                return false;
        return true;
    };
    return strcmp(a.marks, b.marks) == 0 && a.subjN == b.subjN && a.materialN == b.materialN && a.flag == b.flag &&
           a.lineMark == b.lineMark && a.altN == b.altN && same(a.aPos, b.aPos, 4) && same(a.aNormal, b.aNormal, 4) &&
           same(a.aTuv, b.aTuv, 2) && same(a.aTuv2, b.aTuv2, 2) && same(a.aTangent, b.aTangent, 3) &&
           same(a.aBinormal, b.aBinormal, 3) && a.equalNormalsN == b.equalNormalsN &&
           a.maxTriangleArea == b.maxTriangleArea && a.curveR == b.curveR;
}

// Works in place: normalises the vertices, points triangles from later duplicates to the first
// equal vertex, then drops the vertices no triangle names and renumbers the rest in their old
// order. Comparing all pairs makes it quadratic, but leaves no hashing to get wrong.
void pairwiseMerge(std::vector<Vertex*>* pVertices, std::vector<Triangle*>* pTriangles) {
    std::vector<Vertex*>& vertices = *pVertices;
    // Must come before the normalising, as a list without triangles is to stay untouched. Going on
    // would also lose the vertices: once a duplicate was found, none would be named and all would
    // be deleted.
    if (pTriangles->empty())
        return;
    for (Vertex* pVertex : vertices) {
        memset(pVertex->marks, 0, sizeof(pVertex->marks));
        pVertex->altN = -1;
        pVertex->flag = 0;
        // Clears just the first tangent value; a difference in the second or third still keeps two
        // vertices apart.
        pVertex->aTangent[0] = 0;
        for (int i = 0; i < 3; i++) {
            // The rounded values stay on the vertices even if nothing merges afterwards. The
            // fourth position and normal values are not rounded and so must match exactly.
            pVertex->aPos[i] = oracleRound(pVertex->aPos[i]);
            pVertex->aNormal[i] = oracleRound(pVertex->aNormal[i]);
        }
    }
    if (vertices.size() < 2)
        return;
    bool found = false;
    // Written as i + 1 < size because size() - 1 would wrap round for an empty list.
    for (size_t i = 0; i + 1 < vertices.size(); i++) {
        // A vertex already marked is a duplicate of an earlier one, which has been compared with
        // everything after it. Skipping it means duplicates are redirected straight to the first
        // of their set, with no chains to follow.
        if (vertices[i]->flag < 0)
            continue;
        for (size_t k = i + 1; k < vertices.size(); k++) {
            if (vertices[k]->flag < 0 || !oracleSameVertex(*vertices[i], *vertices[k]))
                continue;
            found = true;
            vertices[k]->flag = -1;
            // Indices still use the old numbering here; renumbering waits until the survivors are
            // known. As i is smaller than k and unmarked, it cannot be marked later, so the
            // redirect is final.
            for (Triangle* pTriangle : *pTriangles)
                for (int& idx : pTriangle->idx)
                    if (idx == static_cast<int>(k))
                        idx = static_cast<int>(i);
        }
    }
    // Unused vertices are dropped only as a side effect of a merge: without a duplicate the list
    // keeps them, and altN stays -1.
    if (!found)
        return;
    // From here flag changes meaning: -1 is "named by no triangle", 0 is "in use". Duplicates need
    // no special care, since the redirect above left no triangle naming them.
    for (Vertex* pVertex : vertices)
        pVertex->flag = -1;
    for (Triangle* pTriangle : *pTriangles)
        for (int idx : pTriangle->idx)
            vertices[idx]->flag = 0;
    std::vector<Vertex*> kept;
    // altN carries the new position. If old vertices 0, 1, 2 and 5 survive, they get 0, 1, 2 and
    // 3, so the relative order is kept.
    for (Vertex* pVertex : vertices) {
        if (pVertex->flag == 0) {
            pVertex->altN = static_cast<int>(kept.size());
            kept.push_back(pVertex);
        }
    }
    // Reads altN through the old list, so it has to run before the dropped vertices are deleted
    // and before the lists are swapped.
    for (Triangle* pTriangle : *pTriangles)
        for (int& idx : pTriangle->idx)
            idx = vertices[idx]->altN;
    for (Vertex* pVertex : vertices)
        if (pVertex->flag != 0)
            delete pVertex;
    // The caller's list now holds the survivors. The old one, with its dangling pointers, goes
    // away with the local vector, which frees the array of pointers but not the records.
    vertices.swap(kept);
}

// A mesh with many repeats: coordinates from a few values (some only equal after rounding, some -0),
// occasional differences in other fields, a NaN now and then, and unused vertices.
Mesh randomMesh(unsigned int seed, int verticesN, int trianglesN) {
    // The seed alone drives the generator, so a failing mesh can be built again from the seed in
    // the trace message.
    std::mt19937 random(seed);
    // After rounding, the first three are zero (one of them -0) and 0.5 equals 0.503, so eight
    // values leave five distinct ones for x and y. The draws for z and the normal's x use just the
    // first three and so separate nothing. With two texture values that makes 50 common
    // combinations, few enough for repeats in the larger meshes.
    const float coordinates[] = {0.0f, -0.001f, 0.004f, 0.5f, 0.503f, 0.51f, -1.0f, 1.0f};
    // Gives 0 to n - 1; n must be above zero.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned int>(n)); };
    Mesh mesh;
    for (int vN = 0; vN < verticesN; vN++) {
        Vertex* pVertex = mesh.addVertex(coordinates[pick(8)], coordinates[pick(8)], coordinates[pick(3)],
                                         coordinates[pick(3)], 0, 1);
        pVertex->aTuv[0] = static_cast<float>(pick(2));
        pVertex->aTangent[0] = static_cast<float>(pick(5));  // cleared before comparing
        pVertex->flag = pick(3) - 1;                          // cleared before comparing
        if (pick(20) == 0)
            pVertex->curveR = 1;
        // Such a vertex equals nothing, so it must survive a merge whenever a triangle names it.
        if (pick(50) == 0)
            pVertex->aPos[1] = std::numeric_limits<float>::quiet_NaN();
        // The marks are wiped before comparing, so vertices differing in them alone should still
        // merge.
        if (pick(10) == 0)
            copyText(pVertex->marks, sizeof(pVertex->marks), "<wheel>");
    }
    // A triangle may name one vertex twice, and many vertices go unnamed: with 40 vertices and 10
    // triangles there are 30 corners, so at least 10 are unused.
    for (int tN = 0; tN < trianglesN; tN++)
        mesh.addTriangle(pick(verticesN), pick(verticesN), pick(verticesN));
    return mesh;
}

}  // namespace

// ---- merging identical vertices ----

TEST(MeshPreparationMerging, sharedEdgeBuiltFromDuplicatedVerticesEndsUpShared) {
    Mesh mesh;
    mesh.addVertex(0, 0, 0);
    mesh.addVertex(1, 0, 0);
    mesh.addVertex(1, 1, 0);
    mesh.addVertex(0.001f, -0.003f, 0);  // vertex 0 again, once rounded
    mesh.addVertex(1, 1.004f, 0);        // vertex 2 again
    mesh.addVertex(0, 1, 0);
    mesh.addVertex(5, 5, 5);             // named by no triangle
    mesh.addTriangle(0, 1, 2);
    mesh.addTriangle(3, 4, 5);
    // Pointers are noted before the merge so that the checks can tell a kept record from an equal
    // one; they are compared afterwards, not followed.
    Vertex* pFirst = mesh.vertices[0];
    Vertex* pLast = mesh.vertices[5];

    EXPECT_EQ(mergeIdenticalVertices(&mesh.vertices, &mesh.triangles), 1);

    ASSERT_EQ(mesh.vertices.size(), 4u) << "two duplicates and the unused vertex are gone";
    EXPECT_EQ(mesh.vertices[0], pFirst) << "the first of each set of equals is the one kept";
    EXPECT_EQ(mesh.vertices[3], pLast);
    expectIndices(mesh.triangles[0], 0, 1, 2);
    // The corners (3, 4, 5) first become (0, 2, 5), as 3 repeats 0 and 4 repeats 2. Vertex 5 then
    // moves up to place 3.
    expectIndices(mesh.triangles[1], 0, 2, 3);
    for (int vN = 0; vN < 4; vN++)
        EXPECT_EQ(mesh.vertices[vN]->altN, vN);
}

TEST(MeshPreparationMerging, noRepeatsKeepTheListWholeIncludingUnusedVertices) {
    Mesh mesh;
    mesh.addVertex(0, 0, 0);
    mesh.addVertex(1, 0, 0);
    mesh.addVertex(1, 1.2345f, 0);
    mesh.addVertex(3, 3, 3);  // named by no triangle
    mesh.addTriangle(0, 1, 2);
    // Copies the pointers, so the later comparison checks that the same records remain in the same
    // order.
    std::vector<Vertex*> before = mesh.vertices;

    EXPECT_EQ(mergeIdenticalVertices(&mesh.vertices, &mesh.triangles), 0);

    EXPECT_EQ(mesh.vertices, before);
    expectIndices(mesh.triangles[0], 0, 1, 2);
    EXPECT_FLOAT_EQ(mesh.vertices[2]->aPos[1], 1.23f) << "the rounding stays on the vertices";
}

TEST(MeshPreparationMerging, withoutTrianglesNothingIsTouched) {
    Mesh mesh;
    // The two vertices are equal and 0.123 would round to 0.12, so both a merge and a mere
    // normalising would show in the checks below.
    mesh.addVertex(0.123f, 0, 0);
    mesh.addVertex(0.123f, 0, 0);
    copyText(mesh.vertices[0]->marks, sizeof(mesh.vertices[0]->marks), "<roof>");

    EXPECT_EQ(mergeIdenticalVertices(&mesh.vertices, &mesh.triangles), 0);

    EXPECT_EQ(mesh.vertices.size(), 2u);
    EXPECT_FLOAT_EQ(mesh.vertices[0]->aPos[0], 0.123f);
    EXPECT_STREQ(mesh.vertices[0]->marks, "<roof>");
}

// Which differences between two vertices keep them apart once normalised, field by field.
TEST(MeshPreparationMerging, onlyFieldsThatSurviveNormalisingKeepVerticesApart) {
    struct Case {
        const char* name;
        std::function<void(Vertex*)> change;
        bool merged;
    };
    // The change is applied to the second of two equal vertices. The positions trace as 0.204 to
    // 20.4 to 0.2, which merges, and 0.206 to 20.6 to 0.21, which does not; the normal's 0.996
    // rounds back to 1. Texture coordinates are not rounded, so there even 0.001 separates.
    const Case cases[] = {
        {"marks", [](Vertex* v) { copyText(v->marks, sizeof(v->marks), "<door>"); }, true},
        {"altN", [](Vertex* v) { v->altN = 7; }, true},
        {"flag", [](Vertex* v) { v->flag = 2; }, true},
        {"first tangent value", [](Vertex* v) { v->aTangent[0] = 0.5f; }, true},
        {"position within rounding", [](Vertex* v) { v->aPos[0] += 0.004f; }, true},
        {"normal within rounding", [](Vertex* v) { v->aNormal[2] -= 0.004f; }, true},
        {"minus zero", [](Vertex* v) { v->aPos[1] = -0.001f; }, true},
        {"position past rounding", [](Vertex* v) { v->aPos[0] += 0.006f; }, false},
        {"fourth position value", [](Vertex* v) { v->aPos[3] = 1; }, false},
        {"fourth normal value", [](Vertex* v) { v->aNormal[3] = 1; }, false},
        {"texture coordinates", [](Vertex* v) { v->aTuv[1] = 0.001f; }, false},
        {"normal-map coordinates", [](Vertex* v) { v->aTuv2[0] = 0.25f; }, false},
        {"second tangent value", [](Vertex* v) { v->aTangent[1] = 0.5f; }, false},
        {"binormal", [](Vertex* v) { v->aBinormal[2] = 0.5f; }, false},
        {"subject", [](Vertex* v) { v->subjN = 3; }, false},
        {"material", [](Vertex* v) { v->materialN = 1; }, false},
        {"line mark", [](Vertex* v) { v->lineMark = 1; }, false},
        {"equal normals", [](Vertex* v) { v->equalNormalsN = 2; }, false},
        {"largest triangle", [](Vertex* v) { v->maxTriangleArea = 0.5f; }, false},
        {"curve radius", [](Vertex* v) { v->curveR = -2; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh;
        mesh.addVertex(0.2f, 0, 0);
        c.change(mesh.addVertex(0.2f, 0, 0));
        mesh.addVertex(0, 1, 0);
        mesh.addTriangle(0, 1, 2);
        mergeIdenticalVertices(&mesh.vertices, &mesh.triangles);
        EXPECT_EQ(mesh.vertices.size(), c.merged ? 2u : 3u);
        // When merged, corner 1 becomes 0 and vertex 2 moves up to 1, giving (0, 0, 1). The
        // triangle stays in the list although two of its corners now coincide.
        expectIndices(mesh.triangles[0], 0, c.merged ? 0 : 1, c.merged ? 1 : 2);
    }
}

// Expects the engine's merge of the mesh to leave exactly what the pairwise merge leaves, byte for byte.
// Adds the engine's result (1 when it rebuilt the lists) to *pMergedN.
void expectMergedAsPairwise(const Mesh& mesh, int* pMergedN) {
    // Both merges edit and delete in place, so each gets a deep copy and the caller's mesh stays
    // usable.
    Mesh engine(mesh);
    Mesh oracle(mesh);
    *pMergedN += mergeIdenticalVertices(&engine.vertices, &engine.triangles);
    pairwiseMerge(&oracle.vertices, &oracle.triangles);
    // A failed ASSERT leaves this helper but not the test that called it; a caller that wants to
    // stop has to ask for HasFatalFailure. The size check also guards the indexing below.
    ASSERT_EQ(engine.vertices.size(), oracle.vertices.size());
    // Comparing bytes is stricter than ==: it sees the sign of a zero, lets a NaN match its
    // identical copy, and covers the leftover altN, flag and marks. So the engine must keep the
    // same representative as the oracle, not merely an equal one.
    for (size_t vN = 0; vN < engine.vertices.size(); vN++)
        ASSERT_EQ(memcmp(engine.vertices[vN], oracle.vertices[vN], sizeof(Vertex)), 0) << "vertex " << vN;
    for (size_t tN = 0; tN < engine.triangles.size(); tN++)
        for (int i = 0; i < 3; i++)
            ASSERT_EQ(engine.triangles[tN]->idx[i], oracle.triangles[tN]->idx[i]) << "triangle " << tN;
}

// Triangles over every vertex of the mesh in turn (the last one closing on the first).
void coverWithTriangles(Mesh* pMesh) {
    // Puts every vertex in use, so a drop in the count comes from merging alone. With four
    // vertices the triangles are (0, 1, 2) and (3, 0, 1); an empty mesh gets none, and the
    // remainder by zero is not reached.
    int verticesN = static_cast<int>(pMesh->vertices.size());
    for (int vN = 0; vN < verticesN; vN += 3)
        pMesh->addTriangle(vN, (vN + 1) % verticesN, (vN + 2) % verticesN);
}

TEST(MeshPreparationMerging, hashedMergeGivesThePairwiseResultOnTheMeshesThatMatter) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::function<void(Mesh*)> build;
        // Zero stands for "fewer than before", for a case whose exact count is not spelled out.
        size_t verticesAfter;  // how many the merge keeps: the comparison must be about something
    };
    const Case cases[] = {
        {"grid of quads with vertices of their own",
         [](Mesh* m) {
             for (int row = 0; row < 6; row++)
                 for (int column = 0; column < 6; column++) {
                     // Taken before the corners are added, so a quad names its own four vertices.
                     // The 36 quads bring 144 vertices, which fall on 7 by 7 grid points; the
                     // texture value depends on the column position alone, so neighbours agree on
                     // it and 49 remain.
                     int firstN = static_cast<int>(m->vertices.size());
                     const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                     for (const auto& corner : corners)
                         m->addVertex((column + corner[0]) * 0.05f, (row + corner[1]) * 0.05f, 0)->aTuv[0] =
                             (column + corner[0]) * 0.25f;
                     m->addTriangle(firstN, firstN + 1, firstN + 2);
                     m->addTriangle(firstN, firstN + 2, firstN + 3);
                 }
         },
         49},
        {"all distinct",
         [](Mesh* m) {
             // The x values lie one rounding step apart, so rounding cannot bring two together.
             for (int vN = 0; vN < 60; vN++)
                 m->addVertex(vN * 0.01f, -vN * 0.02f, 0.5f);
             coverWithTriangles(m);
         },
         60},
        {"all equal",
         [](Mesh* m) {
             for (int vN = 0; vN < 30; vN++)
                 m->addVertex(0.3f, 0.3f, 0.3f)->aTuv2[1] = 0.75f;
             coverWithTriangles(m);
         },
         1},
        {"values at the rounding halves, and past where floats are whole",
         [=](Mesh* m) {
             // At a rounding half, the float product with 100 may land on either side, and the
             // hashed merge has to fall the same way as the oracle. 83886.08 times 100 is 8388608,
             // or 2 to the power 23, from where floats have no fraction left to round.
             const float values[] = {0.005f,  0.015f,   0.025f, 0.125f, -0.125f,   0.375f,    -0.005f,  1.005f,
                                     2.675f,  -2.675f,  0.5f,   0.045f, 83886.08f, 83886.1f,  1e6f,     -3e7f,
                                     infinity, -infinity};
             for (float value : values) {
                 m->addVertex(value, 0, 0);
                 m->addVertex(std::nextafter(value, 0.0f), 0, 0);
                 // Aiming at twice the value steps away from zero for either sign. Infinity stays
                 // infinity here, while the step towards zero above gives the largest float, which
                 // overflows back to infinity when multiplied by 100.
                 m->addVertex(std::nextafter(value, 2 * value), 0, 0);
                 m->addVertex(0, 0, 1, value, 0, 0);  // the normal is rounded too
             }
             coverWithTriangles(m);
         },
         0},
        {"negative zero equals zero in every field",
         [](Mesh* m) {
             m->addVertex(0, 0, 0, 0, 0, 0);
             m->addVertex(-0.0f, 0, -0.0f, 0, -0.0f, 0);
             m->addVertex(-0.001f, 0.004f, 0, 0, 0, -0.0f);  // rounded to -0 and 0
             std::function<void(Vertex*)> zeros[] = {
                 [](Vertex* v) { v->aPos[3] = -0.0f; },       [](Vertex* v) { v->aNormal[3] = -0.0f; },
                 [](Vertex* v) { v->aTuv[1] = -0.0f; },       [](Vertex* v) { v->aTuv2[0] = -0.0f; },
                 [](Vertex* v) { v->aTangent[2] = -0.0f; },   [](Vertex* v) { v->aBinormal[1] = -0.0f; },
                 [](Vertex* v) { v->maxTriangleArea = -0.0f; }, [](Vertex* v) { v->curveR = -0.0f; },
             };
             // One fresh zero vertex per field, with -0 in that field. These fields are not
             // rounded, so the -0 reaches the comparison as it is; a hash over raw bits would part
             // vertices that == calls equal.
             for (const auto& zero : zeros)
                 zero(m->addVertex(0, 0, 0, 0, 0, 0));
             // The one vertex that differs, so the twelve must come down to two.
             m->addVertex(1, 1, 1);
             coverWithTriangles(m);
         },
         2},
        {"vertices no triangle names, alone or with named copies, before the named ones",
         [](Mesh* m) {
             m->addVertex(5, 5, 5);  // named by no triangle
             m->addVertex(1, 0, 0);  // its copy below is named
             m->addVertex(6, 6, 6);  // named by no triangle
             m->addVertex(0, 1, 0);
             m->addVertex(1, 0, 0);
             m->addVertex(0, 0, 1);
             m->addVertex(0, 1, 0);
             // Vertex 4 repeats 1 and 6 repeats 3, so the corners become (1, 3, 5) and (3, 5, 1),
             // then (0, 1, 2) and (1, 2, 0) after renumbering. Vertex 1 survives although no
             // triangle named it at first: the earliest equal is kept, not the one in use.
             m->addTriangle(4, 3, 5);
             m->addTriangle(6, 5, 4);
         },
         3},
        {"NaN equals nothing, not even its own copy",
         [=](Mesh* m) {
             // Two rounds of five NaN vertices and one plain one. The plain pair merges and the
             // ten others stay, which leaves 11 of 12.
             for (int copyN = 0; copyN < 2; copyN++) {
                 m->addVertex(nan, 0, 0);
                 m->addVertex(0, 0, 0, 0, nan, 1);
                 m->addVertex(0, 0, 0)->aTuv2[1] = nan;
                 m->addVertex(0, 0, 0)->aBinormal[0] = nan;
                 m->addVertex(0, 0, 0)->curveR = nan;
                 m->addVertex(0, 0, 0);
             }
             coverWithTriangles(m);
         },
         11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh;
        c.build(&mesh);
        int mergedN = 0;
        expectMergedAsPairwise(mesh, &mergedN);
        // The helper keeps its merged copies to itself, so the count is taken from a further copy.
        Mesh merged(mesh);
        mergeIdenticalVertices(&merged.vertices, &merged.triangles);
        if (c.verticesAfter > 0)
            EXPECT_EQ(merged.vertices.size(), c.verticesAfter);
        else
            EXPECT_LT(merged.vertices.size(), mesh.vertices.size());
    }
}

TEST(MeshPreparationMerging, hashedMergeGivesThePairwiseResult) {
    // A single vertex cannot merge and two seldom do. The three larger sizes, with five rounds
    // apiece, are what the minimum of 15 merged meshes at the end rests on.
    const int sizes[][2] = {{1, 1}, {2, 1}, {40, 10}, {300, 120}, {2000, 900}};
    unsigned int seed = 1;
    int mergedMeshesN = 0;
    for (const auto& size : sizes) {
        // The seed runs on across the sizes, from 1 to 25, so no two meshes share one.
        for (int round = 0; round < 5; round++, seed++) {
            SCOPED_TRACE("vertices " + std::to_string(size[0]) + ", seed " + std::to_string(seed));
            expectMergedAsPairwise(randomMesh(seed, size[0], size[1]), &mergedMeshesN);
            // The assertions fail inside the helper, which ends the helper alone; this stops the
            // test at the first mesh that differs.
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
    EXPECT_GE(mergedMeshesN, 15) << "the meshes must hold repeats for the comparison to mean something";
}

// ---- line directions ----

// A "wire" strip's middle vertex between a segment along x of length a and one along y of length e.
TEST(MeshPreparationLines, stripVertexFollowsTheLongSegmentOrBlendsByLength) {
    struct Case {
        float lengthIn;
        float lengthOut;
        float expected[3];
    };
    const float blend12 = 1 / std::sqrt(5.0f);   // 1/3 x + 2/3 y, normalised
    const float blend13 = 1 / std::sqrt(10.0f);  // 1/4 x + 3/4 y: three times exactly still blends
    // Weighting by length makes the blend simply (lengthIn, lengthOut) normalised: 1 and 2 give
    // about (0.447, 0.894). At 4 to 1 the longer segment's direction is taken whole, with no trace
    // of the other.
    const Case cases[] = {
        {1, 4, {0, 1, 0}},
        {4, 1, {1, 0, 0}},
        {1, 2, {blend12, 2 * blend12, 0}},
        {2, 1, {2 * blend12, blend12, 0}},
        {1, 3, {blend13, 3 * blend13, 0}},
        {1, 1, {std::sqrt(0.5f), std::sqrt(0.5f), 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lengthIn) + " then " + std::to_string(c.lengthOut));
        Mesh mesh;
        mesh.addVertex(0, 0, 0);
        mesh.addVertex(c.lengthIn, 0, 0);
        mesh.addVertex(c.lengthIn, c.lengthOut, 0);
        EXPECT_EQ(setLineStripDirections(&mesh.vertices), 1);
        // The end vertices touch a single segment and take its direction whatever the lengths.
        // They start with the normal (0, 0, 1), so one that was skipped would show.
        expectVector3(mesh.vertices[0]->aNormal, 1, 0, 0);
        expectVector3(mesh.vertices[1]->aNormal, c.expected[0], c.expected[1], c.expected[2]);
        expectVector3(mesh.vertices[2]->aNormal, 0, 1, 0);
    }
}

TEST(MeshPreparationLines, stripVertexWithoutDirectionKeepsItsNormal) {
    Mesh lone;
    // A normal of length 5 tells "left alone" from "normalised" as well as from "reset".
    lone.addVertex(1, 1, 1, 0, 0, 5);
    setLineStripDirections(&lone.vertices);
    expectVector3(lone.vertices[0]->aNormal, 0, 0, 5);

    Mesh doubledBack;  // equal segments out and straight back: the two directions cancel
    doubledBack.addVertex(0, 0, 0);
    doubledBack.addVertex(1, 0, 0, 0, 7, 0);
    // The weights are equal, so half of (1, 0, 0) and half of (-1, 0, 0) add up to zero, which has
    // no direction to normalise.
    doubledBack.addVertex(0, 0, 0);
    setLineStripDirections(&doubledBack.vertices);
    expectVector3(doubledBack.vertices[1]->aNormal, 0, 7, 0);
    expectVector3(doubledBack.vertices[0]->aNormal, 1, 0, 0);
}

TEST(MeshPreparationLines, pairsTakeTheirOwnDirectionAndAnUnpairedVertexKeepsItsNormal) {
    Mesh mesh;
    mesh.addVertex(0, 0, 0);
    // The length of 3 shows that the direction is normalised, and its sign that it runs from the
    // first vertex of the pair to the second.
    mesh.addVertex(0, 0, -3);
    mesh.addVertex(1, 1, 0);
    mesh.addVertex(2, 2, 0);
    // Fifth of five, so it has no partner. The gap between vertices 1 and 2 is no segment either:
    // blending it in would change both their normals.
    mesh.addVertex(9, 9, 9, 0, 2, 0);
    EXPECT_EQ(setLinePairDirections(&mesh.vertices), 1);
    expectVector3(mesh.vertices[0]->aNormal, 0, 0, -1);
    expectVector3(mesh.vertices[1]->aNormal, 0, 0, -1);
    expectVector3(mesh.vertices[2]->aNormal, std::sqrt(0.5f), std::sqrt(0.5f), 0);
    expectVector3(mesh.vertices[3]->aNormal, std::sqrt(0.5f), std::sqrt(0.5f), 0);
    expectVector3(mesh.vertices[4]->aNormal, 0, 2, 0);
}

// ---- tangent space ----

TEST(MeshPreparationTangents, mappedPlaneGetsTangentAlongUAndBinormalAgainstV) {
    Mesh mesh;
    const float corners[4][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    for (const auto& corner : corners) {
        Vertex* pVertex = mesh.addVertex(corner[0], corner[1], 0);
        // Spreads 0 to 1 over a plane two units wide. The coordinate grows by half per unit, yet
        // the tangent must come out with length 1.
        pVertex->aTuv2[0] = corner[0] / 2;
        pVertex->aTuv2[1] = corner[1] / 2;
    }
    mesh.addTriangle(0, 1, 2);
    mesh.addTriangle(0, 2, 3);
    EXPECT_EQ(buildTangentSpace(&mesh.vertices, mesh.triangles), 1);
    for (const Vertex* pVertex : mesh.vertices) {
        expectVector3(pVertex->aTangent, 1, 0, 0);
        expectVector3(pVertex->aBinormal, 0, -1, 0);
    }
}

TEST(MeshPreparationTangents, unmappedTriangleTurnsTheAxesTowardsTheNormal) {
    struct Case {
        float normal[3];
        float tangent[3];
        float binormal[3];
    };
    // In each row the tangent crossed with the binormal gives the normal. The mapped plane above
    // has the opposite handedness, with its binormal along -y, so the two sets of expectations are
    // not interchangeable.
    const Case cases[] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.normal[0]) + "," + std::to_string(c.normal[1]) + "," +
                     std::to_string(c.normal[2]));
        Mesh mesh;  // every corner has the same normal-map coordinates: no area to derive tangents from
        // The points (0, 0), (1, 1) and (2, 4) at height 1 do not lie on a line, so the triangle
        // itself has area and just its mapping is degenerate. The given normals need not match the
        // plane, which shows that the axes follow the vertex normal.
        for (int vN = 0; vN < 3; vN++)
            mesh.addVertex(static_cast<float>(vN), static_cast<float>(vN * vN), 1, c.normal[0], c.normal[1],
                           c.normal[2]);
        mesh.addTriangle(0, 1, 2);
        buildTangentSpace(&mesh.vertices, mesh.triangles);
        for (const Vertex* pVertex : mesh.vertices) {
            expectVector3(pVertex->aTangent, c.tangent[0], c.tangent[1], c.tangent[2]);
            expectVector3(pVertex->aBinormal, c.binormal[0], c.binormal[1], c.binormal[2]);
        }
    }
}

TEST(MeshPreparationTangents, sharedVertexKeepsWhatItsFirstTriangleGaveIt) {
    Mesh mesh;
    mesh.addVertex(0, 0, 0);
    mesh.addVertex(1, 0, 0)->aTuv2[0] = 1;  // first triangle: u grows along x
    mesh.addVertex(0, 1, 0)->aTuv2[1] = 1;
    mesh.addVertex(0, -1, 0)->aTuv2[0] = 1;  // second triangle: u grows along -y
    // In the same place as vertex 1 but a record of its own, so it can take the second triangle's
    // tangent.
    mesh.addVertex(1, 0, 0)->aTuv2[1] = 1;
    mesh.addTriangle(0, 1, 2);
    mesh.addTriangle(0, 3, 4);
    buildTangentSpace(&mesh.vertices, mesh.triangles);
    // Averaging the two triangles would give about (0.7, -0.7, 0), and letting the last one win
    // would give (0, -1, 0).
    expectVector3(mesh.vertices[0]->aTangent, 1, 0, 0);
    expectVector3(mesh.vertices[3]->aTangent, 0, -1, 0);
    expectVector3(mesh.vertices[4]->aTangent, 0, -1, 0);
}

TEST(MeshPreparationTangents, tangentAndBinormalEndSquareToATiltedNormal) {
    Mesh mesh;
    const float n = 1 / std::sqrt(1.09f);  // normal (0, 0.3, 1) normalised, not square to the plane
    // No edge from the first corner runs along an axis, so the tangent has to be derived from the
    // mapping, not copied from an edge.
    const float corners[3][2] = {{0, 0}, {1, 0.2f}, {0.3f, 1}};
    for (const auto& corner : corners) {
        Vertex* pVertex = mesh.addVertex(corner[0], corner[1], 0, 0, 0.3f * n, n);
        pVertex->aTuv2[0] = corner[0];
        pVertex->aTuv2[1] = corner[1];
    }
    mesh.addTriangle(0, 1, 2);
    buildTangentSpace(&mesh.vertices, mesh.triangles);
    for (const Vertex* pVertex : mesh.vertices) {
        const float* t = pVertex->aTangent;
        const float* b = pVertex->aBinormal;
        const float* normal = pVertex->aNormal;
        EXPECT_NEAR(t[0] * normal[0] + t[1] * normal[1] + t[2] * normal[2], 0, 1e-5f);
        EXPECT_NEAR(b[0] * normal[0] + b[1] * normal[1] + b[2] * normal[2], 0, 1e-5f);
        EXPECT_NEAR(t[0] * b[0] + t[1] * b[1] + t[2] * b[2], 0, 1e-5f);
        // The dot products above would also hold for zero or flipped vectors, which these two
        // bounds rule out. Taking the normal's part out of (0, -1, 0) leaves about (0, -0.917,
        // 0.275), or -0.958 in y once normalised, well within the bound.
        EXPECT_GT(t[0], 0.85f) << "the tangent stays on the side u grows to";
        EXPECT_LT(b[1], -0.85f) << "and the binormal on its own side";
    }
}

// ---- packed vertex layout ----

TEST(MeshPreparationLayout, packedAttributesFollowTheShadersLocations) {
    struct Case {
        const char* name;
        std::vector<int Shader::*> located;
        // Byte offsets, with -1 for an attribute that is not packed. The values are given in field
        // order, so reordering the struct would shift them silently.
        VertexLayout expected;  // aPos, aNormal, aTuv, aTuv2, aTangent, aBinormal, aJoints, aWeights, stride
    };
    // For the normal map the position takes bytes 0 to 12, the normal runs to 24, the coordinates
    // to 32, the tangent to 44 and the binormal to 56. Joints add 4 bytes and bring 16 for the
    // weights along, giving 76, even where the weights have no location.
    const Case cases[] = {
        {"position only", {}, {0, -1, -1, -1, -1, -1, -1, -1, 12}},
        {"flat textured, no normals", {&Shader::l_aTuv}, {0, -1, 12, -1, -1, -1, -1, -1, 20}},
        {"phong textured", {&Shader::l_aNormal, &Shader::l_aTuv}, {0, 12, 24, -1, -1, -1, -1, -1, 32}},
        {"normal map",
         {&Shader::l_aNormal, &Shader::l_aTuv2, &Shader::l_aTangent, &Shader::l_aBinormal},
         {0, 12, -1, 24, 32, 44, -1, -1, 56}},
        {"normal map with joints",
         {&Shader::l_aNormal, &Shader::l_aTuv2, &Shader::l_aTangent, &Shader::l_aBinormal, &Shader::l_aJoints},
         {0, 12, -1, 24, 32, 44, 56, 60, 76}},
        {"joints, no normals", {&Shader::l_aJoints}, {0, -1, -1, -1, -1, -1, 12, 16, 32}},
        {"weights alone reserve nothing", {&Shader::l_aWeights}, {0, -1, -1, -1, -1, -1, -1, -1, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shader shader;
        // Clears the position's location too, so the cases prove that it is packed regardless.
        for (int Shader::*pLocation : {&Shader::l_aPos, &Shader::l_aNormal, &Shader::l_aTuv, &Shader::l_aTuv2,
                                       &Shader::l_aTangent, &Shader::l_aBinormal, &Shader::l_aJoints,
                                       &Shader::l_aWeights})
            shader.*pLocation = -1;
        // The number 3 is arbitrary, and several attributes may share it here: what counts is that
        // it is not -1.
        for (int Shader::*pLocation : c.located)
            shader.*pLocation = 3;
        VertexLayout layout;
        EXPECT_EQ(chooseVertexLayout(&layout, &shader), 1);
        EXPECT_EQ(layout.aPos, c.expected.aPos) << "the position is packed even without a location";
        EXPECT_EQ(layout.aNormal, c.expected.aNormal);
        EXPECT_EQ(layout.aTuv, c.expected.aTuv);
        EXPECT_EQ(layout.aTuv2, c.expected.aTuv2);
        EXPECT_EQ(layout.aTangent, c.expected.aTangent);
        EXPECT_EQ(layout.aBinormal, c.expected.aBinormal);
        EXPECT_EQ(layout.aJoints, c.expected.aJoints);
        EXPECT_EQ(layout.aWeights, c.expected.aWeights);
        EXPECT_EQ(layout.stride, c.expected.stride);
    }
}

TEST(MeshPreparationLayout, verticesArePackedInOrderWithZeroJointRoom) {
    // A layout with every attribute present: 84 bytes, or 21 floats, per vertex.
    VertexLayout layout = {0, 12, 24, 32, 40, 52, 64, 68, 84};
    Mesh mesh;
    // Comes first so that the vertex under test starts one stride in, which checks the step
    // between vertices as well as the offsets.
    mesh.addVertex(9, 9, 9);
    Vertex* pVertex = mesh.addVertex(1, 2, 3, 4, 5, 6);
    const float tuv[2] = {7, 8};
    const float tuv2[2] = {9, 10};
    const float tangent[3] = {11, 12, 13};
    const float binormal[3] = {14, 15, 16};
    memcpy(pVertex->aTuv, tuv, sizeof(tuv));
    memcpy(pVertex->aTuv2, tuv2, sizeof(tuv2));
    memcpy(pVertex->aTangent, tangent, sizeof(tangent));
    memcpy(pVertex->aBinormal, binormal, sizeof(binormal));
    pVertex->aPos[3] = 1;  // the fourth values are not packed

    // Starts with leftover content, so the size check below fails if packing appends instead of
    // replacing.
    std::vector<float> packed(3, 42.0f);
    EXPECT_EQ(packVertices(&packed, mesh.vertices, layout), 1);

    ASSERT_EQ(packed.size(), 2u * 84 / 4);
    EXPECT_EQ(packed[0], 9);
    const std::vector<float> second(packed.begin() + 21, packed.end());
    // The sixteen values follow the layout's order. The five zeros are the room for joints: one
    // float's width for the 4 bytes of indices and four floats for the weights.
    const std::vector<float> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0, 0, 0, 0, 0};
    EXPECT_EQ(second, expected);
}
