// Normals: the normal calculation (triangle normals and areas, smooth vertex normals) and the welding of
// normals at shared positions. Both grow linearly with the selection: triangles add their normals to their
// corners in one walk, and vertices are grouped by position so that only equals are compared, in list order,
// which keeps every sum and every choice the one a plain scan of the lists would make.
// The selection is the flags GroupTransform::flagSelection (model/GroupTransform.h) leaves in the records.
#include "builder/ModelBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/Math3D.h"

// Normals further apart than this cosine (about 84 degrees) are not welded.
static const double mergeCosineLimit = 0.1;

// ---- records of one calculation ----

// The part of a list one operation may touch: [firstN, endN).
struct IndexRange {
    int firstN = 0;
    int endN = 0;
    bool has(int n) const { return n >= firstN && n < endN; }
    int size() const { return endN - firstN; }
};

// What the calculation keeps of each vertex of its range between its passes, so that only the first and
// the last pass touch the vertex records: the sum of its triangles' normals, then its new normal; whether
// a triangle names it and whether it is selected; the largest equal pairs and area of its triangles.
struct VertexScratch {
    enum : unsigned char { unnamed, notSelected, selected };
    float normal[3] = {0, 0, 0};
    float maxTriangleArea = 0;
    unsigned char state = unnamed;
    unsigned char equalNormalsN = 0;
    bool newNormal = false;
};

// ---- helpers ----

int normalizeInto(float* target, const float* v) {
    double x = v[0];
    double y = v[1];
    double z = v[2];
    // In double the squares of any float neither overflow nor vanish, so only a true zero has no length.
    double length = std::sqrt(x * x + y * y + z * z);
    if (!(length > 0) || !std::isfinite(length))
        return 0;
    target[0] = static_cast<float>(x / length);
    target[1] = static_cast<float>(y / length);
    target[2] = static_cast<float>(z / length);
    return 1;
}

// Rounds to a multiple of 0.02, halves away from zero.
static float roundToFiftieths(float value) {
    return std::round(value * 50.0f) / 50.0f;
}

// The range of a list of count records that starts at firstN (clamped into the list).
static IndexRange rangeFrom(int firstN, size_t count) {
    IndexRange range;
    range.endN = static_cast<int>(count);
    range.firstN = std::min(std::max(firstN, 0), range.endN);
    return range;
}

// True when the three corners of the triangle name vertices of a list of count.
static bool cornersInList(const Triangle* pTriangle, int count) {
    for (int cornerN = 0; cornerN < 3; cornerN++)
        if (pTriangle->idx[cornerN] < 0 || pTriangle->idx[cornerN] >= count)
            return false;
    return true;
}

// Exactly equal normals. Bitwise "and": whether they are equal is hard to guess, so no branches.
static int sameNormal(const float* a, const float* b) {
    return static_cast<int>(a[0] == b[0]) & static_cast<int>(a[1] == b[1]) & static_cast<int>(a[2] == b[2]);
}

// ---- calcNormals ----

// Sets the normal and area of the selected triangle from its corners. Returns false when its area is 0.
static bool setTriangleNormal(Triangle* pTriangle, const std::vector<Vertex*>& vertices) {
    const float* p0 = vertices[pTriangle->idx[0]]->aPos;
    const float* p1 = vertices[pTriangle->idx[1]]->aPos;
    const float* p2 = vertices[pTriangle->idx[2]]->aPos;
    float edge1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    float edge2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    float n[3];
    crossProduct3(n, edge1, edge2);
    double length = std::sqrt(static_cast<double>(n[0]) * n[0] + static_cast<double>(n[1]) * n[1] +
                              static_cast<double>(n[2]) * n[2]);
    pTriangle->area = static_cast<float>(length / 2);
    if (pTriangle->area == 0)
        return false;
    for (int axisN = 0; axisN < 3; axisN++)
        pTriangle->normal[axisN] = static_cast<float>(n[axisN] / length);
    return true;
}

// Moves the start of the group back past the removed triangles (ascending indices) that lie before it.
static void shiftGroupStart(Group* pGroup, const std::vector<int>& removedNs) {
    if (pGroup == nullptr)
        return;
    auto before = std::lower_bound(removedNs.begin(), removedNs.end(), pGroup->firstTriangleN);
    pGroup->firstTriangleN -= static_cast<int>(before - removedNs.begin());
}

// Deletes the removed triangles (ascending indices) and closes the gaps in one pass, keeping the order;
// every group of the builder that starts after a removed triangle is moved back with its triangles.
static void removeTriangles(ModelBuilder* pMB, const std::vector<int>& removedNs) {
    if (removedNs.empty())
        return;
    std::vector<Triangle*>& triangles = pMB->triangles;
    forgetTriangleMarksFrom(&pMB->marksIndex, removedNs.front());
    size_t writeN = removedNs.front();
    size_t removedK = 0;
    for (size_t readN = removedNs.front(); readN < triangles.size(); readN++) {
        if (removedK < removedNs.size() && static_cast<size_t>(removedNs[removedK]) == readN) {
            delete triangles[readN];
            removedK++;
            continue;
        }
        triangles[writeN++] = triangles[readN];
    }
    triangles.resize(writeN);
    shiftGroupStart(pMB->pCurGroup, removedNs);
    shiftGroupStart(pMB->pLastClosedGroup, removedNs);
    for (Group* pGroup : pMB->groupsStack)
        shiftGroupStart(pGroup, removedNs);
}

// Rounds a normal component (|value| <= 1) to two decimals, halves away from zero, as std::round would,
// sign of a zero included, without a call into the maths library for each.
static float roundNormalToHundredths(float value) {
    float scaled = value * 100.0f;
    float truncated = static_cast<float>(static_cast<int>(scaled));
    float away = std::fabs(scaled - truncated) >= 0.5f ? 1.0f : 0.0f;  // a select, not a branch
    return std::copysign(std::fabs(truncated) + away, scaled) / 100.0f;
}

// True when the triangle takes part in the calculation: selected, and naming vertices of the list.
static bool takesPart(const Triangle* pTriangle, int verticesN) {
    return pTriangle->flag >= 0 && cornersInList(pTriangle, verticesN);
}

// Steps 1 and 2 of the calculation, begun: walking the selected triangles from the last to the first, each
// gets its normal and area and adds its normal to the sums of its corners (of the range), which take note of
// their selection the first time; triangles of zero area are removed. Adding in this walk's order gives
// every vertex the very sum a scan of all triangles from the last would.
static void sumTriangleNormals(ModelBuilder* pMB, IndexRange triangleRange, IndexRange vertexRange,
                               std::vector<VertexScratch>* pScratch) {
    std::vector<int> removedNs;
    int verticesN = static_cast<int>(pMB->vertices.size());
    for (int triangleN = triangleRange.endN - 1; triangleN >= triangleRange.firstN; triangleN--) {
        Triangle* pTriangle = pMB->triangles[triangleN];
        if (!takesPart(pTriangle, verticesN))
            continue;
        if (!setTriangleNormal(pTriangle, pMB->vertices)) {
            removedNs.push_back(triangleN);
            continue;
        }
        for (int vertexN : pTriangle->idx) {
            if (!vertexRange.has(vertexN))
                continue;
            VertexScratch& scratch = (*pScratch)[vertexN - vertexRange.firstN];
            if (scratch.state == VertexScratch::unnamed)
                scratch.state = pMB->vertices[vertexN]->flag >= 0 ? VertexScratch::selected : VertexScratch::notSelected;
            scratch.normal[0] += pTriangle->normal[0];
            scratch.normal[1] += pTriangle->normal[1];
            scratch.normal[2] += pTriangle->normal[2];
        }
    }
    std::reverse(removedNs.begin(), removedNs.end());
    removeTriangles(pMB, removedNs);
}

// Step 2, finished: a selected vertex's sum made unit length and rounded becomes its new normal; a sum
// without direction (the normals cancel) leaves the vertex its normal.
static void finishVertexNormals(std::vector<VertexScratch>* pScratch) {
    for (VertexScratch& scratch : *pScratch) {
        float unit[3];
        if (scratch.state != VertexScratch::selected || normalizeInto(unit, scratch.normal) == 0)
            continue;
        for (int axisN = 0; axisN < 3; axisN++)
            scratch.normal[axisN] = roundNormalToHundredths(unit[axisN]);
        scratch.newNormal = true;
    }
}

// Steps 3 and 4, begun: equalNormalsN of every selected triangle by its corners' normals (new or kept), and
// for every selected vertex the largest equalNormalsN and area of its selected triangles.
static void countEqualNormals(ModelBuilder* pMB, IndexRange triangleRange, IndexRange vertexRange,
                              std::vector<VertexScratch>* pScratch) {
    int verticesN = static_cast<int>(pMB->vertices.size());
    auto normalOf = [&](int vertexN) {
        if (vertexRange.has(vertexN) && (*pScratch)[vertexN - vertexRange.firstN].newNormal)
            return static_cast<const float*>((*pScratch)[vertexN - vertexRange.firstN].normal);
        return static_cast<const float*>(pMB->vertices[vertexN]->aNormal);
    };
    for (int triangleN = triangleRange.firstN; triangleN < triangleRange.endN; triangleN++) {
        Triangle* pTriangle = pMB->triangles[triangleN];
        if (!takesPart(pTriangle, verticesN))
            continue;
        const float* n0 = normalOf(pTriangle->idx[0]);
        const float* n1 = normalOf(pTriangle->idx[1]);
        const float* n2 = normalOf(pTriangle->idx[2]);
        int equalN = sameNormal(n0, n1) + sameNormal(n0, n2) + sameNormal(n2, n1);
        pTriangle->equalNormalsN = equalN;
        for (int vertexN : pTriangle->idx) {
            if (!vertexRange.has(vertexN))
                continue;
            VertexScratch& scratch = (*pScratch)[vertexN - vertexRange.firstN];
            if (scratch.state != VertexScratch::selected)
                continue;
            scratch.equalNormalsN = std::max<int>(scratch.equalNormalsN, equalN);
            if (pTriangle->area > scratch.maxTriangleArea)
                scratch.maxTriangleArea = pTriangle->area;
        }
    }
}

// Steps 2 to 4, written: every selected vertex of the range gets its new normal (if any), equalNormalsN and
// maxTriangleArea; a selected vertex that no triangle names gets 0 and 0 and keeps its normal.
static void writeVertexResults(ModelBuilder* pMB, IndexRange vertexRange, const std::vector<VertexScratch>& scratches) {
    for (int vertexK = 0; vertexK < vertexRange.size(); vertexK++) {
        const VertexScratch& scratch = scratches[vertexK];
        if (scratch.state == VertexScratch::notSelected)
            continue;
        Vertex* pVertex = pMB->vertices[vertexRange.firstN + vertexK];
        if (scratch.state == VertexScratch::unnamed && pVertex->flag < 0)
            continue;
        if (scratch.newNormal)
            std::memcpy(pVertex->aNormal, scratch.normal, sizeof(scratch.normal));
        pVertex->equalNormalsN = scratch.equalNormalsN;
        pVertex->maxTriangleArea = scratch.maxTriangleArea;
    }
}

int ModelBuilder::calcNormals(int firstVertexN, int firstTriangleN) {
    IndexRange vertexRange = rangeFrom(firstVertexN, vertices.size());
    std::vector<VertexScratch> scratch(vertexRange.size());
    sumTriangleNormals(this, rangeFrom(firstTriangleN, triangles.size()), vertexRange, &scratch);
    finishVertexNormals(&scratch);
    countEqualNormals(this, rangeFrom(firstTriangleN, triangles.size()), vertexRange, &scratch);
    writeVertexResults(this, vertexRange, scratch);
    return 1;
}

// ---- mergeNormals ----

// Vertices grouped by exactly equal position: an open-addressing table from a position to the last vertex
// entered with it, so that the vertices of each position are chained in list order. A slot holds a few
// bits of the position's hash and the vertex; positions themselves are compared in the vertex records.
class PositionChains {
public:
    // Room for n positions in slots at most two-thirds full.
    PositionChains(const std::vector<Vertex*>& vertices, int n) : vertices(vertices) {
        size_t size = 16;
        while (size < static_cast<size_t>(n) + static_cast<size_t>(n) / 2)
            size *= 2;
        slots.assign(size, Slot());
        mask = size - 1;
    }
    // Chains the vertex (its position not NaN) behind the last one entered at the same position; returns
    // that one, or -1 for the first.
    int enter(int vertexN) {
        const float* pos = vertices[vertexN]->aPos;
        uint64_t hash = 0;
        for (int axisN = 0; axisN < 3; axisN++) {
            float value = pos[axisN] == 0 ? 0.0f : pos[axisN];  // -0 and 0 are one position
            uint32_t bits;
            std::memcpy(&bits, &value, sizeof(bits));
            hash = (hash ^ bits) * 0x9E3779B97F4A7C15ULL;
        }
        hash ^= hash >> 29;
        uint32_t tag = static_cast<uint32_t>(hash >> 32);
        for (size_t slotN = hash & mask;; slotN = (slotN + 1) & mask) {
            Slot& slot = slots[slotN];
            if (slot.lastN1 == 0) {
                slot.tag = tag;
                slot.lastN1 = vertexN + 1;
                return -1;
            }
            if (slot.tag != tag)
                continue;
            const float* other = vertices[slot.lastN1 - 1]->aPos;
            if (pos[0] == other[0] && pos[1] == other[1] && pos[2] == other[2]) {
                int previousN = slot.lastN1 - 1;
                slot.lastN1 = vertexN + 1;
                return previousN;
            }
        }
    }

private:
    struct Slot {
        uint32_t tag = 0;
        int lastN1 = 0;  // the last vertex entered + 1; 0 = empty
    };
    const std::vector<Vertex*>& vertices;
    std::vector<Slot> slots;
    size_t mask = 0;
};

// The cosine of the angle between two normals in double precision; NaN when either is zero.
static double cosineBetween(const float* a, const float* b) {
    double dot = static_cast<double>(a[0]) * b[0] + static_cast<double>(a[1]) * b[1] + static_cast<double>(a[2]) * b[2];
    double lengthA = std::sqrt(static_cast<double>(a[0]) * a[0] + static_cast<double>(a[1]) * a[1] +
                               static_cast<double>(a[2]) * a[2]);
    double lengthB = std::sqrt(static_cast<double>(b[0]) * b[0] + static_cast<double>(b[1]) * b[1] +
                               static_cast<double>(b[2]) * b[2]);
    return dot / (lengthA * lengthB);
}

// Takes j's normal into i's by the preference rules: the side with more equal normal pairs wins, then the
// one whose largest triangle is much larger (j needs four times i's); with neither winning both are added.
static void mergeInto(Vertex* pI, const Vertex* pJ) {
    int preferred = 0;  // 1 j, -1 i, 0 neither
    if (pJ->equalNormalsN > pI->equalNormalsN)
        preferred = 1;
    else if (pJ->equalNormalsN < pI->equalNormalsN)
        preferred = -1;
    else if (static_cast<double>(pJ->maxTriangleArea) / 4 > static_cast<double>(pI->maxTriangleArea))
        preferred = 1;
    else if (static_cast<double>(pJ->maxTriangleArea) < static_cast<double>(pI->maxTriangleArea))
        preferred = -1;
    if (preferred < 0)
        return;
    pI->equalNormalsN = pJ->equalNormalsN;
    pI->maxTriangleArea = std::max(pI->maxTriangleArea, pJ->maxTriangleArea);
    for (int axisN = 0; axisN < 3; axisN++)
        pI->aNormal[axisN] = preferred > 0 ? pJ->aNormal[axisN] : pI->aNormal[axisN] + pJ->aNormal[axisN];
}

// Welds into vertex i the later vertices of its chain that are still free (flag 0) and close enough in
// direction, in list order; then makes i's normal unit length and gives it to those welded (flag 2).
static void mergeChain(std::vector<Vertex*>& vertices, int iN, const std::vector<int>& nextEqualN, int firstN) {
    Vertex* pI = vertices[iN];
    bool merged = false;
    for (int jN = nextEqualN[iN - firstN]; jN >= 0; jN = nextEqualN[jN - firstN]) {
        Vertex* pJ = vertices[jN];
        // A zero normal gives NaN here, which is not at or above the limit: it is never welded.
        if (pJ->flag != 0 || !(cosineBetween(pI->aNormal, pJ->aNormal) >= mergeCosineLimit))
            continue;
        pJ->flag = 1;
        merged = true;
        mergeInto(pI, pJ);
    }
    normalizeInto(pI->aNormal, pI->aNormal);
    if (!merged)
        return;
    for (int jN = nextEqualN[iN - firstN]; jN >= 0; jN = nextEqualN[jN - firstN]) {
        Vertex* pJ = vertices[jN];
        if (pJ->flag != 1)
            continue;
        pJ->flag = 2;
        std::memcpy(pJ->aNormal, pI->aNormal, 3 * sizeof(float));
    }
}

int ModelBuilder::mergeNormals(int firstVertexN) {
    IndexRange range = rangeFrom(firstVertexN, vertices.size());
    std::vector<int> nextEqualN(range.size(), -1);
    PositionChains chains(vertices, range.size());
    for (int vertexN = range.firstN; vertexN < range.endN; vertexN++) {
        Vertex* pVertex = vertices[vertexN];
        if (pVertex->flag < 0)
            continue;
        pVertex->flag = 0;
        for (int axisN = 0; axisN < 3; axisN++)
            pVertex->aPos[axisN] = roundToFiftieths(pVertex->aPos[axisN]);
        const float* pos = pVertex->aPos;
        if (std::isnan(pos[0]) || std::isnan(pos[1]) || std::isnan(pos[2]))
            continue;  // equal to nothing, not even itself
        int previousN = chains.enter(vertexN);
        if (previousN >= 0)
            nextEqualN[previousN - range.firstN] = vertexN;
    }
    // Every vertex but the last of the list is a vertex i, in list order; the last has no later vertex to
    // weld, and its normal is left as it is.
    for (int vertexN = range.firstN; vertexN < range.endN - 1; vertexN++)
        if (vertices[vertexN]->flag == 0)
            mergeChain(vertices, vertexN, nextEqualN, range.firstN);
    return 1;
}
