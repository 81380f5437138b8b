// ModelBuilderTest: the builder's records and stamps, groups and their marks, subject numbers, copying
// and flipping selected records, moving the current group, and freeing everything the builder owns.
#include "builder/ModelBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/TextUtils.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/LogCapture.h"

// Drives a ModelBuilder through its public lists and methods and reads the results straight back
// from the records. Control follows the builder's own order: lockGroup opens a group, its marks
// and the current subject and material numbers are stamped on what addVertex and addTriangle
// append, and releaseGroup returns to the enclosing group. The later tests work on such lists:
// flag selects records for appendCopies and flipTriangles, altN links a vertex to its copy, and
// moveGroup acts from the current group's first vertex on. Tests set flags and marks directly, so
// they must do so before the call that reads them.
static void expectVector4(const float* actual, float x, float y, float z, float w) {
    EXPECT_FLOAT_EQ(actual[0], x);
    EXPECT_FLOAT_EQ(actual[1], y);
    EXPECT_FLOAT_EQ(actual[2], z);
    EXPECT_FLOAT_EQ(actual[3], w);
}

// Corners are compared in order, because the order carries the facing: (1, 2, 3) and (2, 1, 3) are
// different triangles here.
static void expectIndices(const Triangle* pTriangle, int i0, int i1, int i2) {
    EXPECT_EQ(pTriangle->idx[0], i0);
    EXPECT_EQ(pTriangle->idx[1], i1);
    EXPECT_EQ(pTriangle->idx[2], i2);
}

// Appends a triangle to the builder's list as it stands, bypassing the check of addTriangle,
// the way later operations leave triangles behind when they remove or renumber vertices.
static Triangle* pushRawTriangle(ModelBuilder& builder, int i0, int i1, int i2, int flag) {
    // Once pushed, the record belongs to the builder, which deletes it with its lists. A test that
    // takes it out again has to delete it itself.
    Triangle* pTriangle = new Triangle();
    pTriangle->idx[0] = i0;
    pTriangle->idx[1] = i1;
    pTriangle->idx[2] = i2;
    pTriangle->flag = flag;
    builder.triangles.push_back(pTriangle);
    return pTriangle;
}

// ---- records and their stamps ----

TEST(ModelBuilderRecords, freshBuilderHoldsNothingAndStampsNone) {
    ModelBuilder builder;
    EXPECT_TRUE(builder.vertices.empty());
    EXPECT_TRUE(builder.triangles.empty());
    EXPECT_TRUE(builder.subjNumbersList.empty());
    // -1 means that no number has been chosen; 0 cannot serve, since it is a usable subject and
    // material number.
    EXPECT_EQ(builder.usingSubjN, -1);
    EXPECT_EQ(builder.pCurGroup, nullptr);
    EXPECT_EQ(builder.pLastClosedGroup, nullptr);
    EXPECT_EQ(builder.pCurVShape, nullptr);
    EXPECT_EQ(builder.usingMaterialN, -1);
    EXPECT_TRUE(builder.numbersMap.empty());
}

TEST(ModelBuilderRecords, vertexCreatedWithNoGroupOpenHasEmptyMarksAndCurrentStamps) {
    ModelBuilder builder;
    builder.useSubjN(2);
    builder.usingMaterialN = 1;
    // addVertex returns the index of the new vertex in the whole list, so the first call gives 0
    // and the second 1.
    EXPECT_EQ(builder.addVertex(0, 0, 0, 0, 0, 1), 0);
    EXPECT_EQ(builder.addVertex(1, 2, 3, 0, 2, 0), 1);
    const Vertex* pVertex = builder.vertices[1];
    EXPECT_STREQ(pVertex->marks, "");
    EXPECT_EQ(pVertex->subjN, 2);
    EXPECT_EQ(pVertex->materialN, 1);
    EXPECT_EQ(pVertex->flag, 0);
    EXPECT_EQ(pVertex->lineMark, 0);
    // altN holds the index of a vertex's copy. As 0 is a valid index, a vertex that was never
    // copied has -1.
    EXPECT_EQ(pVertex->altN, -1);
    expectVector4(pVertex->aPos, 1, 2, 3, 0);
    expectVector4(pVertex->aNormal, 0, 2, 0, 0);  // stored as given, not normalised
    EXPECT_EQ(pVertex->aTuv[0] + pVertex->aTuv[1] + pVertex->aTuv2[0] + pVertex->aTuv2[1], 0);
    EXPECT_EQ(pVertex->curveR, 0);
}

TEST(ModelBuilderRecords, recordsMadeInAGroupCarryItsMarks) {
    ModelBuilder builder;
    builder.usingSubjN = 4;
    builder.usingMaterialN = 0;
    builder.lockGroup();
    // The marks must be in place before records are added: addVertex and addTriangle copy them
    // from the open group when they run, and a record keeps that copy after the group is released.
    copyText(builder.pCurGroup->marks, 128, "<door>");
    builder.addVertex(0, 0, 0, 0, 0, 1);
    builder.addVertex(1, 0, 0, 0, 0, 1);
    builder.addVertex(0, 1, 0, 0, 0, 1);
    EXPECT_EQ(builder.addTriangle(0, 1, 2), 0);
    const Triangle* pTriangle = builder.triangles[0];
    EXPECT_STREQ(builder.vertices[2]->marks, "<door>");
    EXPECT_STREQ(pTriangle->marks, "<door>");
    EXPECT_EQ(pTriangle->subjN, 4);
    EXPECT_EQ(pTriangle->materialN, 0);
    EXPECT_EQ(pTriangle->flag, 0);
    expectIndices(pTriangle, 0, 1, 2);
    // addTriangle does not measure the triangle; area stays 0 until calcNormals fills it in.
    EXPECT_EQ(pTriangle->area, 0);
}

// Vertices may come from before the current group; only indices that name no vertex are refused.
TEST(ModelBuilderRecords, triangleNamingNoVertexIsRefusedAndLogged) {
    struct Case {
        int idx[3];
        const char* message;
    };
    // With three vertices the valid indices are 0 to 2, so 3 is the first one past the end. The
    // cases put the bad index in different corners, so that a check of one corner alone would
    // fail.
    const Case cases[] = {
        {{0, 1, 3}, "ERROR in ModelBuilder1base::addTriangle: vertex index out of range, 0,1,3 of 3 vertices\n"},
        {{-1, 1, 2}, "ERROR in ModelBuilder1base::addTriangle: vertex index out of range, -1,1,2 of 3 vertices\n"},
        {{0, 40, 2}, "ERROR in ModelBuilder1base::addTriangle: vertex index out of range, 0,40,2 of 3 vertices\n"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.message);
        ModelBuilder builder;
        for (int vertexN = 0; vertexN < 3; vertexN++)
            builder.addVertex(static_cast<float>(vertexN), 0, 0, 0, 0, 1);
        // Opened after the vertices, this group contains none of them. The last call in the loop
        // still succeeds, which shows that indices count from the start of the list and not from
        // the group.
        builder.lockGroup();
        LogCapture capture;
        EXPECT_EQ(builder.addTriangle(testCase.idx[0], testCase.idx[1], testCase.idx[2]), -1);
        EXPECT_TRUE(builder.triangles.empty());
        // The whole captured text is compared, so a refused call has to log this one line and
        // nothing else.
        EXPECT_EQ(capture.text(), testCase.message);
        // A result of 0 shows that the refused triangle took no place in the list and left the
        // builder usable.
        EXPECT_EQ(builder.addTriangle(0, 1, 2), 0);
    }
}

TEST(ModelBuilderRecords, usingASubjectNumberAgainDoesNotListItTwice) {
    ModelBuilder builder;
    EXPECT_EQ(builder.useSubjN(3), 1);
    builder.useSubjN(1);
    // A number already listed still returns 1 and becomes current again. The list keeps the order
    // of first use, so 3, 1, 3 gives {3, 1} while usingSubjN ends at 3.
    EXPECT_EQ(builder.useSubjN(3), 1);
    EXPECT_EQ(builder.usingSubjN, 3);
    EXPECT_EQ(builder.subjNumbersList, (std::vector<int>{3, 1}));
}

// ---- groups and marks ----

TEST(ModelBuilderGroups, firstGroupStartsAtListEndsWithEmptyMarksAndPushesNothing) {
    ModelBuilder builder;
    builder.addVertex(0, 0, 0, 0, 0, 1);
    builder.addVertex(1, 0, 0, 0, 0, 1);
    builder.addVertex(0, 1, 0, 0, 0, 1);
    builder.addTriangle(0, 1, 2);
    EXPECT_EQ(builder.lockGroup(), 1);
    ASSERT_NE(builder.pCurGroup, nullptr);
    EXPECT_STREQ(builder.pCurGroup->marks, "");
    // A group starts at the list sizes found when it opens, here 3 vertices and 1 triangle, which
    // keeps earlier records out of it.
    EXPECT_EQ(builder.pCurGroup->firstVertexN, 3);
    EXPECT_EQ(builder.pCurGroup->firstTriangleN, 1);
    // The stack holds only the groups around the current one. With none open before, there is
    // nothing to save.
    EXPECT_TRUE(builder.groupsStack.empty());
}

TEST(ModelBuilderGroups, nestedGroupInheritsMarksAndKeepsItsOwnAdditions) {
    ModelBuilder builder;
    builder.lockGroup();
    // Kept by pointer because the next lockGroup makes pCurGroup point to another group.
    Group* pOuter = builder.pCurGroup;
    copyText(pOuter->marks, 128, "<body>");
    builder.addVertex(0, 0, 0, 0, 0, 1);
    builder.lockGroup();
    Group* pInner = builder.pCurGroup;
    EXPECT_EQ(builder.groupsStack, (std::vector<Group*>{pOuter}));
    EXPECT_EQ(pInner->firstVertexN, 1);
    EXPECT_STREQ(pInner->marks, "<body>");
    // The temporary string is complete before copyText writes, so the field is never read while it
    // is being overwritten.
    copyText(pInner->marks, 128, std::string(pInner->marks) + "<wheel>");
    builder.addVertex(1, 0, 0, 0, 0, 1);
    EXPECT_STREQ(builder.vertices[1]->marks, "<body><wheel>");
    EXPECT_STREQ(pOuter->marks, "<body>");

    // Releasing takes the outer group back off the stack and keeps the inner one as the last
    // closed group, so both pointers compared below are still in use by the builder.
    EXPECT_EQ(builder.releaseGroup(), 1);
    EXPECT_EQ(builder.pCurGroup, pOuter);
    EXPECT_EQ(builder.pLastClosedGroup, pInner);
    EXPECT_TRUE(builder.groupsStack.empty());
    builder.addVertex(2, 0, 0, 0, 0, 1);
    EXPECT_STREQ(builder.vertices[2]->marks, "<body>");
}

TEST(ModelBuilderGroups, releasingWithAnEmptyStackTwiceLeavesNoGroupAtAll) {
    ModelBuilder builder;
    builder.lockGroup();
    Group* pOnly = builder.pCurGroup;
    EXPECT_EQ(builder.releaseGroup(), 1);
    EXPECT_EQ(builder.pCurGroup, nullptr);
    EXPECT_EQ(builder.pLastClosedGroup, pOnly);
    // Nothing is open now, so the result is 0, and that absent group replaces the last closed one:
    // pLastClosedGroup goes from pOnly to null.
    EXPECT_EQ(builder.releaseGroup(), 0);
    EXPECT_EQ(builder.pCurGroup, nullptr);
    EXPECT_EQ(builder.pLastClosedGroup, nullptr);
    EXPECT_EQ(builder.releaseGroup(), 0);
    EXPECT_EQ(builder.addVertex(0, 0, 0, 0, 0, 1), 0);
    EXPECT_STREQ(builder.vertices[0]->marks, "");
}

// A marks field filled to its last byte (no terminator) is read no further and copied as 127 characters.
TEST(ModelBuilderGroups, marksCopiesAreCutTo127CharactersAndTerminated) {
    ModelBuilder builder;
    builder.lockGroup();
    // Fills all 128 bytes and leaves no terminator, so the next lockGroup has to stop at the
    // field's size and not at a zero byte.
    std::memset(builder.pCurGroup->marks, 'x', 128);
    builder.lockGroup();
    // strnlen keeps the check itself inside the field if the terminator were absent.
    EXPECT_EQ(strnlen(builder.pCurGroup->marks, 128), 127u);
    // Filled again because lockGroup has just terminated this copy; addVertex and then
    // appendCopies must each cut the marks from a full field themselves.
    std::memset(builder.pCurGroup->marks, 'y', 128);
    builder.addVertex(0, 0, 0, 0, 0, 1);
    EXPECT_EQ(std::string(builder.vertices[0]->marks), std::string(127, 'y'));
    builder.vertices[0]->flag = 0;
    appendCopies(&builder, &builder.vertices, &builder.triangles, &builder.vertices, &builder.triangles);
    EXPECT_EQ(std::string(builder.vertices[1]->marks), std::string(127, 'y'));
}

// ---- appendCopies ----

// Five vertices marked "<part>" on subject 0 with material 1, vertex 2 not selected; triangles
// (0, 1, 3) and (0, 3, 4) selected. Then a group marked "<copy>" is opened on subject 5.
class ModelBuilderAppendCopies : public ::testing::Test {
protected:
    void SetUp() override {
        builder.useSubjN(0);
        builder.usingMaterialN = 1;
        builder.lockGroup();
        copyText(builder.pCurGroup->marks, 128, "<part>");
        for (int vertexN = 0; vertexN < 5; vertexN++)
            builder.addVertex(static_cast<float>(vertexN), 0, 0, 0, 0, 1);
        builder.addTriangle(0, 1, 3);
        builder.addTriangle(0, 3, 4);
        // A flag below zero takes the vertex out of the selection, leaving 0, 1, 3 and 4 to be
        // copied.
        builder.vertices[2]->flag = -1;
        // The value 1 looks like a valid index among the copies. If it were trusted, a triangle
        // naming vertex 2 would be joined to the copy of vertex 1.
        builder.vertices[2]->altN = 1;  // stale, from some earlier copy
        // Closing the first group before opening the next keeps the two side by side, so the new
        // one does not inherit "<part>".
        builder.releaseGroup();
        builder.lockGroup();
        copyText(builder.pCurGroup->marks, 128, "<copy>");
        // Subject 5 and material 0 differ from the source's 0 and 1, so a test can tell a stamp
        // taken from the builder from one kept from the source.
        builder.useSubjN(5);
        builder.usingMaterialN = 0;
    }
    void TearDown() override { clearOtherLists(); }
    // Deletes the records copied into the other lists and empties them.
    void clearOtherLists() {
        // Plain vectors of pointers free nothing, and the builder does not know these records, so
        // they are deleted here.
        for (Vertex* pVertex : otherVertices)
            delete pVertex;
        for (Triangle* pTriangle : otherTriangles)
            delete pTriangle;
        otherVertices.clear();
        otherTriangles.clear();
    }
    int copyOntoOwnLists() {
        // Source and target are the same vectors, which grow while being read. Only the records
        // present at the start may be copied, or the copying would go on to its own results.
        return appendCopies(&builder, &builder.vertices, &builder.triangles, &builder.vertices, &builder.triangles);
    }

    ModelBuilder builder;
    std::vector<Vertex*> otherVertices;
    std::vector<Triangle*> otherTriangles;
};

TEST_F(ModelBuilderAppendCopies, ontoOwnListsCopiesEachSelectedRecordOnceStampedFromTheBuilder) {
    EXPECT_EQ(copyOntoOwnLists(), 1);
    // 5 vertices and 4 selected ones make 9; both of the 2 triangles are selected and make 4.
    ASSERT_EQ(builder.vertices.size(), 9u);
    ASSERT_EQ(builder.triangles.size(), 4u);
    // Copies are appended without a gap for the unselected vertex 2, so 0, 1, 3, 4 become 5, 6, 7,
    // 8.
    const int copiedFrom[] = {0, 1, 3, 4};
    for (int copyN = 0; copyN < 4; copyN++) {
        SCOPED_TRACE(copyN);
        const Vertex* pSource = builder.vertices[copiedFrom[copyN]];
        const Vertex* pCopy = builder.vertices[5 + copyN];
        EXPECT_EQ(pSource->altN, 5 + copyN);
        EXPECT_EQ(pSource->flag, 0);
        EXPECT_EQ(pCopy->aPos[0], pSource->aPos[0]);
        EXPECT_STREQ(pCopy->marks, "<copy>");
        EXPECT_EQ(pCopy->subjN, 5);
        // Marks and subject come from the builder, but the material stays that of the source: 1,
        // although the builder is using 0.
        EXPECT_EQ(pCopy->materialN, 1);
        // Copies are left unselected while their sources keep flag 0, so the selection still names
        // the originals afterwards.
        EXPECT_EQ(pCopy->flag, -1);
    }
    // Corners are translated through altN: (0, 1, 3) becomes (5, 6, 7) and (0, 3, 4) becomes (5,
    // 7, 8).
    expectIndices(builder.triangles[2], 5, 6, 7);
    expectIndices(builder.triangles[3], 5, 7, 8);
    for (int triangleN = 2; triangleN < 4; triangleN++) {
        EXPECT_STREQ(builder.triangles[triangleN]->marks, "<copy>");
        EXPECT_EQ(builder.triangles[triangleN]->subjN, 5);
        EXPECT_EQ(builder.triangles[triangleN]->materialN, 1);
        EXPECT_EQ(builder.triangles[triangleN]->flag, -1);
    }
    expectIndices(builder.triangles[0], 0, 1, 3);
}

TEST_F(ModelBuilderAppendCopies, withoutABuilderCopiesKeepTheirStampsAndIndexTheOtherList) {
    EXPECT_EQ(appendCopies(nullptr, &otherVertices, &otherTriangles, &builder.vertices, &builder.triangles), 1);
    ASSERT_EQ(otherVertices.size(), 4u);
    ASSERT_EQ(otherTriangles.size(), 2u);
    EXPECT_STREQ(otherVertices[3]->marks, "<part>");
    EXPECT_EQ(otherVertices[3]->subjN, 0);
    // The last copy is that of vertex 4, whose x is 4; it stands at index 3 because vertex 2 was
    // passed over.
    EXPECT_EQ(otherVertices[3]->aPos[0], 4);
    EXPECT_STREQ(otherTriangles[1]->marks, "<part>");
    // The other list starts empty, so the copies of 0, 1, 3, 4 are numbered 0 to 3 and (0, 1, 3)
    // becomes (0, 1, 2).
    expectIndices(otherTriangles[0], 0, 1, 2);
    expectIndices(otherTriangles[1], 0, 2, 3);
    EXPECT_EQ(builder.vertices.size(), 5u);
}

TEST_F(ModelBuilderAppendCopies, withoutSourceTrianglesOnlyVerticesAreCopied) {
    EXPECT_EQ(appendCopies(&builder, &builder.vertices, &builder.triangles, &builder.vertices, nullptr), 1);
    EXPECT_EQ(builder.vertices.size(), 9u);
    EXPECT_EQ(builder.triangles.size(), 2u);
}

// Each selected triangle here names a vertex whose altN is not this round's copy: it is skipped, while the
// triangles around it are still copied.
TEST_F(ModelBuilderAppendCopies, triangleWhoseCornersWereNotAllCopiedIsSkipped) {
    struct Case {
        const char* scenario;
        int idx[3];
    };
    const Case cases[] = {
        {"vertex not selected", {0, 2, 3}},
        {"negative index", {0, -1, 3}},
        {"one past the end", {0, 1, 5}},
        {"far past the end", {0, 1, 70}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.scenario);
        // Emptied for each case so that the copies are numbered from 0 again and the expected
        // indices hold.
        clearOtherLists();
        // addTriangle would refuse -1, 5 and 70, so the triangle is put into the list directly.
        pushRawTriangle(builder, testCase.idx[0], testCase.idx[1], testCase.idx[2], 0);
        // A good triangle after the bad one shows that skipping does not end the loop. Its corners
        // 4, 3, 1 map to 3, 2, 1.
        pushRawTriangle(builder, 4, 3, 1, 0);
        EXPECT_EQ(appendCopies(nullptr, &otherVertices, &otherTriangles, &builder.vertices, &builder.triangles), 1);
        // The fixture's two triangles and the good one; the skipped one leaves no entry.
        ASSERT_EQ(otherTriangles.size(), 3u);
        expectIndices(otherTriangles[2], 3, 2, 1);
        // Both raw triangles leave the builder's list, so they must be deleted here; the next case
        // then starts from the fixture's two again.
        delete builder.triangles.back();
        builder.triangles.pop_back();
        delete builder.triangles.back();
        builder.triangles.pop_back();
    }
}

// ---- flipTriangles ----

TEST(ModelBuilderFlipTriangles, turnsSelectedTrianglesAndLeavesFlagBelowZeroUntouched) {
    ModelBuilder builder;
    // Selected means 0 or above, not just 0: the triangle with flag 1 is turned too, and -2 is
    // treated like -1.
    const int flags[] = {0, 1, -1, -2};
    for (int flag : flags)
        pushRawTriangle(builder, 1, 2, 3, flag);
    EXPECT_EQ(flipTriangles(&builder.triangles), 1);
    // Swapping the first two corners reverses the winding, and with it the side the triangle
    // faces.
    expectIndices(builder.triangles[0], 2, 1, 3);
    expectIndices(builder.triangles[1], 2, 1, 3);
    expectIndices(builder.triangles[2], 1, 2, 3);
    expectIndices(builder.triangles[3], 1, 2, 3);
}

// ---- moveGroup ----

// One vertex in an outer group, two in the inner (current) group; the normals are not unit length.
class ModelBuilderMoveGroup : public ::testing::Test {
protected:
    void SetUp() override {
        builder.lockGroup();
        builder.addVertex(5, 6, 7, 0, 3, 0);
        // Vertex 0 is already in the list, so the inner group starts at vertex 1 and moveGroup
        // must leave vertex 0 alone.
        builder.lockGroup();
        builder.addVertex(1, 0, 0, 0, 0, 2);
        builder.addVertex(0, 1, 0, 2, 0, 0);
        builder.vertices[2]->flag = -1;  // moved whatever its flag
    }
    ModelBuilder builder;
};

TEST_F(ModelBuilderMoveGroup, zeroAnglesOnlyTranslateTheCurrentGroupAndLeaveNormals) {
    EXPECT_EQ(builder.moveGroup(0, 0, 0, 1, -2, 3), 1);
    // (1, 0, 0) plus (1, -2, 3) gives (2, -2, 3). The fourth component becomes 1 on a moved
    // vertex, while vertex 0, outside the group, keeps the 0 it was created with.
    expectVector4(builder.vertices[1]->aPos, 2, -2, 3, 1);
    expectVector4(builder.vertices[2]->aPos, 1, -1, 3, 1);
    expectVector4(builder.vertices[1]->aNormal, 0, 0, 2, 0);
    expectVector4(builder.vertices[2]->aNormal, 2, 0, 0, 0);
    expectVector4(builder.vertices[0]->aPos, 5, 6, 7, 0);
    expectVector4(builder.vertices[0]->aNormal, 0, 3, 0, 0);
}

// The rotation about Z acts first on a point, then about X, then about Y; each pair of angles below
// would land elsewhere in any other order. Normals turn alike, keep their length and are not moved.
TEST_F(ModelBuilderMoveGroup, rotationFactorsComeInTheOrderYThenXThenZ) {
    struct Case {
        float angles[3];  // ax, ay, az
        float from[3];
        float to[3];
    };
    // Positive angles turn +Z to +X about Y, +Y to +Z about X, and +X to +Y about Z. For angles
    // (90, 90, 0), (0, 1, 0) goes to (0, 0, 1) about X and then to (1, 0, 0) about Y; with Y first
    // it would end at (0, 0, 1).
    const Case cases[] = {
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
        {{90, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
        {{0, 30, 0}, {0, 0, 1}, {0.5f, 0, 0.866025f}},
        {{90, 90, 0}, {0, 1, 0}, {1, 0, 0}},
        {{90, 0, 90}, {1, 0, 0}, {0, 0, 1}},
        {{0, 90, 90}, {0, 1, 0}, {0, 0, 1}},
        {{90, 90, 90}, {1, 0, 0}, {1, 0, 0}},
        {{90, 90, 90}, {0, 1, 0}, {0, 0, 1}},
    };
    const float offset[3] = {1, 2, 3};
    for (const Case& testCase : cases) {
        SCOPED_TRACE(::testing::Message() << "angles " << testCase.angles[0] << "," << testCase.angles[1] << ","
                                          << testCase.angles[2] << " from " << testCase.from[0] << ","
                                          << testCase.from[1] << "," << testCase.from[2]);
        // The same vertex serves all cases, and moveGroup changes it in place, so position and
        // normal are written anew each time.
        Vertex* pVertex = builder.vertices[1];
        for (int axisN = 0; axisN < 3; axisN++) {
            pVertex->aPos[axisN] = testCase.from[axisN];
            // Twice unit length, so that a normal rescaled to length 1 by the move would be
            // noticed.
            pVertex->aNormal[axisN] = 2 * testCase.from[axisN];
        }
        builder.moveGroup(testCase.angles[0], testCase.angles[1], testCase.angles[2], offset[0], offset[1], offset[2]);
        for (int axisN = 0; axisN < 3; axisN++) {
            // The offset is added to the turned point; added before the rotation, it would be
            // turned as well.
            EXPECT_NEAR(pVertex->aPos[axisN], testCase.to[axisN] + offset[axisN], 1e-5) << "axis " << axisN;
            EXPECT_NEAR(pVertex->aNormal[axisN], 2 * testCase.to[axisN], 1e-5) << "axis " << axisN;
        }
        EXPECT_EQ(pVertex->aPos[3], 1);
        EXPECT_EQ(pVertex->aNormal[3], 0);
    }
}

TEST(ModelBuilderMoveGroupWithoutGroup, movesNothing) {
    ModelBuilder builder;
    builder.addVertex(1, 2, 3, 0, 0, 1);
    // Without a current group there is no first vertex to start from, so the call returns 0 and
    // even the fourth component stays 0.
    EXPECT_EQ(builder.moveGroup(0, 90, 0, 1, 1, 1), 0);
    expectVector4(builder.vertices[0]->aPos, 1, 2, 3, 0);
    expectVector4(builder.vertices[0]->aNormal, 0, 0, 1, 0);
}

// ---- ownership ----

// Every kind of owned record at once, with a group still open and one closed: the builder's life ends
// with as many blocks freed as it allocated. Vertices and triangles come from pools that keep their
// blocks, so only the sanitizer build (a block per record) counts those too, and it also names any record
// left behind or freed twice.
TEST(ModelBuilderLifetime, destroyingTheBuilderFreesEveryOwnedRecord) {
    // The pools' first blocks are allocated before counting: they stay for the rest of the run.
    delete new Vertex();
    delete new Triangle();
    AllocationCounter counter;
    // Created on the heap so that its life can end before the count is read.
    ModelBuilder* pBuilder = new ModelBuilder();
    pBuilder->lockGroup();
    pBuilder->addVertex(0, 0, 0, 0, 0, 1);
    pBuilder->addVertex(1, 0, 0, 0, 0, 1);
    pBuilder->addVertex(0, 1, 0, 0, 0, 1);
    pBuilder->addTriangle(0, 1, 2);
    // Two more groups opened and one released leave a group in each place the builder keeps them:
    // the stack, the current one and the last closed one.
    pBuilder->lockGroup();
    pBuilder->lockGroup();
    pBuilder->releaseGroup();
    // Records pushed straight into these lists belong to the builder from then on, just like those
    // its own methods create.
    pBuilder->vShapesStack.push_back(new VirtualShape());
    pBuilder->pCurVShape = new VirtualShape();
    pBuilder->materialsList.push_back(new Material());
    pBuilder->materialAdjustsList.push_back(new MaterialAdjust());
    pBuilder->colorsList.push_back(new NamedColor());
    pBuilder->numbersMap["wheelR"] = 0.3f;
    pBuilder->useSubjN(0);
    // Deleting through the base pointer relies on a virtual destructor in ModelBuilder1base;
    // without one the behaviour would be undefined and the derived part might never be cleaned up.
    ModelBuilder1base* pBase = pBuilder;
    delete pBase;
    EXPECT_EQ(counter.liveCount(), 0);
}
