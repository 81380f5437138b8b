// TargetGrid: uniform grids over the targets' XY extent, the first with about one cell per target and each
// next one eight times coarser; a target is listed in the finest grid where its box reaches few cells, in
// each cell it reaches. A single grid with a list of the rest tried by every point made a model of long
// thin triangles cost points times those triangles.
#include "model/TargetGrid.h"

#include <algorithm>
#include <cmath>
#include <iterator>

// Finer than this the grid costs more memory than it saves tests.
static const int maxCellsPerSide = 256;
// A target whose box reaches more cells of a grid than this goes to a coarser one.
static const int64_t maxCellsPerTarget = 64;
// How much coarser each grid is than the one before, along each side.
static const int coarseningPerLevel = 8;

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
    float span[2] = {0, 0};
    for (int axisN = 0; axisN < 2; axisN++) {
        origin[axisN] = std::isfinite(extentMin[axisN]) ? extentMin[axisN] : 0;
        span[axisN] = extentMax[axisN] - extentMin[axisN];
    }
    // Down to a grid of one cell, where every finite box fits.
    int side = std::max(1, std::min(maxCellsPerSide, static_cast<int>(std::ceil(std::sqrt(targetsN)))));
    for (;; side = (side + coarseningPerLevel - 1) / coarseningPerLevel) {
        addLevel(side, span);
        if (side == 1)
            break;
    }
    for (int targetN = 0; targetN < targetsN; targetN++)
        placeTarget(targetN, *targets[targetN]);
}

void TargetGrid::addLevel(int side, const float* span) {
    Level level;
    for (int axisN = 0; axisN < 2; axisN++) {
        bool spread = std::isfinite(span[axisN]) && span[axisN] > 0;
        level.cellsN[axisN] = spread ? side : 1;
        level.cellSize[axisN] = spread ? span[axisN] / side : 1;
    }
    level.cells.resize(static_cast<size_t>(level.cellsN[0]) * level.cellsN[1]);
    levels.push_back(level);
}

// Lists the target in each cell its box reaches of the finest grid where that is few. Returns its level,
// -1 for a target of no finite box (listed as wide).
int TargetGrid::placeTarget(int targetN, const Polygon& q) {
    if (!hasFiniteBox(q)) {
        wide.push_back(targetN);
        return -1;
    }
    for (size_t levelN = 0; levelN < levels.size(); levelN++) {
        Level& level = levels[levelN];
        int from[2] = {cellOf(level, q.bbMin[0], 0), cellOf(level, q.bbMin[1], 1)};
        int to[2] = {cellOf(level, q.bbMax[0], 0), cellOf(level, q.bbMax[1], 1)};
        int64_t reachedN = static_cast<int64_t>(to[0] - from[0] + 1) * (to[1] - from[1] + 1);
        if (reachedN > maxCellsPerTarget && levelN + 1 < levels.size())
            continue;
        for (int cellY = from[1]; cellY <= to[1]; cellY++)
            for (int cellX = from[0]; cellX <= to[0]; cellX++)
                level.cells[cellIndex(level, cellX, cellY)].push_back(targetN);
        return static_cast<int>(levelN);
    }
    return -1;
}

// The cell of a coordinate along one axis, clamped into the grid (NaN to the first cell).
int TargetGrid::cellOf(const Level& level, float v, int axisN) const {
    float cell = std::floor((v - origin[axisN]) / level.cellSize[axisN]);
    if (!(cell > 0))
        return 0;
    return cell >= level.cellsN[axisN] ? level.cellsN[axisN] - 1 : static_cast<int>(cell);
}

size_t TargetGrid::cellIndex(const Level& level, int cellX, int cellY) const {
    return static_cast<size_t>(cellY) * level.cellsN[0] + cellX;
}

void TargetGrid::collectAll() {
    found.clear();
    for (int targetN = 0; targetN < targetsN; targetN++)
        found.push_back(targetN);
}

// Adds the targets of the grid's cells the box reaches that this query has not collected yet.
void TargetGrid::collectFromCellsOf(const Level& level, float minX, float minY, float maxX, float maxY) {
    int from[2] = {cellOf(level, minX, 0), cellOf(level, minY, 1)};
    int to[2] = {cellOf(level, maxX, 0), cellOf(level, maxY, 1)};
    for (int cellY = from[1]; cellY <= to[1]; cellY++)
        for (int cellX = from[0]; cellX <= to[0]; cellX++)
            for (int targetN : level.cells[cellIndex(level, cellX, cellY)])
                if (seenInQuery[targetN] != queryN) {
                    seenInQuery[targetN] = queryN;
                    found.push_back(targetN);
                }
}

const std::vector<int>& TargetGrid::candidatesIn(float minX, float minY, float maxX, float maxY) {
    // A box that is not one (NaN, or its ends the wrong way round) gets every target: its tests decide.
    if (!(minX <= maxX && minY <= maxY)) {
        collectAll();
        return found;
    }
    // A box over more cells of the finest grid than there are targets: walking the cells would cost more
    // than trying them all.
    const Level& finest = levels[0];
    int64_t reachedN = static_cast<int64_t>(cellOf(finest, maxX, 0) - cellOf(finest, minX, 0) + 1) *
                       (cellOf(finest, maxY, 1) - cellOf(finest, minY, 1) + 1);
    if (reachedN > targetsN) {
        collectAll();
        return found;
    }
    found.assign(wide.begin(), wide.end());
    // A point: one cell of each grid, each list ascending already.
    if (minX == maxX && minY == maxY) {
        for (const Level& level : levels) {
            const std::vector<int>& cell = level.cells[cellIndex(level, cellOf(level, minX, 0), cellOf(level, minY, 1))];
            if (cell.empty())
                continue;
            merged.clear();
            std::merge(found.begin(), found.end(), cell.begin(), cell.end(), std::back_inserter(merged));
            found.swap(merged);
        }
        return found;
    }
    queryN++;
    for (int targetN : wide)
        seenInQuery[targetN] = queryN;
    for (const Level& level : levels)
        collectFromCellsOf(level, minX, minY, maxX, maxY);
    std::sort(found.begin(), found.end());
    return found;
}
