// LineSweepTest: a profile swept along line points (segments, turns, mitred and unmitred joints, the
// continuity of yaw when the line doubles back or runs straight up) and placed at either end of a line.
#include "builder/ModelBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/GroupTransform.h"
#include "tests/support/LogCapture.h"

namespace {

const float root2 = std::sqrt(2.0f);

struct Point {
    float x, y, z;
};

// Work lists as the "group2line" tag hands them over: the records belong to the test.
class LineSweepFixture : public ::testing::Test {
protected:
    void TearDown() override { clearLists(); }

    // Deletes the profile and the points, for the next case of a table.
    void clearLists() {
        deleteRecords(&profile);
        deleteRecords(&profileTriangles);
        deleteRecords(&points);
    }

    // Two rings of four points, (1,0), (0,1), (-1,0), (0,-1), at z = z0 and z0 + 1, joined by 8 triangles.
    void addTwoRingProfile(float z0) {
        const Point ring[4] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
        for (int end = 0; end < 2; end++)
            for (const Point& p : ring) {
                Vertex* pVertex = new Vertex();
                pVertex->aPos[0] = p.x;
                pVertex->aPos[1] = p.y;
                pVertex->aPos[2] = z0 + end;
                pVertex->aNormal[0] = p.x;
                pVertex->aNormal[1] = p.y;
                profile.push_back(pVertex);
            }
        for (int n = 0; n < 4; n++) {
            int next = (n + 1) % 4;
            addProfileTriangle(n, next, 4 + next);
            addProfileTriangle(n, 4 + next, 4 + n);
        }
    }

    void addProfileTriangle(int i0, int i1, int i2) {
        Triangle* pTriangle = new Triangle();
        pTriangle->idx[0] = i0;
        pTriangle->idx[1] = i1;
        pTriangle->idx[2] = i2;
        profileTriangles.push_back(pTriangle);
    }

    void setPoints(const std::vector<Point>& line) {
        for (const Point& p : line) {
            Vertex* pVertex = new Vertex();
            pVertex->aPos[0] = p.x;
            pVertex->aPos[1] = p.y;
            pVertex->aPos[2] = p.z;
            points.push_back(pVertex);
        }
    }

    // The position of ring vertex n (0 to 3) of the back (end 0) or front (end 1) of segment segmentN.
    const float* ringVertex(int segmentN, int end, int n) const { return builder.vertices[segmentN * 8 + end * 4 + n]->aPos; }

    void expectAt(const float* pos, float x, float y, float z, float tolerance = 1e-4f) const {
        EXPECT_NEAR(pos[0], x, tolerance);
        EXPECT_NEAR(pos[1], y, tolerance);
        EXPECT_NEAR(pos[2], z, tolerance);
    }

    ModelBuilder builder;
    std::vector<Vertex*> profile;
    std::vector<Triangle*> profileTriangles;
    std::vector<Vertex*> points;
};

// ---- straight runs ----

TEST_F(LineSweepFixture, straightLineGetsOneUnstretchedCopyPerSegment) {
    builder.lockGroup();
    addMarks(builder.pCurGroup->marks, "tube");
    builder.usingSubjN = 3;
    addTwoRingProfile(2);  // its back end is moved to z = 0 first
    setPoints({{0, 0, 0}, {4, 0, 0}, {10, 0, 0}});
    ASSERT_EQ(builder.sweepAlongLine(&profile, &profileTriangles, &points), 1);
    ASSERT_EQ(builder.vertices.size(), 16u);
    ASSERT_EQ(builder.triangles.size(), 16u);
    // along +X the profile's +Z turns to +X (yaw 90): its x to -Z, its y stays up
    const float starts[2] = {0, 4};
    const float ends[2] = {4, 10};
    for (int segmentN = 0; segmentN < 2; segmentN++) {
        SCOPED_TRACE(segmentN);
        expectAt(ringVertex(segmentN, 0, 0), starts[segmentN], 0, -1);
        expectAt(ringVertex(segmentN, 0, 1), starts[segmentN], 1, 0);
        expectAt(ringVertex(segmentN, 1, 0), ends[segmentN], 0, -1);
        expectAt(ringVertex(segmentN, 1, 3), ends[segmentN], -1, 0);
    }
    const Vertex* pCopy = builder.vertices[8];
    EXPECT_STREQ(pCopy->marks, "<tube>");
    EXPECT_EQ(pCopy->subjN, 3);
    EXPECT_NEAR(pCopy->aNormal[2], -1, 1e-5f);  // normals turn with the profile
    // each segment's triangles name its own copies
    EXPECT_EQ(builder.triangles[8]->idx[0], 8);
    EXPECT_EQ(builder.triangles[8]->idx[1], 9);
    EXPECT_EQ(builder.triangles[8]->idx[2], 13);
    EXPECT_STREQ(builder.triangles[8]->marks, "<tube>");
}

TEST_F(LineSweepFixture, copiesTakeTheirVCoordinatesFromThePointTheirEndLiesAt) {
    addTwoRingProfile(0);
    profile[0]->aTuv[0] = 0.25f;
    setPoints({{0, 0, 0}, {0, 0, 2}, {0, 0, 6}});
    const float v[3] = {0, 1, 3};
    for (int pointN = 0; pointN < 3; pointN++) {
        points[pointN]->aTuv[1] = v[pointN];
        points[pointN]->aTuv2[1] = v[pointN] * 2;
    }
    builder.sweepAlongLine(&profile, &profileTriangles, &points);
    ASSERT_EQ(builder.vertices.size(), 16u);
    const float expected[4][2] = {{0, 0}, {1, 2}, {1, 2}, {3, 6}};  // back and front of both segments
    for (int endN = 0; endN < 4; endN++) {
        const Vertex* pVertex = builder.vertices[endN * 4];
        EXPECT_FLOAT_EQ(pVertex->aTuv[1], expected[endN][0]);
        EXPECT_FLOAT_EQ(pVertex->aTuv2[1], expected[endN][1]);
    }
    EXPECT_FLOAT_EQ(builder.vertices[8]->aTuv[0], 0.25f);  // u stays the profile's
}

// ---- bends ----

TEST_F(LineSweepFixture, rightAngledBendEndsBothSegmentsInThe45DegreePlaneStretchedByRoot2) {
    addTwoRingProfile(0);
    setPoints({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}});
    LogCapture log;
    builder.sweepAlongLine(&profile, &profileTriangles, &points);
    EXPECT_EQ(log.text(), "");
    ASSERT_EQ(builder.vertices.size(), 16u);
    for (int n = 0; n < 4; n++) {
        SCOPED_TRACE(n);
        const float* joint = ringVertex(0, 1, n);
        EXPECT_NEAR(joint[0] + (joint[2] - 10), 0, 1e-4f);  // in the plane x + (z - 10) = 0
        expectAt(ringVertex(1, 0, n), joint[0], joint[1], joint[2]);  // the next segment starts there
    }
    // the sideways points are stretched across the bend: the inner one lies where both inner sides meet
    expectAt(ringVertex(0, 1, 0), 1, 0, 9);
    expectAt(ringVertex(0, 1, 2), -1, 0, 11);
    expectAt(ringVertex(0, 1, 1), 0, 1, 10);
    EXPECT_NEAR(std::hypot(ringVertex(0, 1, 0)[0], ringVertex(0, 1, 0)[2] - 10), root2, 1e-4f);
    expectAt(ringVertex(1, 1, 0), 10, 0, 9);  // the last end is square to its segment
}

TEST_F(LineSweepFixture, jointsAreMitredUpToFourTimesTheWidthAndLeftSquareBeyond) {
    struct Case {
        const char* name;
        Point bendEnd;       // the line runs from (0,0,0) to (0,0,10), then to here
        int sideN;           // the ring vertex that the bend widens
        float widening;      // its distance from the bend point; 0 for an unmitred joint
        const char* message;
    };
    const float s150 = std::sin(150 * 3.14159265f / 180);
    const float c150 = std::cos(150 * 3.14159265f / 180);
    const float s160 = std::sin(160 * 3.14159265f / 180);
    const float c160 = std::cos(160 * 3.14159265f / 180);
    const Case cases[] = {
        {"yaw 90", {10, 0, 10}, 0, root2, ""},
        {"yaw 60", {10 * std::sin(1.0471976f), 0, 10 + 10 * std::cos(1.0471976f)}, 0, 1 / std::cos(0.5235988f), ""},
        // up and back by 150 degrees: a half turn of 75, widened 3.86 times
        {"pitch 150", {0, 10 * s150, 10 + 10 * c150}, 1, 1 / std::cos(75 * 3.14159265f / 180), ""},
        {"pitch 160", {0, 10 * s160, 10 + 10 * c160}, 1, 0,
         "ERROR in ModelBuilder::sweepAlongLine: the line turns by -160.00, 0.00 degrees (pitch, yaw) at point 1, "
         "joint left unmitred\n"},
        // a yaw turn beyond a right angle is written as a half turn over (pitch 180) and back by 60 in yaw
        {"yaw 120", {10 * std::sin(2.0943951f), 0, 10 + 10 * std::cos(2.0943951f)}, 0, 0,
         "ERROR in ModelBuilder::sweepAlongLine: the line turns by 180.00, -60.00 degrees (pitch, yaw) at point 1, "
         "joint left unmitred\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelBuilder bendBuilder;
        clearLists();
        addTwoRingProfile(0);
        setPoints({{0, 0, 0}, {0, 0, 10}, c.bendEnd});
        LogCapture log;
        ASSERT_EQ(bendBuilder.sweepAlongLine(&profile, &profileTriangles, &points), 1);
        EXPECT_EQ(log.text(), c.message);
        ASSERT_EQ(bendBuilder.vertices.size(), 16u);
        const float* side = bendBuilder.vertices[4 + c.sideN]->aPos;  // the first segment's front end
        float fromBend = std::sqrt(side[0] * side[0] + side[1] * side[1] + (side[2] - 10) * (side[2] - 10));
        if (c.widening > 0) {
            EXPECT_NEAR(fromBend, c.widening, 1e-3f);
            for (int n = 0; n < 4; n++)
                expectAt(bendBuilder.vertices[8 + n]->aPos, bendBuilder.vertices[4 + n]->aPos[0],
                         bendBuilder.vertices[4 + n]->aPos[1], bendBuilder.vertices[4 + n]->aPos[2]);
        } else {
            // square ends: the first segment ends in the plane z = 10, unwidened
            EXPECT_NEAR(fromBend, 1, 1e-4f);
            for (int n = 0; n < 4; n++)
                EXPECT_NEAR(bendBuilder.vertices[4 + n]->aPos[2], 10, 1e-4f);
        }
        // no joint reaches further than four profile widths from the bend
        for (const Vertex* pVertex : bendBuilder.vertices)
            for (int axisN = 0; axisN < 3; axisN++)
                EXPECT_LT(std::fabs(pVertex->aPos[axisN]), 20);
    }
}

TEST_F(LineSweepFixture, lineDoublingBackTurnsTheProfileOverNotRoundAndLeavesTheJointSquare) {
    addTwoRingProfile(0);
    setPoints({{0, 0, 0}, {0, 0, 10}, {0, 0, 4}});
    LogCapture log;
    builder.sweepAlongLine(&profile, &profileTriangles, &points);
    // without the cap the joint would be widened about 3 million times
    EXPECT_EQ(log.text(), "ERROR in ModelBuilder::sweepAlongLine: the line turns by 180.00, 0.00 degrees (pitch, "
                          "yaw) at point 1, joint left unmitred\n");
    ASSERT_EQ(builder.vertices.size(), 16u);
    expectAt(ringVertex(0, 1, 0), 1, 0, 10);
    expectAt(ringVertex(0, 1, 1), 0, 1, 10);
    // coming back the profile is upside down, its x still on the same side (a yaw of 180 would swap it)
    expectAt(ringVertex(1, 0, 0), 1, 0, 10);
    expectAt(ringVertex(1, 0, 1), 0, -1, 10);
    expectAt(ringVertex(1, 1, 0), 1, 0, 4);
    expectAt(ringVertex(1, 1, 1), 0, -1, 4);
}

TEST_F(LineSweepFixture, verticalSegmentKeepsTheYawOfTheSegmentBefore) {
    addTwoRingProfile(0);
    setPoints({{0, 0, 0}, {5, 0, 0}, {5, 10, 0}});
    builder.sweepAlongLine(&profile, &profileTriangles, &points);
    ASSERT_EQ(builder.vertices.size(), 16u);
    // along +X the profile's x points to -Z; straight up it still does (a yaw of 0 would point it to +X)
    expectAt(ringVertex(1, 1, 0), 5, 10, -1);
    expectAt(ringVertex(1, 1, 1), 4, 10, 0);
    // the bend of 90 degrees in pitch: its top side meets the upright segment's side, root 2 from the bend
    expectAt(ringVertex(0, 1, 1), 4, 1, 0);
    expectAt(ringVertex(1, 0, 1), 4, 1, 0);
    expectAt(ringVertex(0, 1, 0), 5, 0, -1);
}

// ---- refusals ----

TEST_F(LineSweepFixture, sweepWithFewerThanTwoPointsOrNoRoomAddsNothing) {
    addTwoRingProfile(0);
    setPoints({{0, 0, 0}});
    LogCapture log;
    EXPECT_EQ(builder.sweepAlongLine(&profile, &profileTriangles, &points), -1);
    EXPECT_EQ(builder.placeAtLineEnd(&profile, &profileTriangles, &points, "front"), -1);
    // 8 vertices on each of 125000 segments would make the model 1000001 vertices
    setPoints(std::vector<Point>(125000, {0, 0, 1}));
    builder.addVertex(0, 0, 0, 0, 0, 1);
    EXPECT_EQ(builder.sweepAlongLine(&profile, &profileTriangles, &points), -1);
    EXPECT_EQ(builder.vertices.size(), 1u);
    EXPECT_TRUE(builder.triangles.empty());
    ASSERT_EQ(log.messages.size(), 3u);
    EXPECT_EQ(log.messages[0], "ERROR in ModelBuilder::sweepAlongLine: 1 line points, at least 2 needed, nothing swept\n");
    EXPECT_EQ(log.messages[1], "ERROR in ModelBuilder::placeAtLineEnd: 1 line points, at least 2 needed, nothing placed\n");
    EXPECT_EQ(log.messages[2], "ERROR in ModelBuilder::sweepAlongLine: no room for 1000000 more vertices (1000000 at "
                               "most in a model)\n");
}

// ---- one copy at an end ----

TEST_F(LineSweepFixture, placeAtLineEndTurnsZAlongTheLineAtEitherEnd) {
    struct Case {
        const char* applyTo;
        Point pos;      // where the vertex at (0, 0, 1) lands
        Point normal;   // its normal (0, 0, 1) turned
    };
    const Case cases[] = {
        {"front", {2, 0.6f, 0.8f}, {0, 0.6f, 0.8f}},  // first point (2,0,0), towards (2,3,4): up 36.87 degrees
        {"back", {8, 3, 4}, {1, 0, 0}},               // last point (7,3,4), reached along +X
        {"end", {8, 3, 4}, {1, 0, 0}},                // any other text is the back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.applyTo);
        ModelBuilder placeBuilder;
        clearLists();
        Vertex* pVertex = new Vertex();
        pVertex->aPos[2] = 1;
        pVertex->aNormal[2] = 1;
        pVertex->flag = -1;  // flags are the operation's own
        profile.push_back(pVertex);
        setPoints({{2, 0, 0}, {2, 3, 4}, {7, 3, 4}});
        ASSERT_EQ(placeBuilder.placeAtLineEnd(&profile, nullptr, &points, c.applyTo), 1);
        ASSERT_EQ(placeBuilder.vertices.size(), 1u);
        expectAt(placeBuilder.vertices[0]->aPos, c.pos.x, c.pos.y, c.pos.z);
        expectAt(placeBuilder.vertices[0]->aNormal, c.normal.x, c.normal.y, c.normal.z);
    }
}

}  // namespace
