// MeshRecordsTest: deleting a builder's records while other lists (an element's builder inside a load, a
// work list) still hold some, which must then not be taken back with the builder's.
#include "builder/MeshRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "builder/ModelBuilder.h"

namespace {

// Fills the builder with a fan of n vertices and n - 2 triangles over them.
void addFan(ModelBuilder* pMB, int n) {
    for (int vN = 0; vN < n; vN++)
        pMB->addVertex(static_cast<float>(vN), 0, 0, 0, 0, 1);
    for (int vN = 2; vN < n; vN++)
        pMB->addTriangle(0, vN - 1, vN);
}

// The records another list holds while a builder is deleted.
struct HeldRecords {
    std::vector<Vertex*> vertices;
    std::vector<Triangle*> triangles;

    ~HeldRecords() { deleteMeshRecords(&vertices, &triangles); }
};

}  // namespace

// Whatever else holds records, deleting a builder leaves them whole, and the records made afterwards are
// others: taking a whole pool back while one was still held would hand its place out again.
TEST(MeshRecords, recordsHeldElsewhereOutliveABuilderAndAreNotHandedOutAgain) {
    struct Case {
        const char* name;
        int heldVerticesN;
        int heldTrianglesN;
    };
    const Case cases[] = {{"a vertex", 1, 0}, {"a triangle", 0, 1}, {"both, several", 3, 2}};
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        HeldRecords held;
        std::set<const void*> heldPlaces;
        for (int n = 0; n < testCase.heldVerticesN; n++) {
            held.vertices.push_back(new Vertex());
            strcpy(held.vertices.back()->marks, "<held>");
            held.vertices.back()->aPos[0] = static_cast<float>(n);
            heldPlaces.insert(held.vertices.back());
        }
        for (int n = 0; n < testCase.heldTrianglesN; n++) {
            held.triangles.push_back(new Triangle());
            strcpy(held.triangles.back()->marks, "<held>");
            held.triangles.back()->idx[2] = n;
            heldPlaces.insert(held.triangles.back());
        }
        {
            ModelBuilder builder;
            builder.lockGroup();
            addFan(&builder, 600);
        }
        ModelBuilder next;
        addFan(&next, 600);
        for (const Vertex* pVertex : next.vertices)
            ASSERT_EQ(heldPlaces.count(pVertex), 0u);
        for (const Triangle* pTriangle : next.triangles)
            ASSERT_EQ(heldPlaces.count(pTriangle), 0u);
        for (size_t n = 0; n < held.vertices.size(); n++) {
            EXPECT_STREQ(held.vertices[n]->marks, "<held>");
            EXPECT_EQ(held.vertices[n]->aPos[0], static_cast<float>(n));
        }
        for (size_t n = 0; n < held.triangles.size(); n++) {
            EXPECT_STREQ(held.triangles[n]->marks, "<held>");
            EXPECT_EQ(held.triangles[n]->idx[2], static_cast<int>(n));
        }
    }
}
