// TargetTree: the targets' boxes packed bottom up, eight to a parent box: each level is sorted into
// vertical slices by the boxes' centres along X and each slice by their centres along Y, so that a parent
// holds boxes that lie together. A query walks down only the boxes it overlaps. Uniform grids over the
// extent came first; a model whose small triangles crowd one spot (a wheel seen edge on, far from the rest)
// put thousands of them in one cell, and every point there tried them all.
#include "model/TargetTree.h"

#include <algorithm>
#include <climits>
#include <cmath>

// Boxes gathered under one parent: fewer makes the tree deeper, more makes each visit try more boxes.
static const int childrenPerNode = 8;

static bool hasFiniteBox(const TargetBox& q) {
    return std::isfinite(q.bbMin[0]) && std::isfinite(q.bbMin[1]) && std::isfinite(q.bbMax[0]) &&
           std::isfinite(q.bbMax[1]);
}

TargetTree::TargetTree(const std::vector<TargetBox>& targets) : targetsN(static_cast<int>(targets.size())) {
    for (int targetN = 0; targetN < targetsN; targetN++) {
        const TargetBox& q = targets[targetN];
        if (!hasFiniteBox(q)) {
            wide.push_back(targetN);
            continue;
        }
        Node leaf;
        std::copy(q.bbMin, q.bbMin + 2, leaf.bbMin);
        std::copy(q.bbMax, q.bbMax + 2, leaf.bbMax);
        leaf.firstN = targetN;
        leaf.lowestTargetN = targetN;
        nodes.push_back(leaf);
    }
    int levelFromN = 0;
    int levelToN = static_cast<int>(nodes.size());
    while (levelToN - levelFromN > 1) {
        int nextToN = packLevel(levelFromN, levelToN);
        levelFromN = levelToN;
        levelToN = nextToN;
    }
}

// Sorts the nodes from fromN to toN into slices and appends a parent for each run of childrenPerNode of
// them. Returns the end of the nodes, past the new parents.
int TargetTree::packLevel(int fromN, int toN) {
    int itemsN = toN - fromN;
    int parentsN = (itemsN + childrenPerNode - 1) / childrenPerNode;
    int perSlice = childrenPerNode * static_cast<int>(std::ceil(std::sqrt(static_cast<double>(parentsN))));
    // Halves first: the sum of two large finite ends may not be finite.
    auto byCentreAlong = [](int axisN) {
        return [axisN](const Node& a, const Node& b) {
            return a.bbMin[axisN] * 0.5f + a.bbMax[axisN] * 0.5f < b.bbMin[axisN] * 0.5f + b.bbMax[axisN] * 0.5f;
        };
    };
    std::sort(nodes.begin() + fromN, nodes.begin() + toN, byCentreAlong(0));
    for (int sliceN = fromN; sliceN < toN; sliceN += perSlice)
        std::sort(nodes.begin() + sliceN, nodes.begin() + std::min(sliceN + perSlice, toN), byCentreAlong(1));
    for (int childN = fromN; childN < toN; childN += childrenPerNode) {
        Node parent;
        parent.firstN = childN;
        parent.childrenN = std::min(childrenPerNode, toN - childN);
        std::copy(nodes[childN].bbMin, nodes[childN].bbMin + 2, parent.bbMin);
        std::copy(nodes[childN].bbMax, nodes[childN].bbMax + 2, parent.bbMax);
        parent.lowestTargetN = nodes[childN].lowestTargetN;
        for (int n = childN + 1; n < childN + parent.childrenN; n++) {
            for (int axisN = 0; axisN < 2; axisN++) {
                parent.bbMin[axisN] = std::min(parent.bbMin[axisN], nodes[n].bbMin[axisN]);
                parent.bbMax[axisN] = std::max(parent.bbMax[axisN], nodes[n].bbMax[axisN]);
            }
            parent.lowestTargetN = std::min(parent.lowestTargetN, nodes[n].lowestTargetN);
        }
        nodes.push_back(parent);
    }
    return toN + parentsN;
}

void TargetTree::collectAll() {
    found.clear();
    for (int targetN = 0; targetN < targetsN; targetN++)
        found.push_back(targetN);
}

const std::vector<int>& TargetTree::candidatesIn(float minX, float minY, float maxX, float maxY) {
    if (!(minX <= maxX && minY <= maxY)) {
        collectAll();
        return found;
    }
    found.assign(wide.begin(), wide.end());
    toVisit.clear();
    if (!nodes.empty())
        toVisit.push_back(static_cast<int>(nodes.size()) - 1);
    while (!toVisit.empty()) {
        const Node& node = nodes[toVisit.back()];
        toVisit.pop_back();
        if (maxX < node.bbMin[0] || minX > node.bbMax[0] || maxY < node.bbMin[1] || minY > node.bbMax[1])
            continue;
        if (node.childrenN == 0)
            found.push_back(node.firstN);
        for (int childN = node.firstN; childN < node.firstN + node.childrenN; childN++)
            toVisit.push_back(childN);
    }
    std::sort(found.begin(), found.end());
    return found;
}

void TargetTree::queueIfHolds(int nodeN, float x, float y) {
    const Node& node = nodes[nodeN];
    if (x < node.bbMin[0] || x > node.bbMax[0] || y < node.bbMin[1] || y > node.bbMax[1])
        return;
    queued.emplace_back(node.lowestTargetN, nodeN);
    std::push_heap(queued.begin(), queued.end(), std::greater<>());
}

// The boxes that hold the point are opened lowest target first, so the candidates come out in order: no
// box still queued holds a target below the one it offers, and the targets of no finite box are merged in.
int TargetTree::firstAcceptingAt(float x, float y, const std::function<bool(int)>& accept) {
    if (!(x <= x && y <= y)) {  // a NaN point: every target is a candidate, as candidatesIn gives them
        for (int targetN = 0; targetN < targetsN; targetN++)
            if (accept(targetN))
                return targetN;
        return -1;
    }
    queued.clear();
    if (!nodes.empty())
        queueIfHolds(static_cast<int>(nodes.size()) - 1, x, y);
    size_t wideN = 0;
    while (!queued.empty() || wideN < wide.size()) {
        int nextQueuedN = queued.empty() ? INT_MAX : queued.front().first;
        if (wideN < wide.size() && wide[wideN] < nextQueuedN) {
            if (accept(wide[wideN]))
                return wide[wideN];
            wideN++;
            continue;
        }
        std::pop_heap(queued.begin(), queued.end(), std::greater<>());
        const Node& node = nodes[queued.back().second];
        queued.pop_back();
        if (node.childrenN == 0 && accept(node.firstN))
            return node.firstN;
        for (int childN = node.firstN; childN < node.firstN + node.childrenN; childN++)
            queueIfHolds(childN, x, y);
    }
    return -1;
}
