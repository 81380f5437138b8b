// TargetGrid: the target polygons of a projection bucketed by grids over their XY extent, so that a point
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
    // One grid over the extent. The first has about one cell per target; each next one has cells eight
    // times wider and holds the targets too large for the one before.
    struct Level {
        int cellsN[2] = {1, 1};
        float cellSize[2] = {1, 1};
        std::vector<std::vector<int>> cells;  // per cell the targets whose boxes reach it, ascending
    };

    int cellOf(const Level& level, float v, int axisN) const;
    size_t cellIndex(const Level& level, int cellX, int cellY) const;
    void addLevel(int side, const float* span);
    int placeTarget(int targetN, const Polygon& q);
    void collectFromCellsOf(const Level& level, float minX, float minY, float maxX, float maxY);
    void collectAll();

    int targetsN = 0;
    float origin[2] = {0, 0};
    std::vector<Level> levels;
    std::vector<int> wide;         // targets of no finite box: tried always
    std::vector<int> seenInQuery;  // the query that last collected each target
    int queryN = 0;
    std::vector<int> found;
    std::vector<int> merged;       // scratch of a point's query
};
