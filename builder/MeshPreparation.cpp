// MeshPreparation: merging identical vertices (hashed, so a job of 64k vertices takes milliseconds),
// line directions, the tangent space, and the packed vertex layout. No GL calls: the draw-job assembly
// (DrawJobAssembly.cpp) uploads what these steps leave behind.
#include "builder/MeshPreparation.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "app/Math3D.h"
#include "render/Shader.h"

// ---- merging identical vertices ----

// std::round without the library call, which the merge would make six times a vertex, and without branches:
// the whole part of the magnitude, one up from a half on, with the value's sign (so -0.3 gives -0). The
// subtraction is exact; values from 2^23 on, infinities and NaN are whole already and come back as they are.
static float roundHalfAwayFromZero(float value) {
    float magnitude = std::fabs(value);
    bool small = magnitude < 8388608.0f;
    float clamped = small ? magnitude : 0.0f;
    float whole = static_cast<float>(static_cast<int32_t>(clamped));
    whole += (clamped - whole >= 0.5f) ? 1.0f : 0.0f;
    return std::copysign(small ? whole : magnitude, value);
}

// Rounds to two decimals, halves away from zero.
static float roundToHundredths(float value) {
    return roundHalfAwayFromZero(value * 100.0f) / 100.0f;
}

// Clears what takes no part in the comparison and rounds positions and normals.
static void normalizeForComparison(Vertex* pVertex) {
    // Most marks are empty already: clearing them anyway would fetch two more cache lines of every vertex.
    if (pVertex->marks[0] != 0)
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

// True when two normalised records are equal in every field, numbers exactly. Marks, flag, altN and the first
// tangent value are the same on every normalised record and need no comparing.
static bool sameNormalisedVertex(const Vertex& a, const Vertex& b) {
    return a.subjN == b.subjN && a.materialN == b.materialN && a.lineMark == b.lineMark &&
           sameFloats(a.aPos, b.aPos, 4) && sameFloats(a.aNormal, b.aNormal, 4) && sameFloats(a.aTuv, b.aTuv, 2) &&
           sameFloats(a.aTuv2, b.aTuv2, 2) && sameFloats(a.aTangent + 1, b.aTangent + 1, 2) &&
           sameFloats(a.aBinormal, b.aBinormal, 3) && a.equalNormalsN == b.equalNormalsN &&
           a.maxTriangleArea == b.maxTriangleArea && a.curveR == b.curveR;
}

// The bytes of a record from subjN to curveR: every field a normalised record is compared by, with flag and
// altN among them, which normalising makes alike.
static const size_t comparedFirstByte = offsetof(Vertex, subjN);
static const size_t comparedBytesN = offsetof(Vertex, curveR) + sizeof(float) - comparedFirstByte;

// As sameNormalisedVertex for two records of no NaN, the bytes first: records alike byte for byte are equal,
// and the fields need comparing one by one only when the bytes differ (a -0 where the other holds 0).
static bool sameNormalisedVertexWithoutNaN(const Vertex& a, const Vertex& b) {
    const char* pA = reinterpret_cast<const char*>(&a) + comparedFirstByte;
    const char* pB = reinterpret_cast<const char*>(&b) + comparedFirstByte;
    return memcmp(pA, pB, comparedBytesN) == 0 || sameNormalisedVertex(a, b);
}

// The bits of a float as the hash sees them: -0 as 0, so that values equal as numbers hash alike. Adds the
// NaN test to *pNaN (nonzero when the value is NaN).
static uint32_t floatWord(float value, uint32_t* pNaN) {
    uint32_t bits = 0;
    memcpy(&bits, &value, sizeof(bits));
    uint32_t magnitude = bits & 0x7FFFFFFFu;
    *pNaN |= static_cast<uint32_t>(magnitude > 0x7F800000u);
    return magnitude == 0 ? 0 : bits;
}

// Mixes two 32-bit words into one lane of the hash.
static uint64_t mixPair(uint64_t lane, uint32_t low, uint32_t high) {
    return (lane ^ (low | (static_cast<uint64_t>(high) << 32))) * 0x9E3779B97F4A7C15ULL;
}

// A hash of the fields sameNormalisedVertex compares: equal records hash alike. Four lanes, written out, so
// that their products need not wait for each other. Sets *pHasNaN when a field is NaN: such a record
// equals nothing, not even itself.
static uint32_t normalisedVertexHash(const Vertex* pVertex, bool* pHasNaN) {
    const Vertex& v = *pVertex;
    uint32_t nan = 0;
    uint64_t a = mixPair(1, floatWord(v.aPos[0], &nan), floatWord(v.aPos[1], &nan));
    uint64_t b = mixPair(2, floatWord(v.aPos[2], &nan), floatWord(v.aPos[3], &nan));
    uint64_t c = mixPair(3, floatWord(v.aNormal[0], &nan), floatWord(v.aNormal[1], &nan));
    uint64_t d = mixPair(4, floatWord(v.aNormal[2], &nan), floatWord(v.aNormal[3], &nan));
    a = mixPair(a, floatWord(v.aTuv[0], &nan), floatWord(v.aTuv[1], &nan));
    b = mixPair(b, floatWord(v.aTuv2[0], &nan), floatWord(v.aTuv2[1], &nan));
    c = mixPair(c, floatWord(v.aTangent[1], &nan), floatWord(v.aTangent[2], &nan));
    d = mixPair(d, floatWord(v.aBinormal[0], &nan), floatWord(v.aBinormal[1], &nan));
    a = mixPair(a, floatWord(v.aBinormal[2], &nan), floatWord(v.maxTriangleArea, &nan));
    b = mixPair(b, floatWord(v.curveR, &nan), static_cast<uint32_t>(v.subjN));
    c = mixPair(c, static_cast<uint32_t>(v.materialN), static_cast<uint32_t>(v.lineMark));
    d = mixPair(d, static_cast<uint32_t>(v.equalNormalsN), 0);
    *pHasNaN = nan != 0;
    uint64_t hash = a ^ ((b << 16) | (b >> 48)) ^ ((c << 32) | (c >> 32)) ^ ((d << 48) | (d >> 16));
    // The products carry the low input bits only upwards: fold the high ones down before the table's mask.
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDULL;
    hash ^= hash >> 33;
    return static_cast<uint32_t>(hash);
}

// One slot of the table of first equals: a vertex index (-1 empty) and its hash.
struct FirstEqualSlot {
    uint32_t hash;
    int vN;
};

// How many vertices the hashing runs ahead of the table: the table of a large job is larger than the core's
// own caches and its slots are met in no order, so each slot is asked for that many vertices before it is
// probed, while the records it may be compared with are still at hand.
static const size_t hashAheadN = 16;

// Normalises the vertex, hashes it (hashes[vN]) and asks for its first slot. A vertex with a NaN is its own
// first equal at once (firstEqualN[vN] = vN), the others wait for the table (-1).
static void normaliseAndHash(const std::vector<Vertex*>& vertices, size_t vN, std::vector<uint32_t>* pHashes,
                             std::vector<int>* pFirstEqualN, const std::vector<FirstEqualSlot>& slots) {
    normalizeForComparison(vertices[vN]);
    bool hasNaN = false;
    (*pHashes)[vN] = normalisedVertexHash(vertices[vN], &hasNaN);
    (*pFirstEqualN)[vN] = hasNaN ? static_cast<int>(vN) : -1;
    __builtin_prefetch(&slots[(*pHashes)[vN] & (slots.size() - 1)]);
}

// The first of each set of equal vertices, as the table of first equals finds them.
struct FirstEquals {
    std::vector<int> firstEqualN;  // of each vertex: the first vertex in list order equal to it (itself if none)
    std::vector<int> firstPlaceN;  // of each first: its place among the firsts (its index if every one is kept)
    int firstsN = 0;
};

// Finds the vertex's first equal in the table, or enters the vertex as the first of its set and gives it
// its place among the firsts.
static void findOrEnterFirstEqual(const std::vector<Vertex*>& vertices, size_t vN, uint32_t hash,
                                  std::vector<FirstEqualSlot>* pSlots, FirstEquals* pFirsts) {
    std::vector<FirstEqualSlot>& slots = *pSlots;
    size_t slotMask = slots.size() - 1;
    size_t slotN = hash & slotMask;
    if (pFirsts->firstEqualN[vN] < 0) {
        while (slots[slotN].vN >= 0 &&
               !(slots[slotN].hash == hash &&
                 sameNormalisedVertexWithoutNaN(*vertices[slots[slotN].vN], *vertices[vN])))
            slotN = (slotN + 1) & slotMask;
        if (slots[slotN].vN >= 0) {
            pFirsts->firstEqualN[vN] = slots[slotN].vN;
            return;
        }
        slots[slotN] = FirstEqualSlot{hash, static_cast<int>(vN)};
        pFirsts->firstEqualN[vN] = static_cast<int>(vN);
    }
    pFirsts->firstPlaceN[vN] = pFirsts->firstsN++;
}

// Normalises every vertex and finds for each the first vertex in list order equal to it (itself when none
// is earlier), with an open-addressing table of the first of each set of equals. A record with a NaN equals
// nothing and stays its own first; it is kept out of the table, where the copies of one NaN record would all
// probe one growing run of slots.
static void normaliseAndFindFirstEquals(const std::vector<Vertex*>& vertices, FirstEquals* pFirsts) {
    size_t verticesN = vertices.size();
    size_t slotsN = 16;
    while (slotsN < 2 * verticesN)
        slotsN *= 2;
    std::vector<FirstEqualSlot> slots(slotsN, FirstEqualSlot{0, -1});
    std::vector<uint32_t> hashes(verticesN);
    pFirsts->firstEqualN.assign(verticesN, -1);
    pFirsts->firstPlaceN.assign(verticesN, -1);
    for (size_t vN = 0; vN < verticesN + hashAheadN; vN++) {
        prefetchAhead(vertices, vN);
        if (vN < verticesN)
            normaliseAndHash(vertices, vN, &hashes, &pFirsts->firstEqualN, slots);
        if (vN >= hashAheadN && vN - hashAheadN < verticesN)
            findOrEnterFirstEqual(vertices, vN - hashAheadN, hashes[vN - hashAheadN], &slots, pFirsts);
    }
}

// Asks for the indices of the triangle some places ahead of a walk.
static void prefetchTriangleAhead(const std::vector<Triangle*>& triangles, size_t tN) {
    prefetchAhead(triangles, tN, offsetof(Triangle, idx), offsetof(Triangle, idx) + 1);
}

// Points every triangle index at the place of its vertex's first equal and marks that first as named
// (named[first] = 1). Returns the number of firsts named.
static int pointTrianglesAtFirstPlaces(const std::vector<Triangle*>& triangles, const FirstEquals& firsts,
                                       std::vector<char>* pNamed) {
    int namedN = 0;
    for (size_t tN = 0; tN < triangles.size(); tN++) {
        prefetchTriangleAhead(triangles, tN);
        for (int& idx : triangles[tN]->idx) {
            int firstN = firsts.firstEqualN[idx];
            namedN += ((*pNamed)[firstN] == 0);
            (*pNamed)[firstN] = 1;
            idx = firsts.firstPlaceN[firstN];
        }
    }
    return namedN;
}

// Keeps the firsts some triangle names, in their order, each with its new index as altN, and moves the
// other records to *pDropped (when there is one). When a first is not named, the kept ones after it move down: the triangle
// indices, which name places among the firsts, follow.
static void keepNamedFirsts(std::vector<Vertex*>* pVertices, std::vector<Triangle*>* pTriangles,
                            const FirstEquals& firsts, const std::vector<char>& named, bool everyFirstNamed,
                            std::vector<Vertex*>* pDropped) {
    std::vector<int> keptPlaceOf(everyFirstNamed ? 0 : firsts.firstsN, -1);
    size_t keptN = 0;
    for (size_t vN = 0; vN < pVertices->size(); vN++) {
        Vertex* pVertex = (*pVertices)[vN];
        if (firsts.firstEqualN[vN] != static_cast<int>(vN) || named[vN] == 0) {
            if (pDropped != nullptr)
                pDropped->push_back(pVertex);
            continue;
        }
        if (!everyFirstNamed)
            keptPlaceOf[firsts.firstPlaceN[vN]] = static_cast<int>(keptN);
        pVertex->altN = static_cast<int>(keptN);
        (*pVertices)[keptN++] = pVertex;
    }
    pVertices->resize(keptN);
    if (everyFirstNamed)
        return;
    for (Triangle* pTriangle : *pTriangles)
        for (int& idx : pTriangle->idx)
            idx = keptPlaceOf[idx];
}

int mergeIdenticalVertices(std::vector<Vertex*>* pVertices, std::vector<Triangle*>* pTriangles,
                           std::vector<Vertex*>* pDropped) {
    if (pTriangles->empty())
        return 0;
    if (pVertices->size() < 2) {
        for (Vertex* pVertex : *pVertices)
            normalizeForComparison(pVertex);
        return 0;
    }
    FirstEquals firsts;
    normaliseAndFindFirstEquals(*pVertices, &firsts);
    if (firsts.firstsN == static_cast<int>(pVertices->size()))
        return 0;
    std::vector<char> named(pVertices->size(), 0);
    int namedN = pointTrianglesAtFirstPlaces(*pTriangles, firsts, &named);
    keepNamedFirsts(pVertices, pTriangles, firsts, named, namedN == firsts.firstsN, pDropped);
    return 1;
}

int mergeIdenticalVertices(std::vector<Vertex*>* pVertices, std::vector<Triangle*>* pTriangles) {
    std::vector<Vertex*> dropped;
    int result = mergeIdenticalVertices(pVertices, pTriangles, &dropped);
    deleteRecords(&dropped);
    return result;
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
