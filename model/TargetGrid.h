// TargetGrid: the target polygons of a projection bucketed by a grid over their XY extent, so that a point
// or a segment is tried only against the targets whose boxes reach the cells it reaches. Without it every
// point of "points2mesh" and every segment of "line2mesh" tried every target: points times targets.
#pragma once

#include <memory>
#include <vector>

#include "model/Polygon.h"

class TargetGrid {
public:
    // Buckets the boxes of the targets (indices into the list, which must outlive the grid).
    explicit TargetGrid(const std::vector<std::unique_ptr<Polygon>>& targets);
    // The indices of the targets whose boxes may reach into the box, ascending (the targets' own order):
    // every target whose box overlaps it is among them.
    const std::vector<int>& candidatesIn(float minX, float minY, float maxX, float maxY);

private:
    int cellOf(float v, int axisN) const;
    size_t cellIndex(int cellX, int cellY) const;

    int targetsN = 0;
    float origin[2] = {0, 0};
    float cellSize[2] = {1, 1};
    int cellsN[2] = {1, 1};
    std::vector<std::vector<int>> cells;  // per cell the targets whose boxes reach it, ascending
    std::vector<int> wide;                // targets reaching too many cells (or of no finite box): tried always
    std::vector<int> seenInQuery;         // the query that last collected each target
    int queryN = 0;
    std::vector<int> found;
};
