// NormalsOracle: the plain scans the builder's normal operations are checked against (see the header).
// Written as the steps read, one loop per step, with nothing remembered between them.
#include "tests/support/NormalsOracle.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/Math3D.h"
#include "builder/ModelBuilder.h"

namespace {

// Recomputes and welds normals by direct scans of the builder's lists, and builds a surface to run
// this on. The calculation goes from triangle normals to vertex normals to equalNormalsN and
// maxTriangleArea, each step reading what earlier ones stored; the welding then uses those two
// fields to decide whose normal wins. Sums run in a fixed order because float addition depends on
// it. A negative flag takes a vertex or triangle out of the work.
int clampedStart(int firstN, size_t count) {
    return std::min(std::max(firstN, 0), static_cast<int>(count));
}

// Once this returns true, callers may index the vertex list with all three corners. The flags of
// the corner vertices are not looked at: an unselected vertex still lends its position to the
// triangle.
bool takesPart(const Triangle* pTriangle, size_t verticesN) {
    if (pTriangle->flag < 0)
        return false;
    for (int i : pTriangle->idx)
        if (i < 0 || i >= static_cast<int>(verticesN))
            return false;
    return true;
}

bool names(const Triangle* pTriangle, int vertexN) {
    return pTriangle->idx[0] == vertexN || pTriangle->idx[1] == vertexN || pTriangle->idx[2] == vertexN;
}

// Exact comparison without tolerance, which is why normals and positions are rounded before they
// are compared.
bool equal3(const float* a, const float* b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// Every group of the builder that starts after the removed triangle starts one earlier.
void shiftGroupsAfter(ModelBuilder* pMB, int removedN) {
    std::vector<Group*> groups(pMB->groupsStack.begin(), pMB->groupsStack.end());
    groups.push_back(pMB->pCurGroup);
    groups.push_back(pMB->pLastClosedGroup);
    // A group starting exactly at removedN keeps its start, because the next triangle moves into
    // that place.
    for (Group* pGroup : groups)
        if (pGroup != nullptr && pGroup->firstTriangleN > removedN)
            pGroup->firstTriangleN--;
}

}  // namespace

int oracleCalcNormals(ModelBuilder* pMB, int firstVertexN, int firstTriangleN) {
    std::vector<Vertex*>& vertices = pMB->vertices;
    std::vector<Triangle*>& triangles = pMB->triangles;
    int fromV = clampedStart(firstVertexN, vertices.size());
    int fromT = clampedStart(firstTriangleN, triangles.size());
    // 1. triangle normals and areas, from the last triangle to the first; zero areas removed
    for (int t = static_cast<int>(triangles.size()) - 1; t >= fromT; t--) {
        Triangle* pT = triangles[t];
        if (!takesPart(pT, vertices.size()))
            continue;
        const float* p0 = vertices[pT->idx[0]]->aPos;
        const float* p1 = vertices[pT->idx[1]]->aPos;
        const float* p2 = vertices[pT->idx[2]]->aPos;
        float a[3];
        float b[3];
        for (int k = 0; k < 3; k++) {
            a[k] = p1[k] - p0[k];
            b[k] = p2[k] - p0[k];
        }
        float n[3];
        crossProduct3(n, a, b);
        double squared = 0;
        for (int k = 0; k < 3; k++)
            squared += static_cast<double>(n[k]) * n[k];
        // With corners (0,0,0), (2,0,0) and (0,1,0) the cross product has length 2, so the area is
        // 1.
        double length = std::sqrt(squared);
        pT->area = static_cast<float>(length / 2);
        // Tests the stored float, so an area too small for a float is removed as well. Since t
        // runs downwards, the erase only moves triangles already handled, and the division by
        // length below never meets a zero.
        if (pT->area == 0) {
            delete pT;
            triangles.erase(triangles.begin() + t);
            shiftGroupsAfter(pMB, t);
            continue;
        }
        for (int k = 0; k < 3; k++)
            pT->normal[k] = static_cast<float>(n[k] / length);
    }
    // 2. vertex normals: the sum over every selected triangle naming the vertex, scanned from the last
    for (int v = fromV; v < static_cast<int>(vertices.size()); v++) {
        Vertex* pV = vertices[v];
        if (pV->flag < 0)
            continue;
        float sum[3] = {0, 0, 0};
        for (int t = static_cast<int>(triangles.size()) - 1; t >= fromT; t--) {
            // Each triangle adds its unit normal, so a large one weighs no more than a small one.
            // Triangles before fromT add nothing, even when they name this vertex.
            if (!takesPart(triangles[t], vertices.size()) || !names(triangles[t], v))
                continue;
            for (int k = 0; k < 3; k++)
                sum[k] += triangles[t]->normal[k];
        }
        float unit[3];
        if (normalizeInto(unit, sum) == 0)
            continue;  // no direction: the vertex keeps its normal
        // Two decimals make nearly equal normals exactly equal, which step 3 relies on: 0.7071
        // becomes 0.71. The stored normal is therefore only roughly of unit length.
        for (int k = 0; k < 3; k++)
            pV->aNormal[k] = std::round(unit[k] * 100.0f) / 100.0f;
    }
    // 3. equal normal pairs of each triangle
    for (int t = fromT; t < static_cast<int>(triangles.size()); t++) {
        Triangle* pT = triangles[t];
        if (!takesPart(pT, vertices.size()))
            continue;
        const float* n0 = vertices[pT->idx[0]]->aNormal;
        const float* n1 = vertices[pT->idx[1]]->aNormal;
        const float* n2 = vertices[pT->idx[2]]->aNormal;
        // Gives 0, 1 or 3, never 2, because two equal pairs make the third pair equal too.
        pT->equalNormalsN = (equal3(n0, n1) ? 1 : 0) + (equal3(n0, n2) ? 1 : 0) + (equal3(n2, n1) ? 1 : 0);
    }
    // 4. each vertex's largest equal pairs and area over its triangles, the triangles from the last
    for (int v = fromV; v < static_cast<int>(vertices.size()); v++) {
        // Cleared first, since the loop below only raises the values; a vertex without triangles
        // ends with 0 in both.
        if (vertices[v]->flag >= 0) {
            vertices[v]->equalNormalsN = 0;
            vertices[v]->maxTriangleArea = 0;
        }
    }
    for (int t = static_cast<int>(triangles.size()) - 1; t >= fromT; t--) {
        Triangle* pT = triangles[t];
        if (!takesPart(pT, vertices.size()))
            continue;
        for (int i : pT->idx) {
            // A selected triangle may name vertices before fromV or unselected ones; those keep
            // their old values.
            if (i < fromV || vertices[i]->flag < 0)
                continue;
            vertices[i]->equalNormalsN = std::max(vertices[i]->equalNormalsN, pT->equalNormalsN);
            if (pT->area > vertices[i]->maxTriangleArea)
                vertices[i]->maxTriangleArea = pT->area;
        }
    }
    return 1;
}

int oracleMergeNormals(ModelBuilder* pMB, int firstVertexN) {
    std::vector<Vertex*>& vertices = pMB->vertices;
    int size = static_cast<int>(vertices.size());
    int fromV = clampedStart(firstVertexN, vertices.size());
    // 1. selected positions onto the 0.02 grid
    for (int v = fromV; v < size; v++) {
        if (vertices[v]->flag < 0)
            continue;
        // From here the flag holds the merge state: 0 is free, 1 is merged into the current vertex
        // i, 2 is finished. Any positive flag from before is lost.
        vertices[v]->flag = 0;
        // Positions must match exactly to be merged, so close ones are first brought to one grid
        // point: 1.009 gives 50.45, rounds to 50 and becomes 1.0, while 1.011 becomes 1.02.
        for (int k = 0; k < 3; k++)
            vertices[v]->aPos[k] = std::round(vertices[v]->aPos[k] * 50.0f) / 50.0f;
    }
    // 2. and 3. each vertex against every later one at the same position
    for (int i = fromV; i < size - 1; i++) {
        Vertex* pI = vertices[i];
        if (pI->flag != 0)
            continue;
        bool anyMerged = false;
        for (int j = i + 1; j < size; j++) {
            Vertex* pJ = vertices[j];
            if (pJ->flag != 0 || !equal3(pI->aPos, pJ->aPos))
                continue;
            double dot = 0;
            double lengthI = 0;
            double lengthJ = 0;
            for (int k = 0; k < 3; k++) {
                dot += static_cast<double>(pI->aNormal[k]) * pJ->aNormal[k];
                lengthI += static_cast<double>(pI->aNormal[k]) * pI->aNormal[k];
                lengthJ += static_cast<double>(pJ->aNormal[k]) * pJ->aNormal[k];
            }
            double cosine = dot / (std::sqrt(lengthI) * std::sqrt(lengthJ));
            // A cosine of 0.1 is an angle of about 84 degrees. It is measured against the normal
            // pI has now, which earlier partners may have replaced or added to, so the order of j
            // matters.
            if (std::isnan(cosine) || cosine < 0.1)
                continue;  // too far apart, or a zero normal, which has no angle
            pJ->flag = 1;
            anyMerged = true;
            bool jWins = false;
            bool iWins = false;
            // More equal pairs win outright. On a tie the areas decide, and not symmetrically:
            // with areaI 1, an areaJ of 5 wins (1.25 > 1), 0.5 loses, and anything from 1 to 4 has
            // no winner, so the normals are added.
            if (pJ->equalNormalsN != pI->equalNormalsN) {
                jWins = pJ->equalNormalsN > pI->equalNormalsN;
                iWins = !jWins;
            } else {
                double areaI = pI->maxTriangleArea;
                double areaJ = pJ->maxTriangleArea;
                jWins = areaJ / 4 > areaI;
                iWins = !jWins && areaJ < areaI;
            }
            // pI keeps its normal and values; pJ is already flagged and gets that normal at the
            // end.
            if (iWins)
                continue;
            // Later partners are compared with these raised values, not with the ones pI started
            // with.
            pI->equalNormalsN = pJ->equalNormalsN;
            if (pJ->maxTriangleArea > pI->maxTriangleArea)
                pI->maxTriangleArea = pJ->maxTriangleArea;
            // The sum is left unnormalized until all partners are through, so each one added
            // without a winner counts in full; the cosine above divides by both lengths for this
            // reason.
            for (int k = 0; k < 3; k++)
                pI->aNormal[k] = jWins ? pJ->aNormal[k] : pI->aNormal[k] + pJ->aNormal[k];
        }
        normalizeInto(pI->aNormal, pI->aNormal);
        if (!anyMerged)
            continue;
        // Copied only now because pI's normal was still changing in the loop above. Flag 2 keeps
        // these vertices from being merged again or picked up by a later i. No vertex is removed;
        // only normals are shared.
        for (int j = i + 1; j < size; j++) {
            if (vertices[j]->flag != 1)
                continue;
            vertices[j]->flag = 2;
            for (int k = 0; k < 3; k++)
                vertices[j]->aNormal[k] = pI->aNormal[k];
        }
    }
    return 1;
}

int buildTiledSurface(ModelBuilder* pMB, int trianglesN) {
    const int quadsPerSide = 8;
    const float quadSize = 0.05f;
    // Rounds up to whole tiles of 128 triangles: 129 gives 256 / 128 = 2 tiles and so 256
    // triangles, while 0 gives no tile.
    int tilesN = (trianglesN + 2 * quadsPerSide * quadsPerSide - 1) / (2 * quadsPerSide * quadsPerSide);
    int tilesPerRow = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(tilesN))));
    int addedN = 0;
    for (int tileN = 0; tileN < tilesN; tileN++) {
        int firstN = static_cast<int>(pMB->vertices.size());
        float x0 = static_cast<float>(tileN % tilesPerRow * quadsPerSide);
        float y0 = static_cast<float>(tileN / tilesPerRow * quadsPerSide);
        for (int row = 0; row <= quadsPerSide; row++) {
            for (int column = 0; column <= quadsPerSide; column++) {
                // The tile offset is added in whole quads before scaling, so both tiles at a
                // border compute the same float: 8 + 0 and 0 + 8 each give 8 * 0.05.
                float x = (x0 + static_cast<float>(column)) * quadSize;
                float y = (y0 + static_cast<float>(row)) * quadSize;
                pMB->addVertex(x, y, 0.3f * std::sin(x) * std::cos(0.7f * y), 0, 0, 1);
            }
        }
        for (int row = 0; row < quadsPerSide; row++) {
            for (int column = 0; column < quadsPerSide; column++) {
                // A row has 9 vertices. In the first tile, row 1 and column 2 give corner 11, and
                // the two triangles are 11, 12, 21 and 11, 21, 20, sharing the diagonal.
                int corner = firstN + row * (quadsPerSide + 1) + column;
                pMB->addTriangle(corner, corner + 1, corner + quadsPerSide + 2);
                pMB->addTriangle(corner, corner + quadsPerSide + 2, corner + quadsPerSide + 1);
                addedN += 2;
            }
        }
    }
    return addedN;
}
