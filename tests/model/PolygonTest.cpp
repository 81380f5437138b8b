// PolygonTest: the line of an edge, the inside test in both windings, polygons without a normal, corners
// interpolated between two vertices and across a triangle (a point at the height of a corner too), edge
// crossings with parallel, collinear and dot edges, the clipping of a rectangle and a triangle in every
// arrangement, and the fan that orders, deduplicates and triangulates what the clipping collected.
#include "model/Polygon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// The attributes the target corners carry, all planes over x and y, so that an interpolated corner can be
// checked wherever it lies: z, the normal's x and both texture layers.
float planeZ(float x, float y) {
    return 0.5f * x + 0.25f * y + 1;
}
float planeU(float x, float y) {
    return 0.1f * x - 0.3f * y;
}

Vertex cornerAt(float x, float y) {
    Vertex v;
    v.aPos[0] = x;
    v.aPos[1] = y;
    v.aPos[2] = planeZ(x, y);
    v.aNormal[0] = planeU(x, y);
    v.aNormal[2] = 1;
    v.aTuv[0] = planeU(x, y);
    v.aTuv2[1] = planeZ(x, y);
    return v;
}

// Fills the polygon with the corners (x, y pairs) and closes it.
int makePolygon(Polygon* pPolygon, const std::vector<float>& xy) {
    pPolygon->clearAll();
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        Vertex v = cornerAt(xy[i], xy[i + 1]);
        pPolygon->addVertexCopy(&v);
    }
    return pPolygon->finalizePolygon();
}

// Expects the corner to carry the target's attributes at its own place.
void expectOnPlane(const Vertex* pVertex) {
    float x = pVertex->aPos[0];
    float y = pVertex->aPos[1];
    SCOPED_TRACE("corner at " + std::to_string(x) + "," + std::to_string(y));
    EXPECT_NEAR(pVertex->aPos[2], planeZ(x, y), 1e-5f);
    EXPECT_NEAR(pVertex->aNormal[0], planeU(x, y), 1e-5f);
    EXPECT_NEAR(pVertex->aTuv[0], planeU(x, y), 1e-5f);
    EXPECT_NEAR(pVertex->aTuv2[1], planeZ(x, y), 1e-5f);
}

// The signed area of a triangle of the polygon seen from +Z: positive when counter-clockwise.
float signedArea(const Polygon& polygon, const Triangle* pTriangle) {
    const float* a = polygon.vertices[pTriangle->idx[0]]->aPos;
    const float* b = polygon.vertices[pTriangle->idx[1]]->aPos;
    const float* c = polygon.vertices[pTriangle->idx[2]]->aPos;
    return ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2;
}

// ---- edges ----

TEST(LineXY, linesOfTwoPointsKnowTheirKind) {
    struct Case {
        float p0[2];
        float p1[2];
        bool isDot, isVertical, isHorizontal;
        float slope, intercept, xConst;
    };
    const Case cases[] = {
        {{1, 2}, {1, 2}, true, false, false, 0, 0, 0},
        {{1, 2}, {1, 5}, false, true, false, 0, 0, 1},
        {{1, 2}, {4, 2}, false, false, true, 0, 2, 0},
        {{1, 2}, {3, 6}, false, false, false, 2, 0, 0},
        {{0, 1}, {2, 0}, false, false, false, -0.5f, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.p1[0]) + "," + std::to_string(c.p1[1]));
        LineXY line;
        line.setFromPoints(c.p0, c.p1);
        EXPECT_EQ(line.isDot, c.isDot);
        EXPECT_EQ(line.isVertical, c.isVertical);
        EXPECT_EQ(line.isHorizontal, c.isHorizontal);
        EXPECT_FLOAT_EQ(line.slope, c.slope);
        EXPECT_FLOAT_EQ(line.intercept, c.intercept);
        EXPECT_FLOAT_EQ(line.xConst, c.xConst);
    }
}

TEST(Polygon, rectangleRunsFromTheTopLeftAndFacesPlusZ) {
    Polygon rectangle;
    rectangle.setRectangle(4, 2);
    const float corners[4][2] = {{-2, 1}, {-2, -1}, {2, -1}, {2, 1}};
    ASSERT_EQ(rectangle.vertices.size(), 4u);
    for (int cornerN = 0; cornerN < 4; cornerN++) {
        EXPECT_EQ(rectangle.vertices[cornerN]->aPos[0], corners[cornerN][0]);
        EXPECT_EQ(rectangle.vertices[cornerN]->aPos[1], corners[cornerN][1]);
    }
    EXPECT_EQ(rectangle.numEdges, 4);
    EXPECT_EQ(rectangle.normal[2], 1);
    EXPECT_EQ(rectangle.bbMin[0], -2);
    EXPECT_EQ(rectangle.bbMax[1], 1);
}

// The inside signs come from the polygon's own corners, so either winding tells inside from outside.
TEST(Polygon, insideTestCountsTheBorderAsInsideInEitherWinding) {
    struct Point {
        float x, y;
        bool inside;
    };
    const Point points[] = {{1, 1, true},    {2, 2, true},     {0, 0, true},  {0, 3, true},  {3, 3, false},
                            {-0.1f, 1, false}, {1, -0.1f, false}, {4.1f, 0, false}};
    const std::vector<float> windings[] = {{0, 0, 4, 0, 0, 4}, {0, 0, 0, 4, 4, 0}};
    for (const std::vector<float>& corners : windings) {
        Polygon triangle;
        makePolygon(&triangle, corners);
        for (const Point& p : points)
            EXPECT_EQ(triangle.isPointInside(p.x, p.y), p.inside) << p.x << "," << p.y << " winding " << corners[2];
    }
}

TEST(Polygon, cornersWithoutANormalAreReportedAndTakePartInNoClipping) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> cases[] = {
        {0, 0, 1, 1, 2, 2},    // on one line
        {0, 0, 0, 0, 1, 0},    // a corner repeated
        {0, 0, 1, 0},          // two corners
        {0, 0, nan, 0, 0, 1},  // not a number
    };
    Polygon rectangle;
    rectangle.setRectangle(10, 10);
    for (const std::vector<float>& corners : cases) {
        SCOPED_TRACE(corners.size());
        Polygon q;
        EXPECT_EQ(makePolygon(&q, corners), -1);
        EXPECT_EQ(q.normal[0], 0);
        EXPECT_EQ(q.normal[1], 0);
        EXPECT_EQ(q.normal[2], 0);
        Polygon r;
        EXPECT_EQ(r.xyIntersection(&rectangle, &q), 0);
        EXPECT_TRUE(r.vertices.empty());
    }
}

// ---- corners made from others ----

TEST(Polygon, cornerBetweenTwoVerticesIsWeightedByItsDistances) {
    Vertex a = cornerAt(0, 0);
    Vertex b = cornerAt(4, 0);
    std::strcpy(a.marks, "<a>");
    std::strcpy(b.marks, "<b>");
    Polygon r;
    r.addVertexBetween(1, 0, &a, &b);
    r.addVertexBetween(0, 0, &a, &b);
    r.addVertexBetween(4, 0, &a, &b);
    ASSERT_EQ(r.vertices.size(), 3u);
    expectOnPlane(r.vertices[0]);  // a quarter of the way: A weighs three quarters
    EXPECT_STREQ(r.vertices[0]->marks, "<a>");
    EXPECT_EQ(std::memcmp(r.vertices[1], &a, sizeof(Vertex)), 0);
    EXPECT_EQ(std::memcmp(r.vertices[2], &b, sizeof(Vertex)), 0);
}

// The corner (4, 1) lies at the height of the first point: the scan meets it from both of its edges, and
// the point must still be placed between the two sides of the triangle, not on the corner.
TEST(Polygon, pointInsideATriangleTakesTheTrianglesAttributesThereAlsoAtTheHeightOfACorner) {
    Polygon q;
    ASSERT_EQ(makePolygon(&q, {0, 0, 4, 1, 0, 4}), 1);
    const float points[][2] = {{1, 1}, {1, 2}, {0.5f, 0.5f}, {0, 0}, {4, 1}, {2, 2.5f}, {0, 2}};
    for (const float* p : points) {
        Polygon r;
        ASSERT_EQ(r.addPointInside(p[0], p[1], &q), 1);
        ASSERT_EQ(r.vertices.size(), 1u);
        EXPECT_EQ(r.vertices[0]->aPos[0], p[0]);
        EXPECT_EQ(r.vertices[0]->aPos[1], p[1]);
        expectOnPlane(r.vertices[0]);
    }
    Polygon r;
    EXPECT_EQ(r.addPointInside(1, 5, &q), 0);
    EXPECT_TRUE(r.vertices.empty());
}

TEST(Polygon, edgesCrossWhereBothReachAndCollinearEdgesGiveTheEndsOnEachOther) {
    struct Case {
        const char* name;
        std::vector<float> a;  // the edge of A is its first edge (corner 0 to corner 1)
        std::vector<float> b;
        std::vector<float> expectedXY;  // the corners appended, in order
    };
    const Case cases[] = {
        {"two sloped edges", {0, 0, 4, 4, 0, 4}, {0, 4, 4, 0, 4, 4}, {2, 2}},
        {"sloped and vertical", {0, 0, 4, 2, 0, 4}, {1, -5, 1, 5, -5, 0}, {1, 0.5f}},
        {"vertical and sloped", {1, -5, 1, 5, -5, 0}, {0, 0, 4, 2, 0, 4}, {1, 0.5f}},
        {"horizontal and vertical", {-1, 1, 3, 1, 0, 4}, {2, -1, 2, 3, -1, 0}, {2, 1}},
        {"lines crossing beyond an edge", {0, 0, 1, 1, 0, 4}, {0, 4, 4, 0, 4, 4}, {}},
        {"parallel", {0, 0, 4, 4, 0, 4}, {0, 1, 4, 5, 0, 5}, {}},
        {"collinear, overlapping", {0, 0, 2, 0, 0, 2}, {1, 0, 3, 0, 1, 2}, {2, 0, 1, 0}},
        {"collinear vertical, one within the other", {1, 0, 1, 4, -1, 0}, {1, 1, 1, 2, 3, 0}, {1, 1, 1, 2}},
        {"collinear, apart", {0, 0, 1, 0, 0, 2}, {2, 0, 3, 0, 2, 2}, {}},
        {"a dot", {1, 1, 1, 1, 0, 4}, {0, 4, 4, 0, 4, 4}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Polygon a;
        Polygon b;
        makePolygon(&a, c.a);
        makePolygon(&b, c.b);
        Polygon r;
        EXPECT_EQ(r.addLinesIntersection(&a, 0, &b, 0), static_cast<int>(c.expectedXY.size() / 2));
        ASSERT_EQ(r.vertices.size(), c.expectedXY.size() / 2);
        for (size_t cornerN = 0; cornerN < r.vertices.size(); cornerN++) {
            EXPECT_NEAR(r.vertices[cornerN]->aPos[0], c.expectedXY[cornerN * 2], 1e-5f);
            EXPECT_NEAR(r.vertices[cornerN]->aPos[1], c.expectedXY[cornerN * 2 + 1], 1e-5f);
            expectOnPlane(r.vertices[cornerN]);
        }
    }
}

// ---- clipping and the fan ----

// The 2 x 2 rectangle against triangles in every arrangement: the corners that remain, the area their fan
// covers, every corner on the target's planes and every triangle facing +Z.
TEST(Polygon, rectangleClippedToATriangleLeavesTheirOverlap) {
    struct Case {
        const char* name;
        std::vector<float> triangle;
        size_t cornersN;
        float area;
    };
    const Case cases[] = {
        {"rectangle inside the triangle", {-10, -10, 10, -10, 0, 10}, 4, 4},
        {"triangle inside the rectangle", {-0.5f, -0.5f, 0.5f, -0.5f, 0, 0.5f}, 3, 0.5f},
        {"crossing two sides", {-2, 0, 2, -2, 2, 2}, 6, 3.5f},
        // (1, 0.35) lies on the right side: found inside, then as the crossing of both its edges with that side,
        // where the line equations alone would put it a little off (0.350000024)
        {"a corner exactly on a side", {0, -0.5f, 2, -0.5f, 1, 0.35f}, 3, 0.425f},
        {"an edge along a side", {-2, -1, 2, -1, 0, 1}, 5, 3},
        {"sharing a corner of the rectangle", {1, 1, -2, 1, 1, -2}, 5, 3.5f},
    };
    Polygon rectangle;
    rectangle.setRectangle(2, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Polygon q;
        ASSERT_EQ(makePolygon(&q, c.triangle), 1);
        Polygon r;
        EXPECT_GE(r.xyIntersection(&rectangle, &q), 3);
        EXPECT_EQ(r.buildTriangles(), 1);
        EXPECT_EQ(r.vertices.size(), c.cornersN);
        EXPECT_EQ(r.triangles.size(), c.cornersN - 2);
        float area = 0;
        for (const Triangle* pTriangle : r.triangles) {
            EXPECT_GT(signedArea(r, pTriangle), 0);
            area += signedArea(r, pTriangle);
        }
        EXPECT_NEAR(area, c.area, 1e-5f);
        for (const Vertex* pCorner : r.vertices)
            expectOnPlane(pCorner);
    }
}

TEST(Polygon, triangleFacingAwayOrBesideTheRectangleGivesNothing) {
    const std::vector<float> cases[] = {
        {-0.5f, -0.5f, 0, 0.5f, 0.5f, -0.5f},  // inside, but clockwise: its front faces -Z
        {2, 0, 3, 0, 2.5f, 1},                  // beside
        {-3, -3, 3, -3, -3, -1.5f},             // below, its box overlapping the rectangle's in x only
    };
    Polygon rectangle;
    rectangle.setRectangle(2, 2);
    for (const std::vector<float>& triangle : cases) {
        Polygon q;
        makePolygon(&q, triangle);
        Polygon r;
        EXPECT_EQ(r.xyIntersection(&rectangle, &q), 0) << triangle[0] << "," << triangle[1];
        EXPECT_TRUE(r.vertices.empty());
    }
}

// Corners collected in no order, one twice: the fan runs clockwise by key, keeps one of the pair and takes
// its stamps from its first corner.
TEST(Polygon, fanOrdersTheCornersClockwiseAndDropsARepeatedOne) {
    Polygon r;
    const float xy[][2] = {{1, -1}, {-1, 1}, {1, 1}, {-1, -1}, {1, 1}};
    for (const float* p : xy) {
        Vertex v = cornerAt(p[0], p[1]);
        v.subjN = 3;
        v.materialN = 2;
        std::strcpy(v.marks, "<decal>");
        r.addVertexCopy(&v);
    }
    EXPECT_EQ(r.buildTriangles(), 1);
    ASSERT_EQ(r.vertices.size(), 4u);
    EXPECT_EQ(r.numEdges, 4);
    // clockwise seen from +Z around the centre (0.2, 0.2), which the repeated corner pulls up and right,
    // the keys descending from the bottom-left corner's
    const float clockwise[][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (int cornerN = 0; cornerN < 4; cornerN++) {
        EXPECT_EQ(r.vertices[cornerN]->aPos[0], clockwise[cornerN][0]);
        EXPECT_EQ(r.vertices[cornerN]->aPos[1], clockwise[cornerN][1]);
        if (cornerN > 0)
            EXPECT_GT(r.vertices[cornerN - 1]->aTangent[0], r.vertices[cornerN]->aTangent[0]);
    }
    EXPECT_NEAR(r.vertices[0]->aTangent[0], 135, 1e-4f);
    ASSERT_EQ(r.triangles.size(), 2u);
    const int fan[2][3] = {{0, 2, 1}, {0, 3, 2}};
    for (int triangleN = 0; triangleN < 2; triangleN++) {
        const Triangle* pTriangle = r.triangles[triangleN];
        EXPECT_EQ(std::memcmp(pTriangle->idx, fan[triangleN], sizeof(fan[triangleN])), 0);
        EXPECT_EQ(pTriangle->subjN, 3);
        EXPECT_EQ(pTriangle->materialN, 2);
        EXPECT_STREQ(pTriangle->marks, "<decal>");
        EXPECT_EQ(pTriangle->flag, 0);
    }
    Polygon pair;
    Vertex v = cornerAt(0, 0);
    pair.addVertexCopy(&v);
    pair.addVertexCopy(&v);
    pair.addVertexCopy(&v);
    EXPECT_EQ(pair.buildTriangles(), 0);
    EXPECT_EQ(pair.vertices.size(), 1u);
    EXPECT_TRUE(pair.triangles.empty());
}

}  // namespace
