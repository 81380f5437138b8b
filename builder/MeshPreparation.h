// MeshPreparation: the CPU steps that ready one draw job's vertices and triangles for the GPU: merging
// identical vertices, line directions for "wire" lines, the tangent space, and the interleaved vertex
// layout chosen from a shader's locations together with the packing of vertices into it.
#pragma once

#include <vector>

#include "builder/MeshRecords.h"

class Shader;

// Where each attribute sits in one packed vertex: byte offsets (-1 = not packed) and the bytes per vertex.
// The four joint bytes and sixteen weight bytes are room only: packing writes zeros there.
class VertexLayout {
public:
    int aPos = 0;
    int aNormal = -1;
    int aTuv = -1;
    int aTuv2 = -1;
    int aTangent = -1;
    int aBinormal = -1;
    int aJoints = -1;
    int aWeights = -1;
    int stride = 0;
};

// Merges vertices that are equal in every field once positions and normals are rounded to two decimals
// and marks, altN, flag and the first tangent value are cleared (this normalising stays on every vertex);
// triangles then name the first of each set of equals, and vertices no triangle names are deleted.
// Every triangle index must name a vertex of the list.
// NOTE: the list is rebuilt in place and the records it drops are moved to *pDropped, for their owner to
// dispose of; with no pDropped they are only left out (records held in one block, dropped with it).
// 1 when the lists were rebuilt, 0 when they keep their entries (no triangles, under two vertices, no repeats).
int mergeIdenticalVertices(std::vector<Vertex*>* pVertices, std::vector<Triangle*>* pTriangles,
                           std::vector<Vertex*>* pDropped);
// As above for records allocated one by one: those dropped are deleted.
int mergeIdenticalVertices(std::vector<Vertex*>* pVertices, std::vector<Triangle*>* pTriangles);

// Gives each vertex of a line strip running through the list in order the strip's direction there: the
// longer neighbouring segment's when it is over three times the other, else both weighted by length.
// A vertex with no direction (zero-length segments) keeps its normal. Returns 1.
int setLineStripDirections(std::vector<Vertex*>* pVertices);

// Gives both vertices of each pair (0,1), (2,3), ... the pair's direction as normal; an unpaired last
// vertex and the two of a zero-length pair keep theirs. Returns 1.
int setLinePairDirections(std::vector<Vertex*>* pVertices);

// Computes each vertex's tangent and binormal from the normal-map coordinates (aTuv2) of the first
// triangle naming it, then turns both square to its normal. Every index must name a vertex of the list.
// 1 done, 0 without triangles.
int buildTangentSpace(std::vector<Vertex*>* pVertices, const std::vector<Triangle*>& triangles);

// Lays out the attributes the shader has a location for, position always first, in the packing order
// aPos, aNormal, aTuv, aTuv2, aTangent, aBinormal, then room for aJoints and aWeights. Returns 1.
int chooseVertexLayout(VertexLayout* pLayout, const Shader* pShader);

// Fills the array with the vertices in list order as the layout places them (vertex count x stride
// bytes, joint and weight room zero). Returns 1.
int packVertices(std::vector<float>* pPacked, const std::vector<Vertex*>& vertices, const VertexLayout& layout);
