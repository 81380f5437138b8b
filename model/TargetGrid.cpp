// TargetGrid: a uniform grid over the targets' XY extent, about one cell per target, each cell listing the
// targets whose boxes reach it.
#include "model/TargetGrid.h"

#include <algorithm>
#include <cmath>
#include <iterator>

// Finer than this the grid costs more memory than it saves tests.
static const int maxCellsPerSide = 256;
// A target whose box reaches more cells than this is tried by every query instead of filling the cells.
static const int64_t maxCellsPerTarget = 64;

static bool hasFiniteBox(const Polygon& q) {
    return std::isfinite(q.bbMin[0]) && std::isfinite(q.bbMin[1]) && std::isfinite(q.bbMax[0]) &&
           std::isfinite(q.bbMax[1]);
}

TargetGrid::TargetGrid(const std::vector<std::unique_ptr<Polygon>>& targets)
    : targetsN(static_cast<int>(targets.size())), seenInQuery(targets.size(), 0) {
    float extentMin[2] = {INFINITY, INFINITY};
    float extentMax[2] = {-INFINITY, -INFINITY};
    for (const std::unique_ptr<Polygon>& pQ : targets)
        if (hasFiniteBox(*pQ))
            for (int axisN = 0; axisN < 2; axisN++) {
                extentMin[axisN] = std::min(extentMin[axisN], pQ->bbMin[axisN]);
                extentMax[axisN] = std::max(extentMax[axisN], pQ->bbMax[axisN]);
            }
    int side = std::max(1, std::min(maxCellsPerSide, static_cast<int>(std::ceil(std::sqrt(targetsN)))));
    for (int axisN = 0; axisN < 2; axisN++) {
        float span = extentMax[axisN] - extentMin[axisN];
        bool spread = std::isfinite(span) && span > 0;
        origin[axisN] = std::isfinite(extentMin[axisN]) ? extentMin[axisN] : 0;
        cellsN[axisN] = spread ? side : 1;
        cellSize[axisN] = spread ? span / side : 1;
    }
    cells.resize(static_cast<size_t>(cellsN[0]) * cellsN[1]);
    for (int targetN = 0; targetN < targetsN; targetN++) {
        const Polygon& q = *targets[targetN];
        int from[2] = {cellOf(q.bbMin[0], 0), cellOf(q.bbMin[1], 1)};
        int to[2] = {cellOf(q.bbMax[0], 0), cellOf(q.bbMax[1], 1)};
        int64_t reachedN = static_cast<int64_t>(to[0] - from[0] + 1) * (to[1] - from[1] + 1);
        if (!hasFiniteBox(q) || reachedN > maxCellsPerTarget) {
            wide.push_back(targetN);
            continue;
        }
        for (int cellY = from[1]; cellY <= to[1]; cellY++)
            for (int cellX = from[0]; cellX <= to[0]; cellX++)
                cells[cellIndex(cellX, cellY)].push_back(targetN);
    }
}

// The cell of a coordinate along one axis, clamped into the grid (NaN to the first cell).
int TargetGrid::cellOf(float v, int axisN) const {
    float cell = std::floor((v - origin[axisN]) / cellSize[axisN]);
    if (!(cell > 0))
        return 0;
    return cell >= cellsN[axisN] ? cellsN[axisN] - 1 : static_cast<int>(cell);
}

size_t TargetGrid::cellIndex(int cellX, int cellY) const {
    return static_cast<size_t>(cellY) * cellsN[0] + cellX;
}

const std::vector<int>& TargetGrid::candidatesIn(float minX, float minY, float maxX, float maxY) {
    found.clear();
    int from[2] = {cellOf(minX, 0), cellOf(minY, 1)};
    int to[2] = {cellOf(maxX, 0), cellOf(maxY, 1)};
    int64_t reachedN = static_cast<int64_t>(to[0] - from[0] + 1) * (to[1] - from[1] + 1);
    // A box over more cells than there are targets: walking the cells would cost more than trying them all.
    // A box that is not one (NaN, or its ends the wrong way round) gets them all too: its tests decide.
    bool isBox = minX <= maxX && minY <= maxY;
    if (!isBox || reachedN > targetsN) {
        for (int targetN = 0; targetN < targetsN; targetN++)
            found.push_back(targetN);
        return found;
    }
    // One cell, as for a point: its list and the wide one are each ascending already.
    if (reachedN == 1) {
        const std::vector<int>& cell = cells[cellIndex(from[0], from[1])];
        std::merge(cell.begin(), cell.end(), wide.begin(), wide.end(), std::back_inserter(found));
        return found;
    }
    queryN++;
    for (int cellY = from[1]; cellY <= to[1]; cellY++)
        for (int cellX = from[0]; cellX <= to[0]; cellX++)
            for (int targetN : cells[cellIndex(cellX, cellY)])
                if (seenInQuery[targetN] != queryN) {
                    seenInQuery[targetN] = queryN;
                    found.push_back(targetN);
                }
    found.insert(found.end(), wide.begin(), wide.end());
    std::sort(found.begin(), found.end());
    return found;
}
