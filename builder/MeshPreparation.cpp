// MeshPreparation: merging identical vertices (hashed, so a job of thousands of vertices stays fast),
// line directions, the tangent space, and the packed vertex layout. No GL calls: the draw-job assembly
// (DrawJobAssembly.cpp) uploads what these steps leave behind.
#include "builder/MeshPreparation.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "app/Math3D.h"
#include "render/Shader.h"

static const int marksSize = 128;

// ---- merging identical vertices ----

// Rounds to two decimals, halves away from zero.
static float roundToHundredths(float value) {
    return std::round(value * 100.0f) / 100.0f;
}

// Clears what takes no part in the comparison and rounds positions and normals.
static void normalizeForComparison(Vertex* pVertex) {
    memset(pVertex->marks, 0, sizeof(pVertex->marks));
    pVertex->altN = -1;
    pVertex->flag = 0;
    pVertex->aTangent[0] = 0;
    for (int i = 0; i < 3; i++) {
        pVertex->aPos[i] = roundToHundredths(pVertex->aPos[i]);
        pVertex->aNormal[i] = roundToHundredths(pVertex->aNormal[i]);
    }
}

static bool sameFloats(const float* a, const float* b, int count) {
    for (int i = 0; i < count; i++)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

// True when every field of the two records is equal: marks up to their terminator, numbers exactly.
static bool sameVertexRecord(const Vertex& a, const Vertex& b) {
    return strncmp(a.marks, b.marks, marksSize) == 0 && a.subjN == b.subjN && a.materialN == b.materialN &&
           a.flag == b.flag && a.lineMark == b.lineMark && a.altN == b.altN && sameFloats(a.aPos, b.aPos, 4) &&
           sameFloats(a.aNormal, b.aNormal, 4) && sameFloats(a.aTuv, b.aTuv, 2) && sameFloats(a.aTuv2, b.aTuv2, 2) &&
           sameFloats(a.aTangent, b.aTangent, 3) && sameFloats(a.aBinormal, b.aBinormal, 3) &&
           a.equalNormalsN == b.equalNormalsN && a.maxTriangleArea == b.maxTriangleArea && a.curveR == b.curveR;
}

// Mixes one 32-bit word into the hash (FNV-1a over its bytes).
static void mixWord(uint64_t* pHash, uint32_t word) {
    for (int i = 0; i < 4; i++) {
        *pHash ^= (word >> (8 * i)) & 0xFF;
        *pHash *= 1099511628211ULL;
    }
}

// Mixes floats so that values equal as numbers hash alike (-0 as 0).
static void mixFloats(uint64_t* pHash, const float* values, int count) {
    for (int i = 0; i < count; i++) {
        float value = (values[i] == 0.0f) ? 0.0f : values[i];
        uint32_t bits = 0;
        memcpy(&bits, &value, sizeof(bits));
        mixWord(pHash, bits);
    }
}

// A hash over the same fields sameVertexRecord compares: equal records hash alike.
struct VertexRecordHash {
    size_t operator()(const Vertex* pVertex) const {
        uint64_t hash = 14695981039346656037ULL;
        for (int i = 0; i < marksSize && pVertex->marks[i] != 0; i++)
            mixWord(&hash, static_cast<unsigned char>(pVertex->marks[i]));
        const int ints[6] = {pVertex->subjN, pVertex->materialN, pVertex->flag, pVertex->lineMark, pVertex->altN,
                             pVertex->equalNormalsN};
        for (int value : ints)
            mixWord(&hash, static_cast<uint32_t>(value));
        mixFloats(&hash, pVertex->aPos, 4);
        mixFloats(&hash, pVertex->aNormal, 4);
        mixFloats(&hash, pVertex->aTuv, 2);
        mixFloats(&hash, pVertex->aTuv2, 2);
        mixFloats(&hash, pVertex->aTangent, 3);
        mixFloats(&hash, pVertex->aBinormal, 3);
        mixFloats(&hash, &pVertex->maxTriangleArea, 1);
        mixFloats(&hash, &pVertex->curveR, 1);
        return static_cast<size_t>(hash);
    }
};

struct VertexRecordEqual {
    bool operator()(const Vertex* a, const Vertex* b) const { return sameVertexRecord(*a, *b); }
};

// Finds for every vertex the first vertex in list order equal to it (itself when none is earlier).
// A record with a NaN equals nothing, not even itself, and stays its own. Returns the number of duplicates.
static int findFirstEquals(const std::vector<Vertex*>& vertices, std::vector<int>* pFirstEqualN) {
    std::unordered_map<const Vertex*, int, VertexRecordHash, VertexRecordEqual> firstOfRecord;
    firstOfRecord.reserve(vertices.size());
    int duplicatesN = 0;
    pFirstEqualN->resize(vertices.size());
    for (size_t vN = 0; vN < vertices.size(); vN++) {
        const Vertex* pVertex = vertices[vN];
        (*pFirstEqualN)[vN] = static_cast<int>(vN);
        if (!sameVertexRecord(*pVertex, *pVertex))
            continue;
        auto inserted = firstOfRecord.emplace(pVertex, static_cast<int>(vN));
        if (!inserted.second) {
            (*pFirstEqualN)[vN] = inserted.first->second;
            duplicatesN++;
        }
    }
    return duplicatesN;
}

// Keeps the vertices some triangle names, in their order, deletes the rest, and renumbers the triangles.
static void dropUnnamedVertices(std::vector<Vertex*>* pVertices, std::vector<Triangle*>* pTriangles) {
    for (Vertex* pVertex : *pVertices)
        pVertex->flag = -1;
    for (Triangle* pTriangle : *pTriangles)
        for (int i = 0; i < 3; i++)
            (*pVertices)[pTriangle->idx[i]]->flag = 0;
    std::vector<Vertex*> kept;
    for (Vertex* pVertex : *pVertices) {
        if (pVertex->flag == 0) {
            pVertex->altN = static_cast<int>(kept.size());
            kept.push_back(pVertex);
        }
    }
    for (Triangle* pTriangle : *pTriangles)
        for (int i = 0; i < 3; i++)
            pTriangle->idx[i] = (*pVertices)[pTriangle->idx[i]]->altN;
    for (Vertex* pVertex : *pVertices)
        if (pVertex->flag != 0)
            delete pVertex;
    pVertices->swap(kept);
}

int mergeIdenticalVertices(std::vector<Vertex*>* pVertices, std::vector<Triangle*>* pTriangles) {
    if (pTriangles->empty())
        return 0;
    for (Vertex* pVertex : *pVertices)
        normalizeForComparison(pVertex);
    if (pVertices->size() < 2)
        return 0;
    std::vector<int> firstEqualN;
    if (findFirstEquals(*pVertices, &firstEqualN) == 0)
        return 0;
    for (Triangle* pTriangle : *pTriangles)
        for (int i = 0; i < 3; i++)
            pTriangle->idx[i] = firstEqualN[pTriangle->idx[i]];
    dropUnnamedVertices(pVertices, pTriangles);
    return 1;
}

// ---- line directions ----

// out = unit vector from a to b; returns the distance (0 leaves out at zero).
static float directionBetween(float* out, const float* a, const float* b) {
    for (int i = 0; i < 3; i++)
        out[i] = b[i] - a[i];
    float length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    normalizeVector3(out);
    return length;
}

// Writes the direction into the normal unless it has no length.
static void setNormalToDirection(Vertex* pVertex, float* direction) {
    if (normalizeVector3(direction) == 0)
        return;
    for (int i = 0; i < 3; i++)
        pVertex->aNormal[i] = direction[i];
}

int setLineStripDirections(std::vector<Vertex*>* pVertices) {
    const std::vector<Vertex*>& vertices = *pVertices;
    int verticesN = static_cast<int>(vertices.size());
    for (int j = 0; j < verticesN; j++) {
        float in[3] = {0, 0, 0};
        float out[3] = {0, 0, 0};
        float lengthIn = (j > 0) ? directionBetween(in, vertices[j - 1]->aPos, vertices[j]->aPos) : 0;
        float lengthOut = (j < verticesN - 1) ? directionBetween(out, vertices[j]->aPos, vertices[j + 1]->aPos) : 0;
        if (lengthIn + lengthOut <= 0)
            continue;
        float f = lengthIn / (lengthIn + lengthOut);
        float g = lengthOut / (lengthIn + lengthOut);
        // A segment over three times the other sets the direction alone.
        if (f > 3 * g)
            g = 0;
        else if (g > 3 * f)
            f = 0;
        float direction[3] = {g * out[0] + f * in[0], g * out[1] + f * in[1], g * out[2] + f * in[2]};
        setNormalToDirection(vertices[j], direction);
    }
    return 1;
}

int setLinePairDirections(std::vector<Vertex*>* pVertices) {
    const std::vector<Vertex*>& vertices = *pVertices;
    for (size_t vN = 0; vN + 1 < vertices.size(); vN += 2) {
        float direction[3];
        directionBetween(direction, vertices[vN]->aPos, vertices[vN + 1]->aPos);
        setNormalToDirection(vertices[vN], direction);
        setNormalToDirection(vertices[vN + 1], direction);
    }
    return 1;
}

// ---- tangent space ----

// Tangent and binormal turned from the X and Y axes towards the normal: about Y by its yaw, then
// about X by minus its pitch; the fallback when the normal-map coordinates span no area.
static void tangentsFromNormal(float* tangent, float* binormal, const float* normal) {
    float yaw = std::atan2(normal[0], normal[2]);
    float pitch = std::atan2(normal[1], std::sqrt(normal[0] * normal[0] + normal[2] * normal[2]));
    float rotation[16];
    setIdentityMatrix(rotation);
    if (yaw != 0)
        multiplyByRotation(rotation, 1, yaw);
    if (pitch != 0)
        multiplyByRotation(rotation, 0, -pitch);
    const float xAxis[3] = {1, 0, 0};
    const float yAxis[3] = {0, 1, 0};
    float turned[4];
    multiplyMatrixByVector(turned, rotation, xAxis, 0);
    memcpy(tangent, turned, 3 * sizeof(float));
    multiplyMatrixByVector(turned, rotation, yAxis, 0);
    memcpy(binormal, turned, 3 * sizeof(float));
}

// Tangent and binormal of a triangle from its corners' positions and normal-map coordinates, each
// normalised; from the normal of the vertex in hand when the coordinates span no area.
static void triangleTangents(float* tangent, float* binormal, const std::vector<Vertex*>& vertices,
                             const Triangle* pTriangle, const Vertex* pVertex) {
    const Vertex* corner[3] = {vertices[pTriangle->idx[0]], vertices[pTriangle->idx[1]], vertices[pTriangle->idx[2]]};
    float edge1[3];
    float edge2[3];
    for (int i = 0; i < 3; i++) {
        edge1[i] = corner[1]->aPos[i] - corner[0]->aPos[i];
        edge2[i] = corner[2]->aPos[i] - corner[0]->aPos[i];
    }
    float ds1 = corner[1]->aTuv2[0] - corner[0]->aTuv2[0];
    float dt1 = corner[1]->aTuv2[1] - corner[0]->aTuv2[1];
    float ds2 = corner[2]->aTuv2[0] - corner[0]->aTuv2[0];
    float dt2 = corner[2]->aTuv2[1] - corner[0]->aTuv2[1];
    float det = ds1 * dt2 - ds2 * dt1;
    if (det == 0) {
        tangentsFromNormal(tangent, binormal, pVertex->aNormal);
        return;
    }
    for (int i = 0; i < 3; i++) {
        tangent[i] = (dt2 * edge1[i] - dt1 * edge2[i]) / det;
        binormal[i] = -(ds1 * edge2[i] - ds2 * edge1[i]) / det;
    }
    normalizeVector3(tangent);
    normalizeVector3(binormal);
}

// For each vertex, the number of the first triangle naming it; the last triangle for vertices none names.
static std::vector<int> firstTriangleOfEachVertex(size_t verticesN, const std::vector<Triangle*>& triangles) {
    std::vector<int> firstTriangleN(verticesN, -1);
    for (size_t tN = 0; tN < triangles.size(); tN++)
        for (int i = 0; i < 3; i++)
            if (firstTriangleN[triangles[tN]->idx[i]] < 0)
                firstTriangleN[triangles[tN]->idx[i]] = static_cast<int>(tN);
    for (int& triangleN : firstTriangleN)
        if (triangleN < 0)
            triangleN = static_cast<int>(triangles.size()) - 1;
    return firstTriangleN;
}

// Turns tangent and binormal square to the normal, each keeping the side it was on; not renormalised.
static void squareToNormal(Vertex* pVertex) {
    float turned[3];
    crossProduct3(turned, pVertex->aNormal, pVertex->aBinormal);
    float sign = (dotProduct3(turned, pVertex->aTangent) < 0) ? -1.0f : 1.0f;
    for (int i = 0; i < 3; i++)
        pVertex->aTangent[i] = sign * turned[i];
    crossProduct3(turned, pVertex->aNormal, pVertex->aTangent);
    sign = (dotProduct3(turned, pVertex->aBinormal) < 0) ? -1.0f : 1.0f;
    for (int i = 0; i < 3; i++)
        pVertex->aBinormal[i] = sign * turned[i];
}

int buildTangentSpace(std::vector<Vertex*>* pVertices, const std::vector<Triangle*>& triangles) {
    if (triangles.empty())
        return 0;
    std::vector<Vertex*>& vertices = *pVertices;
    for (Vertex* pVertex : vertices)
        pVertex->flag = 0;
    std::vector<int> firstTriangleN = firstTriangleOfEachVertex(vertices.size(), triangles);
    for (size_t vN = 0; vN < vertices.size(); vN++) {
        if (vertices[vN]->flag != 0)
            continue;
        const Triangle* pTriangle = triangles[firstTriangleN[vN]];
        float tangent[3];
        float binormal[3];
        triangleTangents(tangent, binormal, vertices, pTriangle, vertices[vN]);
        for (int i = 0; i < 3; i++) {
            Vertex* pCorner = vertices[pTriangle->idx[i]];
            if (pCorner->flag >= 1)
                continue;
            memcpy(pCorner->aTangent, tangent, sizeof(tangent));
            memcpy(pCorner->aBinormal, binormal, sizeof(binormal));
            pCorner->flag = 1;
        }
    }
    for (Vertex* pVertex : vertices)
        squareToNormal(pVertex);
    return 1;
}

// ---- packed vertex layout ----

// Gives the attribute the next bytes of the vertex when the shader has a location for it.
static void placeAttribute(int* pOffset, int location, int bytesN, int* pStride) {
    if (location < 0)
        return;
    *pOffset = *pStride;
    *pStride += bytesN;
}

int chooseVertexLayout(VertexLayout* pLayout, const Shader* pShader) {
    *pLayout = VertexLayout();
    pLayout->stride = 12;
    placeAttribute(&pLayout->aNormal, pShader->l_aNormal, 12, &pLayout->stride);
    placeAttribute(&pLayout->aTuv, pShader->l_aTuv, 8, &pLayout->stride);
    placeAttribute(&pLayout->aTuv2, pShader->l_aTuv2, 8, &pLayout->stride);
    placeAttribute(&pLayout->aTangent, pShader->l_aTangent, 12, &pLayout->stride);
    placeAttribute(&pLayout->aBinormal, pShader->l_aBinormal, 12, &pLayout->stride);
    placeAttribute(&pLayout->aJoints, pShader->l_aJoints, 4, &pLayout->stride);
    placeAttribute(&pLayout->aWeights, pShader->l_aJoints, 16, &pLayout->stride);
    return 1;
}

// Copies count floats to the attribute's place in the packed vertex, when the layout packs it.
static void packAttribute(float* pPackedVertex, int offset, const float* values, int count) {
    if (offset < 0)
        return;
    memcpy(pPackedVertex + offset / 4, values, count * sizeof(float));
}

int packVertices(std::vector<float>* pPacked, const std::vector<Vertex*>& vertices, const VertexLayout& layout) {
    int floatsPerVertex = layout.stride / 4;
    pPacked->assign(vertices.size() * floatsPerVertex, 0.0f);
    for (size_t vN = 0; vN < vertices.size(); vN++) {
        const Vertex* pVertex = vertices[vN];
        float* pPackedVertex = pPacked->data() + vN * floatsPerVertex;
        packAttribute(pPackedVertex, layout.aPos, pVertex->aPos, 3);
        packAttribute(pPackedVertex, layout.aNormal, pVertex->aNormal, 3);
        packAttribute(pPackedVertex, layout.aTuv, pVertex->aTuv, 2);
        packAttribute(pPackedVertex, layout.aTuv2, pVertex->aTuv2, 2);
        packAttribute(pPackedVertex, layout.aTangent, pVertex->aTangent, 3);
        packAttribute(pPackedVertex, layout.aBinormal, pVertex->aBinormal, 3);
    }
    return 1;
}
