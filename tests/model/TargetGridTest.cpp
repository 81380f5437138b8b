// TargetGridTest: the grid hands out every target whose box overlaps a query, in the targets' own order,
// each once, for targets small and wide, boxes that are not finite, and queries inside, across and outside.
#include "model/TargetGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// A target polygon of the given box (only the box takes part in the grid).
std::unique_ptr<Polygon> targetOfBox(float minX, float minY, float maxX, float maxY) {
    std::unique_ptr<Polygon> pQ(new Polygon());
    pQ->bbMin[0] = minX;
    pQ->bbMin[1] = minY;
    pQ->bbMax[0] = maxX;
    pQ->bbMax[1] = maxY;
    return pQ;
}

bool targetNumberIsEven(int targetN) {
    return targetN % 2 == 0;
}

bool overlaps(const Polygon& q, const float* box) {
    return !(box[2] < q.bbMin[0] || box[0] > q.bbMax[0] || box[3] < q.bbMin[1] || box[1] > q.bbMax[1]);
}

}  // namespace

TEST(TargetGrid, everyOverlappingTargetIsACandidateOnceAndInOrder) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(-50, 50);
    std::uniform_real_distribution<float> size(0, 4);
    std::vector<std::unique_ptr<Polygon>> targets;
    for (int targetN = 0; targetN < 2000; targetN++) {
        float x = place(random);
        float y = place(random);
        targets.push_back(targetOfBox(x, y, x + size(random), y + size(random)));
    }
    // long thin ones and large ones, listed in the coarser grids
    for (int targetN = 0; targetN < 300; targetN++) {
        float x = place(random);
        float y = place(random);
        float length = size(random) * 25;
        targets.push_back(targetNumberIsEven(targetN) ? targetOfBox(x, y, x + length, y + 0.5f)
                                                      : targetOfBox(x, y, x + length, y + length));
    }
    targets.push_back(targetOfBox(-100, -100, 100, 100));  // reaches every cell: tried by every query
    targets.push_back(targetOfBox(NAN, 0, 1, 1));
    targets.push_back(targetOfBox(3, 3, 3, 3));  // a single point
    TargetGrid grid(targets);
    const float fixedQueries[][4] = {{3, 3, 3, 3}, {-200, -200, -150, -150}, {60, 60, 60, 60}, {-60, 0, 60, 0.5f},
                                     {NAN, NAN, NAN, NAN}};
    std::vector<std::vector<float>> queries;
    for (const auto& q : fixedQueries)
        queries.push_back({q[0], q[1], q[2], q[3]});
    for (int queryN = 0; queryN < 500; queryN++) {
        float x = place(random);
        float y = place(random);
        float w = queryN % 2 == 0 ? 0 : size(random) * 3;
        queries.push_back({x, y, x + w, y + w / 2});
    }
    for (const std::vector<float>& box : queries) {
        SCOPED_TRACE(testing::Message() << "query " << box[0] << ", " << box[1] << " to " << box[2] << ", " << box[3]);
        const std::vector<int>& candidates = grid.candidatesIn(box[0], box[1], box[2], box[3]);
        for (size_t i = 1; i < candidates.size(); i++)
            ASSERT_LT(candidates[i - 1], candidates[i]) << "out of order or twice";
        size_t at = 0;
        for (int targetN = 0; targetN < static_cast<int>(targets.size()); targetN++) {
            if (!overlaps(*targets[targetN], box.data()))
                continue;
            while (at < candidates.size() && candidates[at] < targetN)
                at++;
            EXPECT_TRUE(at < candidates.size() && candidates[at] == targetN) << "target " << targetN << " missing";
        }
    }
}

// Long strips each across the whole extent, one per row: a point is handed the strips of its part of the
// extent, not every strip.
TEST(TargetGrid, aPointIsHandedOnlyTheLongTargetsNearIt) {
    std::vector<std::unique_ptr<Polygon>> targets;
    for (int rowN = 0; rowN < 1000; rowN++)
        targets.push_back(targetOfBox(0, rowN * 0.1f, 100, rowN * 0.1f + 0.05f));
    for (int targetN = 0; targetN < 4000; targetN++) {
        float x = static_cast<float>(targetN % 80) * 1.25f;
        float y = static_cast<float>(targetN / 80) * 2.0f;
        targets.push_back(targetOfBox(x, y, x + 1, y + 1));
    }
    TargetGrid grid(targets);
    const std::vector<int>& candidates = grid.candidatesIn(50, 50.02f, 50, 50.02f);
    EXPECT_NE(std::find(candidates.begin(), candidates.end(), 500), candidates.end());
    EXPECT_LT(candidates.size(), 200u);
}

TEST(TargetGrid, noTargetsGiveNoCandidates) {
    std::vector<std::unique_ptr<Polygon>> targets;
    TargetGrid grid(targets);
    EXPECT_TRUE(grid.candidatesIn(0, 0, 1, 1).empty());
}
