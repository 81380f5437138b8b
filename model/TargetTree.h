// TargetTree: the targets of a projection in a tree of their XY boxes, so that a point or a
// segment is tried only against the targets whose boxes it reaches. Without it every point of
// "points2mesh" and every segment of "line2mesh" tried every target: points times targets.
#pragma once

#include <functional>
#include <utility>
#include <vector>

// A target's box in the XY plane of the projection frame.
struct TargetBox {
    float bbMin[2] = {0, 0};
    float bbMax[2] = {0, 0};
};

class TargetTree {
public:
    // Packs the boxes of the targets; a target's index is its place in the list.
    explicit TargetTree(const std::vector<TargetBox>& targets);
    // The indices of the targets whose boxes overlap the box (edges included), ascending: the targets'
    // own order. Targets of no finite box are always among them; a box that is not one (NaN, or its ends
    // the wrong way round) gets every target. NOTE: the list is valid until the next query.
    const std::vector<int>& candidatesIn(float minX, float minY, float maxX, float maxY);
    // The first of the point's candidates, in the same order, that accept takes (each is offered once, in
    // that order, until one is taken); -1 when none. Where many boxes hold the point (targets stacked on one
    // another), it offers the first of them without gathering the rest.
    int firstAcceptingAt(float x, float y, const std::function<bool(int)>& accept);

private:
    // A box of the tree: a target's own (childrenN 0, firstN the target) or the box around childrenN
    // nodes of the level below, from firstN on.
    struct Node {
        float bbMin[2] = {0, 0};
        float bbMax[2] = {0, 0};
        int firstN = 0;
        int childrenN = 0;
        int lowestTargetN = 0;  // the smallest target index under the node
    };

    int packLevel(int fromN, int toN);
    void collectAll();
    void queueIfHolds(int nodeN, float x, float y);

    int targetsN = 0;
    std::vector<Node> nodes;    // the targets' boxes, then each level of boxes around them; the root last
    std::vector<int> wide;      // targets of no finite box: tried always
    std::vector<int> found;
    std::vector<int> toVisit;   // scratch of a query
    std::vector<std::pair<int, int>> queued;  // scratch of firstAcceptingAt: (lowestTargetN, node), a heap
};
