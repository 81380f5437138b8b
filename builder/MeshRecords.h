// MeshRecords: the three records a model's mesh is made of while it is built: vertices, triangles
// and the groups that delimit what the current tag has just made. Plain data, copied whole;
// each record is owned by the list that holds it (the builder's lists, or a work list of one operation).
#pragma once

#include <cstddef>
#include <vector>

#include "data/ListUtils.h"

// Vertex and triangle records come from pools of large blocks (MeshRecords.cpp): a model of a million
// vertices is a million records, and allocating each on its own cost a fifth of a heavy load and spread
// them over the memory. Under AddressSanitizer each record is allocated on its own, so that it watches
// every one.
#if defined(__SANITIZE_ADDRESS__)
#define KESTROVA_RECORD_POOLS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTROVA_RECORD_POOLS 0
#endif
#endif
#ifndef KESTROVA_RECORD_POOLS
#define KESTROVA_RECORD_POOLS 1
#endif

// One point of the mesh: what a draw job packs, plus the scratch state of the builder's operations.
class Vertex {
public:
    char marks[128] = "";         // mark tags, each name enclosed in "<" and ">", one after the other
    int subjN = -1;               // subject number; -1 = none
    int materialN = -1;           // index into the builder's materialsList
    int flag = 0;                 // scratch of one operation: selection (0 selected, -1 not), taken, merged
    int lineMark = 0;             // -1 on the first point of a line, 1 on the last, 0 otherwise
    int altN = -1;                // index of this vertex's copy in the list it was last copied into
    float aPos[4] = {0, 0, 0, 0};     // position; the 4x4 transforms write 1 into the fourth value
    float aNormal[4] = {0, 0, 0, 0};  // normal (line direction for line points); fourth value 0
    float aTuv[2] = {0, 0};           // texture coordinates of the colour layer
    float aTuv2[2] = {0, 0};          // texture coordinates of the normal-map layer
    float aTangent[3] = {0, 0, 0};
    float aBinormal[3] = {0, 0, 0};
    int equalNormalsN = 0;        // set by the normal calculation
    float maxTriangleArea = 0;    // set by the normal calculation
    float curveR = 0;             // line points: corner radius when > 0, -1 "passThrough", -2 "curve"

#if KESTROVA_RECORD_POOLS
    static void* operator new(size_t size);
    static void operator delete(void* pRecord, size_t size);
#endif
};

// Three vertex indices into the list the vertices came from; the front face is counter-clockwise.
class Triangle {
public:
    char marks[128] = "";         // as for vertices
    int subjN = -1;
    int materialN = -1;
    int flag = 0;                 // scratch, as for vertices
    int idx[3] = {0, 0, 0};
    float normal[3] = {0, 0, 0};  // face normal, set by the normal calculation
    int equalNormalsN = 0;        // corner pairs whose vertex normals are equal (0 to 3)
    float area = 0;

#if KESTROVA_RECORD_POOLS
    static void* operator new(size_t size);
    static void operator delete(void* pRecord, size_t size);
#endif
};

// What was made while this group was current: everything from its first indices to the ends of the
// lists, nested groups included. A group lists no members of its own.
class Group {
public:
    char marks[128] = "";         // given to every vertex and triangle created while the group is current
    int firstVertexN = 0;         // size of the vertex list when the group was opened
    int firstTriangleN = 0;       // size of the triangle list when the group was opened
};

// Deletes the records of both lists and empties them. When a list holds every record of its kind there is
// (a finished load's builder), its pool takes them back at once, reading none of them.
// NOTE: each record must be listed once and owned by the list, as the builder's are.
void deleteMeshRecords(std::vector<Vertex*>* pVertices, std::vector<Triangle*>* pTriangles);

// How many records ahead of a walk over a list prefetchAhead asks for.
constexpr size_t prefetchAheadN = 16;

// Asks for the cache lines of bytes fromByte to toByte of the record prefetchAheadN places after n in the
// list. The records may lie anywhere in memory (freed records are handed out again in any order), where the
// processor cannot guess them: a walk over a large list that waits for each record in turn is bound by
// memory latency.
template <typename Record>
void prefetchAhead(const std::vector<Record*>& list, size_t n, size_t fromByte = 0, size_t toByte = sizeof(Record)) {
    if (n + prefetchAheadN >= list.size())
        return;
    const char* pBytes = reinterpret_cast<const char*>(list[n + prefetchAheadN]);
    for (size_t offset = fromByte; offset < toByte; offset += 64)
        __builtin_prefetch(pBytes + offset);
}
