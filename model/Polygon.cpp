// Polygon and LineXY: edges as line equations with inside signs, the inside test, corners interpolated
// between two vertices and across a polygon, edge crossings (collinear edges included), the clipping of a
// polygon to a target triangle and the fan that triangulates what it collected.
// Points that lie exactly on a corner or an edge are taken exactly, so that the same point reached twice
// is the same to the bit and buildTriangles can drop the second one.
#include "model/Polygon.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/Math3D.h"
#include "builder/ModelBuilder.h"  // normalizeInto
#include "data/ListUtils.h"

// ---- helpers ----

// Returns true when v lies between a and b, both included, whichever is larger.
static bool isBetween(float v, float a, float b) {
    return v >= std::min(a, b) && v <= std::max(a, b);
}

// Returns true when the point lies exactly on the line through the edge (as far as float arithmetic says).
static bool liesOnLine(const LineXY& line, const float* point) {
    if (line.isDot)
        return false;
    if (line.isVertical)
        return point[0] == line.xConst;
    if (line.isHorizontal)
        return point[1] == line.intercept;
    return point[1] == line.slope * point[0] + line.intercept;
}

// Returns true when the point lies within the edge's extent: in x, or in y for a vertical edge.
static bool withinEdge(const LineXY& line, const float* point) {
    if (line.isVertical)
        return isBetween(point[1], line.p0[1], line.p1[1]);
    return isBetween(point[0], line.p0[0], line.p1[0]);
}

// Returns the XY distance between a point and a vertex.
static float distanceXY(float x, float y, const Vertex* pVertex) {
    float dx = x - pVertex->aPos[0];
    float dy = y - pVertex->aPos[1];
    return std::sqrt(dx * dx + dy * dy);
}

// Writes into out the vertex at (x, y) between A and B: a copy of A or B when the point is on one of them,
// otherwise a copy of A with z, normal and both texture coordinates weighted by the distances (the nearer
// vertex weighs more). The normal is not made unit length again.
static void interpolateBetween(Vertex* pOut, float x, float y, const Vertex* pA, const Vertex* pB) {
    float dA = distanceXY(x, y, pA);
    float dB = distanceXY(x, y, pB);
    if (dA == 0) {
        *pOut = *pA;
        return;
    }
    if (dB == 0) {
        *pOut = *pB;
        return;
    }
    *pOut = *pA;
    float wB = dA / (dA + dB);
    float wA = dB / (dA + dB);
    pOut->aPos[0] = x;
    pOut->aPos[1] = y;
    pOut->aPos[2] = wB * pB->aPos[2] + wA * pA->aPos[2];
    for (int i = 0; i < 3; i++)
        pOut->aNormal[i] = wB * pB->aNormal[i] + wA * pA->aNormal[i];
    for (int i = 0; i < 2; i++) {
        pOut->aTuv[i] = wB * pB->aTuv[i] + wA * pA->aTuv[i];
        pOut->aTuv2[i] = wB * pB->aTuv2[i] + wA * pA->aTuv2[i];
    }
}

// Returns true when the polygon has a normal to compare: a polygon without one faces nowhere.
static bool hasNormal(const Polygon* pPolygon) {
    const float* n = pPolygon->normal;
    return n[0] != 0 || n[1] != 0 || n[2] != 0;
}

// The x where the horizontal line at height y crosses a sloped edge; an end at that height gives its own x
// exactly, so that the two edges meeting at a corner cross at the very same point.
static float slopedCrossingX(const LineXY& line, float y) {
    if (y == line.p0[1])
        return line.p0[0];
    if (y == line.p1[1])
        return line.p1[0];
    return (y - line.intercept) / line.slope;
}

// Writes into point where the lines of two edges that are not parallel cross. An end of one edge that lies
// on the other's line is that crossing exactly (a corner on the border of the other polygon).
static void crossingPoint(const LineXY& a, const LineXY& b, float* point) {
    const float* const ends[4] = {b.p0, b.p1, a.p0, a.p1};
    for (int endN = 0; endN < 4; endN++)
        if (liesOnLine(endN < 2 ? a : b, ends[endN])) {
            point[0] = ends[endN][0];
            point[1] = ends[endN][1];
            return;
        }
    if (!a.isVertical && !b.isVertical) {
        point[0] = (b.intercept - a.intercept) / (a.slope - b.slope);
        point[1] = a.slope * point[0] + a.intercept;
    } else if (!a.isVertical) {
        point[0] = b.p0[0];
        point[1] = a.slope * point[0] + a.intercept;
    } else {
        point[0] = a.p0[0];
        point[1] = b.slope * point[0] + b.intercept;
    }
}

// ---- LineXY ----

int LineXY::setFromPoints(const float* pointA, const float* pointB) {
    *this = LineXY();
    p0[0] = pointA[0];
    p0[1] = pointA[1];
    p1[0] = pointB[0];
    p1[1] = pointB[1];
    if (p0[0] == p1[0] && p0[1] == p1[1]) {
        isDot = true;
    } else if (p0[0] == p1[0]) {
        isVertical = true;
        xConst = p0[0];
    } else if (p0[1] != p1[1]) {
        slope = (p1[1] - p0[1]) / (p1[0] - p0[0]);
        intercept = p0[1] - slope * p0[0];
    } else {
        isHorizontal = true;
        intercept = p0[1];
    }
    return 1;
}

int LineXY::buildEdge(const std::vector<Vertex*>& corners, int edgeN) {
    int cornersN = static_cast<int>(corners.size());
    int fromN = edgeN;
    int toN = (edgeN + 1) % cornersN;
    setFromPoints(corners[fromN]->aPos, corners[toN]->aPos);
    i0 = fromN;
    i1 = toN;
    if (cornersN == 2 || isDot)
        return 1;
    // The polygons clipped are convex, so the corner after the edge's end lies on its inside.
    const float* inside = corners[(edgeN + 2) % cornersN]->aPos;
    float cx = inside[0];
    float cy = inside[1];
    if (isVertical) {
        insideSignX = xConst <= cx ? 1 : -1;
    } else if (isHorizontal) {
        insideSignY = intercept <= cy ? 1 : -1;
    } else {
        insideSignY = slope * cx + intercept <= cy ? 1 : -1;
        insideSignX = (cy - intercept) / slope <= cx ? 1 : -1;
    }
    return 1;
}

// ---- Polygon: corners and edges ----

Polygon::~Polygon() {
    clearAll();
}

int Polygon::clearAll() {
    deleteRecords(&vertices);
    deleteRecords(&spareCorners);
    deleteRecords(&edges);
    deleteRecords(&triangles);
    numEdges = 0;
    for (int i = 0; i < 3; i++)
        normal[i] = 0;
    return 1;
}

int Polygon::clearCorners() {
    spareCorners.insert(spareCorners.end(), vertices.begin(), vertices.end());
    vertices.clear();
    deleteRecords(&triangles);
    numEdges = 0;
    for (int i = 0; i < 3; i++)
        normal[i] = 0;
    return 1;
}

Vertex* Polygon::newCorner() {
    if (spareCorners.empty())
        return new Vertex();
    Vertex* pCorner = spareCorners.back();
    spareCorners.pop_back();
    return pCorner;
}

int Polygon::addVertexCopy(const Vertex* pVertex) {
    Vertex* pCorner = newCorner();
    *pCorner = *pVertex;
    vertices.push_back(pCorner);
    return 1;
}

int Polygon::setCornerCopies(const Vertex* const* pCorners, int n) {
    clearCorners();
    for (int cornerN = 0; cornerN < n; cornerN++)
        addVertexCopy(pCorners[cornerN]);
    return 1;
}

int Polygon::setCornerPositions(const float* const* positions, int n) {
    clearCorners();
    for (int cornerN = 0; cornerN < n; cornerN++) {
        Vertex* pCorner = newCorner();
        for (int axisN = 0; axisN < 3; axisN++)
            pCorner->aPos[axisN] = positions[cornerN][axisN];
        vertices.push_back(pCorner);
    }
    return 1;
}

int Polygon::setRectangle(float w, float h) {
    clearAll();
    const float corners[4][2] = {{-w / 2, h / 2}, {-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}};
    for (const float* corner : corners) {
        Vertex* pVertex = new Vertex();
        pVertex->aPos[0] = corner[0];
        pVertex->aPos[1] = corner[1];
        vertices.push_back(pVertex);
    }
    finalizePolygon();
    return 1;
}

// Rebuilds the edges from 0 to edgesN - 1, in the edge records the polygon has where it has them, and the
// bounding box of the corners (nothing overlaps the box of a polygon without corners).
static void buildEdgesAndBox(Polygon* pPolygon, int edgesN) {
    std::vector<LineXY*>& edges = pPolygon->edges;
    while (static_cast<int>(edges.size()) > edgesN) {
        delete edges.back();
        edges.pop_back();
    }
    while (static_cast<int>(edges.size()) < edgesN)
        edges.push_back(new LineXY());
    pPolygon->numEdges = edgesN;
    for (int edgeN = 0; edgeN < edgesN; edgeN++)
        edges[edgeN]->buildEdge(pPolygon->vertices, edgeN);
    startBox(pPolygon->bbMin, pPolygon->bbMax);
    for (const Vertex* pVertex : pPolygon->vertices)
        widenBox(pPolygon->bbMin, pPolygon->bbMax, pVertex->aPos);
}

int normalOfCorners(float* normal, const float* c0, const float* c1, const float* c2) {
    for (int i = 0; i < 3; i++)
        normal[i] = 0;
    float e1[3] = {c1[0] - c0[0], c1[1] - c0[1], c1[2] - c0[2]};
    float e2[3] = {c2[0] - c0[0], c2[1] - c0[1], c2[2] - c0[2]};
    float cross[3];
    crossProduct3(cross, e1, e2);
    // Corners on one line or repeated give no direction: the normal stays 0 rather than a division by zero.
    return normalizeInto(normal, cross) > 0 ? 1 : -1;
}

void startBox(float* bbMin, float* bbMax) {
    for (int axisN = 0; axisN < 3; axisN++) {
        bbMin[axisN] = 1000000;
        bbMax[axisN] = -1000000;
    }
}

void widenBox(float* bbMin, float* bbMax, const float* point) {
    for (int axisN = 0; axisN < 3; axisN++) {
        bbMin[axisN] = std::min(bbMin[axisN], point[axisN]);
        bbMax[axisN] = std::max(bbMax[axisN], point[axisN]);
    }
}

int Polygon::finalizePolygon() {
    buildEdgesAndBox(this, static_cast<int>(vertices.size()));
    for (int i = 0; i < 3; i++)
        normal[i] = 0;
    if (vertices.size() < 3)
        return -1;
    return normalOfCorners(normal, vertices[0]->aPos, vertices[1]->aPos, vertices[2]->aPos);
}

int Polygon::finalizeLine() {
    buildEdgesAndBox(this, std::max(static_cast<int>(vertices.size()) - 1, 0));
    for (int i = 0; i < 3; i++)
        normal[i] = 0;
    return 1;
}

bool Polygon::overlapsInXY(const Polygon* pOther) const {
    for (int axisN = 0; axisN < 2; axisN++)
        if (bbMin[axisN] > pOther->bbMax[axisN] || pOther->bbMin[axisN] > bbMax[axisN])
            return false;
    return true;
}

bool Polygon::isPointInside(float x, float y) const {
    for (int edgeN = 0; edgeN < numEdges && edgeN < static_cast<int>(edges.size()); edgeN++) {
        const LineXY& edge = *edges[edgeN];
        float side;
        if (edge.isVertical)
            side = (x - edge.xConst) * edge.insideSignX;
        else if (edge.isHorizontal)
            side = (y - edge.intercept) * edge.insideSignY;
        else
            side = (y - (edge.slope * x + edge.intercept)) * edge.insideSignY;
        if (side < 0)
            return false;
    }
    return true;
}

// ---- Polygon: corners made from other polygons ----

int Polygon::addVertexBetween(float x, float y, const Vertex* pA, const Vertex* pB) {
    Vertex* pVertex = newCorner();
    interpolateBetween(pVertex, x, y, pA, pB);
    vertices.push_back(pVertex);
    return 1;
}

int Polygon::addPointInside(float x, float y, const Polygon* pQ) {
    Vertex crossings[2];
    int crossingsN = 0;
    for (int edgeN = 0; edgeN < pQ->numEdges && crossingsN < 2; edgeN++) {
        const LineXY& edge = *pQ->edges[edgeN];
        if (edge.isHorizontal || edge.isDot)
            continue;
        float crossingX = edge.isVertical ? edge.xConst : slopedCrossingX(edge, y);
        bool onEdge = edge.isVertical ? isBetween(y, edge.p0[1], edge.p1[1])
                                      : isBetween(crossingX, edge.p0[0], edge.p1[0]);
        if (!onEdge)
            continue;
        // At the height of a corner both of its edges cross at the corner: the second crossing must be
        // another point, or the point would take the corner's attributes wherever it lies.
        if (crossingsN == 1 && crossingX == crossings[0].aPos[0])
            continue;
        interpolateBetween(&crossings[crossingsN], crossingX, y, pQ->vertices[edge.i0], pQ->vertices[edge.i1]);
        crossingsN++;
    }
    if (crossingsN == 0)
        return 0;
    if (crossingsN == 1)
        crossings[1] = crossings[0];  // the line only touches Q (at a top or bottom corner)
    return addVertexBetween(x, y, &crossings[0], &crossings[1]);
}

int Polygon::addLinesIntersection(const Polygon* pA, int ia, const Polygon* pB, int ib) {
    const LineXY& a = *pA->edges[ia];
    const LineXY& b = *pB->edges[ib];
    const Vertex* pB0 = pB->vertices[b.i0];
    const Vertex* pB1 = pB->vertices[b.i1];
    // An edge whose ends coincide has no direction: its point, if it matters, is found as a corner.
    if (a.isDot || b.isDot)
        return 0;
    if (a.isVertical == b.isVertical && a.slope == b.slope) {
        if (a.intercept != b.intercept || a.xConst != b.xConst)
            return 0;  // parallel
        int appendedN = 0;
        for (const float* end : {a.p0, a.p1})
            if (withinEdge(b, end))
                appendedN += addVertexBetween(end[0], end[1], pB0, pB1);
        if (withinEdge(a, b.p0))
            appendedN += addVertexCopy(pB0);
        if (withinEdge(a, b.p1))
            appendedN += addVertexCopy(pB1);
        return appendedN;
    }
    float point[2];
    crossingPoint(a, b, point);
    if (!withinEdge(a, point) || !withinEdge(b, point))
        return 0;
    return addVertexBetween(point[0], point[1], pB0, pB1);
}

int Polygon::xyIntersection(const Polygon* pA, const Polygon* pB) {
    if (!pA->overlapsInXY(pB))
        return 0;
    if (!hasNormal(pA) || !hasNormal(pB) || cosAngleBetween(pA->normal, pB->normal) <= 0)
        return 0;
    int appendedN = 0;
    int bInsideN = 0;
    for (int cornerN = 0; cornerN < pB->numEdges; cornerN++) {
        const Vertex* pCorner = pB->vertices[cornerN];
        if (!pA->isPointInside(pCorner->aPos[0], pCorner->aPos[1]))
            continue;
        appendedN += addVertexCopy(pCorner);
        bInsideN++;
    }
    if (bInsideN == pB->numEdges)
        return appendedN;
    int aInsideN = 0;
    for (int cornerN = 0; cornerN < pA->numEdges; cornerN++) {
        const Vertex* pCorner = pA->vertices[cornerN];
        if (!pB->isPointInside(pCorner->aPos[0], pCorner->aPos[1]))
            continue;
        appendedN += addPointInside(pCorner->aPos[0], pCorner->aPos[1], pB);
        aInsideN++;
    }
    if (aInsideN == pA->numEdges)
        return appendedN;
    for (int edgeAN = 0; edgeAN < pA->numEdges; edgeAN++)
        for (int edgeBN = 0; edgeBN < pB->numEdges; edgeBN++)
            appendedN += addLinesIntersection(pA, edgeAN, pB, edgeBN);
    return appendedN;
}

// ---- Polygon: the fan ----

int Polygon::buildTriangles() {
    deleteRecords(&triangles);
    if (vertices.empty()) {
        numEdges = 0;
        return 0;
    }
    float cx = 0;
    float cy = 0;
    for (const Vertex* pVertex : vertices) {
        cx += pVertex->aPos[0];
        cy += pVertex->aPos[1];
    }
    cx /= vertices.size();
    cy /= vertices.size();
    // The key is the angle from +Y turning towards -X, in degrees: descending keys run clockwise.
    for (Vertex* pVertex : vertices)
        pVertex->aTangent[0] = -std::atan2(pVertex->aPos[0] - cx, pVertex->aPos[1] - cy) * radiansToDegrees;
    std::stable_sort(vertices.begin(), vertices.end(),
                     [](const Vertex* pA, const Vertex* pB) { return pA->aTangent[0] > pB->aTangent[0]; });
    for (size_t cornerN = vertices.size() - 1; cornerN >= 1; cornerN--) {
        if (vertices[cornerN]->aTangent[0] != vertices[cornerN - 1]->aTangent[0])
            continue;
        delete vertices[cornerN];
        vertices.erase(vertices.begin() + cornerN);
    }
    int cornersN = static_cast<int>(vertices.size());
    numEdges = cornersN;
    const Vertex* pFirst = vertices[0];
    for (int j = 2; j < cornersN; j++) {
        Triangle* pTriangle = new Triangle();
        pTriangle->idx[0] = 0;
        pTriangle->idx[1] = j;
        pTriangle->idx[2] = j - 1;
        pTriangle->subjN = pFirst->subjN;
        pTriangle->materialN = pFirst->materialN;
        std::memcpy(pTriangle->marks, pFirst->marks, sizeof(pTriangle->marks));
        pTriangle->flag = 0;
        triangles.push_back(pTriangle);
    }
    return triangles.empty() ? 0 : 1;
}
