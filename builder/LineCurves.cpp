// LineCurves: what closing a line does to its marked corners: rounded corners between two cut points,
// smooth pass-through points and curves, and the points laid along the arc between two points.
// A line is the run of vertices from its first index to the end of the list; aNormal holds its direction.
#include "builder/ModelBuilder.h"

#include <cmath>
#include <vector>

#include "app/Diagnostics.h"
#include "app/Math3D.h"

// Farther apart than this, no points are laid between two points: an arc gets one point per unit of
// length, and a segment typed a million long would add a million points.
static const float longestSegment = 10000;

// out = unit vector from a to b (zero when they coincide). Returns the distance between them.
static float directionBetween(float* out, const float* a, const float* b) {
    for (int axisN = 0; axisN < 3; axisN++)
        out[axisN] = b[axisN] - a[axisN];
    float length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    normalizeVector3(out);
    return length;
}

// Returns the distance between two points.
static float distanceBetween(const float* a, const float* b) {
    float offset[3];
    return directionBetween(offset, a, b);
}

// Returns a copy of the vertex at the position given, neither a line end nor a corner.
static Vertex* newPointCopy(const Vertex* pSource, const float* pos) {
    Vertex* pCopy = new Vertex(*pSource);
    for (int axisN = 0; axisN < 3; axisN++)
        pCopy->aPos[axisN] = pos[axisN];
    pCopy->lineMark = 0;
    pCopy->curveR = 0;
    return pCopy;
}

// Inserts at position n a copy of the neighbour moved onto the segment from the corner, r away from it.
static void insertCutPoint(std::vector<Vertex*>* pVertices, int n, const Vertex* pCorner, const Vertex* pNeighbour,
                           float r, float length) {
    float pos[3];
    for (int axisN = 0; axisN < 3; axisN++)
        pos[axisN] = pCorner->aPos[axisN] + (pNeighbour->aPos[axisN] - pCorner->aPos[axisN]) * r / length;
    pVertices->insert(pVertices->begin() + n, newPointCopy(pNeighbour, pos));
}

// Deletes the vertex at position n and takes it out of the list.
static void removePoint(std::vector<Vertex*>* pVertices, int n) {
    delete (*pVertices)[n];
    pVertices->erase(pVertices->begin() + n);
}

// Rounded corner of radius curveR at qN: cut points on both segments (or the neighbours themselves
// when the radius reaches them), the corner taken out, and an arc laid between the cut points.
// NOTE: a corner whose cut points the model has no room for stays a plain corner (logged).
static void roundCorner(ModelBuilder* pMB, int qN, int firstN) {
    std::vector<Vertex*>* pVertices = &pMB->vertices;
    Vertex* pQ = (*pVertices)[qN];
    float r = pQ->curveR;
    bool hasNext = qN < static_cast<int>(pVertices->size()) - 1;
    bool hasPrevious = qN > firstN;
    float lengthOut = hasNext ? distanceBetween(pQ->aPos, (*pVertices)[qN + 1]->aPos) : 0;
    float lengthIn = hasPrevious ? distanceBetween(pQ->aPos, (*pVertices)[qN - 1]->aPos) : 0;
    bool cutOut = hasNext && r < lengthOut;
    bool cutIn = hasPrevious && r < lengthIn;
    if (!pMB->checkRoomFor("processCurves", (cutOut ? 1 : 0) + (cutIn ? 1 : 0)))
        return;
    int aN = hasNext ? qN + 1 : qN;
    if (cutOut)
        insertCutPoint(pVertices, aN, pQ, (*pVertices)[aN], r, lengthOut);
    int bN = hasPrevious ? qN - 1 : qN;
    if (cutIn) {
        insertCutPoint(pVertices, qN, pQ, (*pVertices)[bN], r, lengthIn);
        bN = qN++;
        aN++;
    }
    if (aN != qN && bN != qN) {
        removePoint(pVertices, qN);
        aN--;
    }
    pMB->setSegmentDirection((*pVertices)[bN]->aNormal, pVertices, bN - 1, bN, firstN);
    pMB->setSegmentDirection((*pVertices)[aN]->aNormal, pVertices, aN, aN + 1, firstN);
    pMB->fillCurve(aN, pVertices, firstN);
}

// Pass-through point at qN: it stays, its direction leans towards the shorter neighbouring segment, the
// neighbours take the directions of their far segments, and arcs are laid on both sides.
static void passThrough(ModelBuilder* pMB, int qN, int firstN) {
    std::vector<Vertex*>* pVertices = &pMB->vertices;
    Vertex* pQ = (*pVertices)[qN];
    float dIn[3] = {0, 0, 0};
    float dOut[3] = {0, 0, 0};
    float lengthIn = 0;
    float lengthOut = 0;
    bool hasNext = qN < static_cast<int>(pVertices->size()) - 1;
    bool hasPrevious = qN > firstN;
    if (hasNext) {
        Vertex* pNext = (*pVertices)[qN + 1];
        lengthOut = directionBetween(dOut, pQ->aPos, pNext->aPos);
        pMB->setSegmentDirection(pNext->aNormal, pVertices, qN + 1, qN + 2, firstN);
    }
    if (hasPrevious) {
        Vertex* pPrevious = (*pVertices)[qN - 1];
        lengthIn = directionBetween(dIn, pPrevious->aPos, pQ->aPos);
        pMB->setSegmentDirection(pPrevious->aNormal, pVertices, qN - 2, qN - 1, firstN);
    }
    float lengths = lengthIn + lengthOut;
    float h = lengths > 0 ? lengthOut / lengths : 0;
    for (int axisN = 0; axisN < 3; axisN++)
        pQ->aNormal[axisN] = h * dIn[axisN] + (1 - h) * dOut[axisN];
    normalizeVector3(pQ->aNormal);
    if (hasNext)
        pMB->fillCurve(qN + 1, pVertices, firstN);
    if (hasPrevious)
        pMB->fillCurve(qN, pVertices, firstN);
}

// Curve point at qN: taken out, and an arc laid between its neighbours along their outer segments.
// NOTE: on the line's first or last point there is no arc to make; such a point stays as a plain corner.
static void curveCorner(ModelBuilder* pMB, int qN, int firstN) {
    std::vector<Vertex*>* pVertices = &pMB->vertices;
    if (qN <= firstN || qN >= static_cast<int>(pVertices->size()) - 1)
        return;
    removePoint(pVertices, qN);
    pMB->setSegmentDirection((*pVertices)[qN - 1]->aNormal, pVertices, qN - 2, qN - 1, firstN);
    pMB->setSegmentDirection((*pVertices)[qN]->aNormal, pVertices, qN, qN + 1, firstN);
    pMB->fillCurve(qN, pVertices, firstN);
}

int ModelBuilder::processCurves(int firstN) {
    int verticesN = static_cast<int>(vertices.size());
    if (firstN < 0 || firstN >= verticesN) {
        logMessage("ERROR in ModelBuilder::processCurves: first index %d out of range, %d vertices\n", firstN,
                   verticesN);
        return -1;
    }
    // the corners insert and remove points from the line's first on
    forgetVertexMarksFrom(&marksIndex, firstN);
    // Walking down, the points each corner inserts lie at or after it and are never visited. A corner reads
    // and changes the two points after it at most, so the points past those are done: they wait in a list
    // of their own (still taking their room), and what a corner inserts moves a few points, not the rest of
    // a long line.
    std::vector<Vertex*> doneLastFirst;
    for (int pointN = verticesN - 1; pointN >= firstN; pointN--) {
        while (static_cast<int>(vertices.size()) > pointN + 3) {
            doneLastFirst.push_back(vertices.back());
            vertices.pop_back();
            verticesElsewhereN++;
        }
        float r = vertices[pointN]->curveR;
        if (r > 0)
            roundCorner(this, pointN, firstN);
        else if (r == -1)
            passThrough(this, pointN, firstN);
        else if (r == -2)
            curveCorner(this, pointN, firstN);
    }
    vertices.insert(vertices.end(), doneLastFirst.rbegin(), doneLastFirst.rend());
    verticesElsewhereN -= static_cast<int64_t>(doneLastFirst.size());
    return 1;
}

int ModelBuilder::fillCurve(int s, std::vector<Vertex*>* pVertices, int firstN) {
    if (pVertices == nullptr || s <= firstN || s < 1 || s >= static_cast<int>(pVertices->size()))
        return 0;
    const Vertex* pQ = (*pVertices)[s - 1];
    const Vertex* pP = (*pVertices)[s];
    float c = distanceBetween(pQ->aPos, pP->aPos);
    if (!(c > 1))
        return 0;
    if (c > longestSegment) {
        logMessage("ERROR in ModelBuilder::fillCurve: segment of length %f, no points laid\n", c);
        return 0;
    }
    int d = static_cast<int>(std::ceil(c));
    if (verticesElsewhereN + static_cast<int64_t>(pVertices->size()) + d - 1 > maxVerticesN) {
        logMessage("ERROR in ModelBuilder::fillCurve: no room for %d points (%d vertices at most in a model), "
                   "none laid\n",
                   d - 1, maxVerticesN);
        return 0;
    }
    std::vector<Vertex*> arc;
    for (int k = 1; k < d; k++) {
        float t = static_cast<float>(k) / d;
        float l = (1 - t) * (1 - t) / ((1 - t) * (1 - t) + t * t);
        float pos[3];
        for (int axisN = 0; axisN < 3; axisN++) {
            float fromP = pP->aPos[axisN] - c * pP->aNormal[axisN] * 0.5f * (1 - t);
            float fromQ = pQ->aPos[axisN] + c * pQ->aNormal[axisN] * 0.5f * t;
            pos[axisN] = fromP * (1 - l) + fromQ * l;
        }
        arc.push_back(newPointCopy(pQ, pos));
    }
    if (pVertices == &vertices)
        forgetVertexMarksFrom(&marksIndex, s);
    pVertices->insert(pVertices->begin() + s, arc.begin(), arc.end());
    return d - 1;
}

int ModelBuilder::setSegmentDirection(float* pDirection, std::vector<Vertex*>* pVertices, int j, int k,
                                      int firstN) {
    for (int axisN = 0; axisN < 3; axisN++)
        pDirection[axisN] = 0;
    if (pVertices == nullptr || k <= firstN || j < 0 || j >= k || k >= static_cast<int>(pVertices->size()))
        return 0;
    return directionBetween(pDirection, (*pVertices)[j]->aPos, (*pVertices)[k]->aPos) > 0 ? 1 : 0;
}
