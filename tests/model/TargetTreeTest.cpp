// TargetTreeTest: the tree hands out the targets whose boxes overlap a query, in the targets' own order,
// each once, for targets small and wide, boxes that are not finite, and queries inside, across and outside;
// and it offers a point's candidates in that order until one is taken.
#include "model/TargetTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

TargetBox targetOfBox(float minX, float minY, float maxX, float maxY) {
    TargetBox q;
    q.bbMin[0] = minX;
    q.bbMin[1] = minY;
    q.bbMax[0] = maxX;
    q.bbMax[1] = maxY;
    return q;
}

// Appends count squares of the given side in rows of perRow, a step apart along X and Y.
void appendSquares(std::vector<TargetBox>* pTargets, int count, int perRow, const float* step,
                   float side) {
    for (int squareN = 0; squareN < count; squareN++) {
        float x = static_cast<float>(squareN % perRow) * step[0];
        float y = static_cast<float>(squareN / perRow) * step[1];
        pTargets->push_back(targetOfBox(x, y, x + side, y + side));
    }
}

bool targetNumberIsEven(int targetN) {
    return targetN % 2 == 0;
}

bool overlaps(const TargetBox& q, const float* box) {
    return !(box[2] < q.bbMin[0] || box[0] > q.bbMax[0] || box[3] < q.bbMin[1] || box[1] > q.bbMax[1]);
}

// Targets of every kind: small ones scattered, long thin and large ones, a crowd in one spot, a stack of
// one box, one over the whole extent, one of no finite box (its index in notFiniteN) and a single point.
std::vector<TargetBox> mixedTargets(std::mt19937& random, int* pNotFiniteN) {
    std::uniform_real_distribution<float> place(-50, 50);
    std::uniform_real_distribution<float> size(0, 4);
    std::vector<TargetBox> targets;
    for (int targetN = 0; targetN < 2000; targetN++) {
        float x = place(random);
        float y = place(random);
        targets.push_back(targetOfBox(x, y, x + size(random), y + size(random)));
    }
    // long thin ones and large ones
    for (int targetN = 0; targetN < 300; targetN++) {
        float x = place(random);
        float y = place(random);
        float length = size(random) * 25;
        targets.push_back(targetNumberIsEven(targetN) ? targetOfBox(x, y, x + length, y + 0.5f)
                                                      : targetOfBox(x, y, x + length, y + length));
    }
    // a crowd of small ones in one spot, and a stack of one box
    for (int targetN = 0; targetN < 600; targetN++) {
        float x = 10 + place(random) / 2000;
        float y = 10 + place(random) / 2000;
        targets.push_back(targetNumberIsEven(targetN) ? targetOfBox(x, y, x + size(random) / 200, y + 0.001f)
                                                      : targetOfBox(-20, -20, -19.99f, -19.99f));
    }
    targets.push_back(targetOfBox(-100, -100, 100, 100));  // overlaps every query inside the extent
    *pNotFiniteN = static_cast<int>(targets.size());
    targets.push_back(targetOfBox(NAN, 0, 1, 1));  // tried by every query
    targets.push_back(targetOfBox(3, 3, 3, 3));  // a single point
    return targets;
}

// Query boxes for the mixed targets: fixed ones (a point on the single-point target, boxes outside the
// extent, a strip across it, NaN), then points and boxes at random, half of them in the crowd.
std::vector<std::vector<float>> mixedQueries(std::mt19937& random) {
    std::uniform_real_distribution<float> place(-50, 50);
    std::uniform_real_distribution<float> size(0, 4);
    const float fixedQueries[][4] = {{3, 3, 3, 3}, {-200, -200, -150, -150}, {60, 60, 60, 60}, {-60, 0, 60, 0.5f},
                                     {NAN, NAN, NAN, NAN}};
    std::vector<std::vector<float>> queries;
    for (const auto& q : fixedQueries)
        queries.push_back({q[0], q[1], q[2], q[3]});
    for (int queryN = 0; queryN < 1000; queryN++) {
        bool inCrowd = queryN % 4 >= 2;
        float x = inCrowd ? 10 + place(random) / 2000 : place(random);
        float y = inCrowd ? 10 + place(random) / 2000 : place(random);
        float w = queryN % 2 == 0 ? 0 : size(random) * (inCrowd ? 0.005f : 3);
        queries.push_back({x, y, x + w, y + w / 2});
    }
    return queries;
}

// The targets that candidatesIn must give for the box, found by trying each.
std::vector<int> overlappingTargets(const std::vector<TargetBox>& targets, int notFiniteN,
                                    const float* box) {
    std::vector<int> expected;
    for (int targetN = 0; targetN < static_cast<int>(targets.size()); targetN++)
        if (targetN == notFiniteN || std::isnan(box[0]) || overlaps(targets[targetN], box))
            expected.push_back(targetN);
    return expected;
}

}  // namespace

TEST(TargetTree, theCandidatesAreTheOverlappingTargetsInOrder) {
    std::mt19937 random(7);
    int notFiniteN = 0;
    std::vector<TargetBox> targets = mixedTargets(random, &notFiniteN);
    TargetTree tree(targets);
    for (const std::vector<float>& box : mixedQueries(random)) {
        SCOPED_TRACE(testing::Message() << "query " << box[0] << ", " << box[1] << " to " << box[2] << ", " << box[3]);
        EXPECT_EQ(tree.candidatesIn(box[0], box[1], box[2], box[3]),
                  overlappingTargets(targets, notFiniteN, box.data()));
    }
}

// For each point, the target taken must be the first of its candidates that the test takes, and the
// targets offered before it exactly the candidates before that one: each once and in order.
TEST(TargetTree, theFirstAcceptingTargetIsTheFirstCandidateTaken) {
    std::mt19937 random(11);
    int notFiniteN = 0;
    std::vector<TargetBox> targets = mixedTargets(random, &notFiniteN);
    TargetTree tree(targets);
    struct Test {
        const char* name;
        bool (*takes)(int targetN);
    };
    const Test tests[] = {{"takes every target", [](int) { return true; }},
                          {"takes every seventh", [](int targetN) { return targetN % 7 == 3; }},
                          {"takes none", [](int) { return false; }}};
    for (const Test& test : tests) {
        for (const std::vector<float>& query : mixedQueries(random)) {
            float point[4] = {query[0], query[1], query[0], query[1]};
            SCOPED_TRACE(testing::Message() << test.name << ", point " << point[0] << ", " << point[1]);
            std::vector<int> expectedOffers;
            int expectedN = -1;
            for (int targetN : overlappingTargets(targets, notFiniteN, point)) {
                expectedOffers.push_back(targetN);
                if (test.takes(targetN)) {
                    expectedN = targetN;
                    break;
                }
            }
            std::vector<int> offers;
            int takenN = tree.firstAcceptingAt(point[0], point[1], [&](int targetN) {
                offers.push_back(targetN);
                return test.takes(targetN);
            });
            EXPECT_EQ(takenN, expectedN);
            EXPECT_EQ(offers, expectedOffers);
        }
    }
}

// Thousands of copies of one target stacked on one another, as cloned triangles: a point over them is
// offered the first copy, and taking it ends the search.
TEST(TargetTree, aPointOverStackedTargetsIsOfferedTheFirstOnly) {
    std::vector<TargetBox> targets;
    for (int copyN = 0; copyN < 4000; copyN++)
        targets.push_back(targetOfBox(0, 0, 1, 1));
    TargetTree tree(targets);
    int offersN = 0;
    EXPECT_EQ(tree.firstAcceptingAt(0.5f, 0.5f, [&](int) { return ++offersN > 0; }), 0);
    EXPECT_EQ(offersN, 1);
    EXPECT_EQ(tree.firstAcceptingAt(2, 2, [](int) { return true; }), -1);
}

// Long strips each across the whole extent, one per row: a point is handed the strips of its part of the
// extent, not every strip.
TEST(TargetTree, aPointIsHandedOnlyTheLongTargetsNearIt) {
    std::vector<TargetBox> targets;
    for (int rowN = 0; rowN < 1000; rowN++)
        targets.push_back(targetOfBox(0, rowN * 0.1f, 100, rowN * 0.1f + 0.05f));
    const float step[2] = {1.25f, 2};
    appendSquares(&targets, 4000, 80, step, 1);
    TargetTree tree(targets);
    const std::vector<int>& candidates = tree.candidatesIn(50, 50.02f, 50, 50.02f);
    EXPECT_NE(std::find(candidates.begin(), candidates.end(), 500), candidates.end());
    EXPECT_LT(candidates.size(), 200u);
}

// Thousands of small targets crowded in a spot of a wide extent, as the triangles of a wheel seen edge on:
// a point among them is handed those of its part of the spot, not the whole crowd.
TEST(TargetTree, aPointInACrowdIsHandedOnlyTheTargetsNearIt) {
    std::vector<TargetBox> targets;
    targets.push_back(targetOfBox(-100, -100, -99, -99));
    targets.push_back(targetOfBox(99, 99, 100, 100));
    const float step[2] = {0.001f, 0.001f};
    appendSquares(&targets, 4000, 64, step, 0.0015f);
    TargetTree tree(targets);
    const std::vector<int>& candidates = tree.candidatesIn(0.0325f, 0.0305f, 0.0325f, 0.0305f);
    EXPECT_NE(std::find(candidates.begin(), candidates.end(), 2 + 30 * 64 + 32), candidates.end());
    EXPECT_LT(candidates.size(), 100u);
}

TEST(TargetTree, noTargetsGiveNoCandidates) {
    std::vector<TargetBox> targets;
    TargetTree tree(targets);
    EXPECT_TRUE(tree.candidatesIn(0, 0, 1, 1).empty());
    EXPECT_EQ(tree.firstAcceptingAt(0, 0, [](int) { return true; }), -1);
    EXPECT_EQ(tree.firstAcceptingAt(NAN, 0, [](int) { return true; }), -1);
}
