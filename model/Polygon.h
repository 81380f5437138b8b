// Polygon: a convex polygon (or an open polyline) in the XY plane of a projection frame, with its edges as
// line equations that know which side the inside is on, and the clipping that cuts one polygon to another,
// carrying every attribute of the target's corners over to the corners it makes. Used by the mesh
// projections (model/MeshProjection.cpp). Only x and y take part in the clipping; z and the rest ride along.
#pragma once

#include <vector>

#include "builder/MeshRecords.h"

// The line through two corners in the XY plane: y = slope * x + intercept, or x = xConst when vertical.
class LineXY {
public:
    float p0[2] = {0, 0};       // the two end points
    float p1[2] = {0, 0};
    float slope = 0;            // 0 for a vertical or a horizontal line
    float intercept = 0;        // 0 for a vertical line
    bool isVertical = false;    // x0 = x1
    float xConst = 0;           // x of a vertical line
    bool isHorizontal = false;  // y0 = y1 and x0 != x1
    bool isDot = false;         // both end points equal: no line at all
    int i0 = 0;                 // the corners of the polygon the edge joins
    int i1 = 0;
    float insideSignX = 0;      // +1 or -1: on which side of the line the polygon's inside lies; 0 not set
    float insideSignY = 0;

    // Stores the points and the line through them (only isDot when they are equal). Returns 1.
    int setFromPoints(const float* pointA, const float* pointB);
    // Edge edgeN of the corner list: from corner edgeN to the next (the first after the last), with the
    // inside signs taken from the corner after the next when the list has other than two corners. Returns 1.
    int buildEdge(const std::vector<Vertex*>& corners, int edgeN);
};

// Writes the unit normal of the plane through the three points (counter-clockwise seen from its front).
// 1 done, -1 when they give no direction (on one line, repeated or not finite): the normal is then 0.
int normalOfCorners(float* normal, const float* c0, const float* c1, const float* c2);
// Makes a box (x, y, z each) that holds nothing yet: minimum 1000000, maximum -1000000, as a polygon's box
// starts, so that a box widened here over a polygon's corners is the box of that polygon.
void startBox(float* bbMin, float* bbMax);
// Widens the box to hold the point (x, y, z).
void widenBox(float* bbMin, float* bbMax, const float* point);

// NOTE: a polygon owns its corners, edges and triangles; every corner added is a full copy.
class Polygon {
public:
    std::vector<Vertex*> vertices;     // the corners
    std::vector<LineXY*> edges;        // edge i joins corner i to corner i + 1 (a closed polygon back to 0)
    std::vector<Triangle*> triangles;  // the fan buildTriangles makes; indices into vertices
    float normal[3] = {0, 0, 0};       // unit normal from the first three corners; 0 when they have none
    int numEdges = 0;                  // the corner count for a closed polygon, one less for a line
    std::vector<Vertex*> spareCorners;  // records of corners taken off by clearCorners, for the next ones
    float bbMin[3] = {0, 0, 0};        // bounding box of the corners
    float bbMax[3] = {0, 0, 0};

    Polygon() = default;
    Polygon(const Polygon&) = delete;
    Polygon& operator=(const Polygon&) = delete;
    virtual ~Polygon();

    // Deletes every corner, edge and triangle. Returns 1.
    int clearAll();
    // Takes every corner off, keeping their records for the corners added next (a polygon filled again and
    // again allocates nothing once it has held as many); no edges until it is closed again, no triangles,
    // no normal. Returns 1.
    int clearCorners();
    // Appends a full copy of the vertex. Returns 1.
    int addVertexCopy(const Vertex* pVertex);
    // Makes the corners full copies of the n vertices, in order, in the records of the corners it had
    // (clearCorners). Returns 1.
    int setCornerCopies(const Vertex* const* pCorners, int n);
    // Makes the corners n points at the positions (x, y, z each): a polygon for the tests of where points and
    // lines meet it, whose answers go by the corners' positions alone. The corners' other fields are left as
    // their records held them, and nothing made from them may be taken for more than its position. Returns 1.
    int setCornerPositions(const float* const* positions, int n);
    // Makes the polygon a w x h rectangle centred on the origin, facing +Z: corners top-left, bottom-left,
    // bottom-right, top-right. Returns 1.
    int setRectangle(float w, float h);
    // Closes the polygon: one edge per corner, the normal, the bounding box. 1 done, -1 when the first three
    // corners have no normal (fewer than three, on one line, repeated or not finite): the normal stays 0, and
    // such a polygon takes part in no clipping.
    int finalizePolygon();
    // Finishes an open polyline: an edge between each two corners, the bounding box, no normal. Returns 1.
    int finalizeLine();
    // True when the bounding boxes of the two overlap in x and in y (touching counts).
    bool overlapsInXY(const Polygon* pOther) const;
    // True when the point is on the inside of every edge; points on an edge count as inside.
    bool isPointInside(float x, float y) const;
    // Appends a corner at (x, y) with the attributes of A and B weighted by its XY distances to them (a copy
    // of A or of B when it lies on one). Returns 1.
    int addVertexBetween(float x, float y, const Vertex* pA, const Vertex* pB);
    // Appends a corner at (x, y) with the attributes interpolated across polygon Q, from the two crossings of
    // the horizontal line through the point with Q's edges. 1 done, 0 when the line crosses no edge of Q
    // (the point is outside it): nothing appended.
    int addPointInside(float x, float y, const Polygon* pQ);
    // Appends where edge ia of A meets edge ib of B, interpolated between B's corners; for two edges on one
    // line, the ends of each that lie on the other. Returns the number of corners appended.
    int addLinesIntersection(const Polygon* pA, int ia, const Polygon* pB, int ib);
    // Collects the corners of the overlap of A (the projection polygon) with B (a target triangle facing the
    // same way), all carrying B's attributes; the same point may be collected twice. Returns the number
    // of corners appended (0 when the boxes miss each other or B faces away).
    int xyIntersection(const Polygon* pA, const Polygon* pB);
    // A record for a new corner: a spare one when there is one. Its contents are the caller's to set.
    Vertex* newCorner();
    // Orders the corners clockwise around their centre (seen from +Z), the key of each in aTangent[0],
    // removes corners with the key of their neighbour (the same point collected twice), and makes the fan of
    // counter-clockwise triangles (0, j, j - 1). 1 done, 0 when fewer than three corners remain (no triangle).
    int buildTriangles();
};
