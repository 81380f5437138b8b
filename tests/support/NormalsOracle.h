// NormalsOracle: the normal calculation and the welding of normals written out as plain scans of the lists,
// step by step, in the order whose results the builder's linear versions (builder/Normals.cpp) must give
// bit for bit: every selected vertex scans all triangles, every pair of vertices is compared. Quadratic,
// so for tests and benchmarks only; and the tiled surface both measure them on.
#pragma once

class ModelBuilder;

// As ModelBuilder::calcNormals, by scanning: removes zero-area triangles one by one from the last, then sums
// each selected vertex's triangles by scanning all of them from the last to the first. Returns 1.
int oracleCalcNormals(ModelBuilder* pMB, int firstVertexN = 0, int firstTriangleN = 0);

// As ModelBuilder::mergeNormals, by comparing each vertex with every later one. Returns 1.
int oracleMergeNormals(ModelBuilder* pMB, int firstVertexN = 0);

// Appends a gently waving surface of at least trianglesN triangles: tiles of 8 x 8 quads in rows, each tile
// with vertices of its own (as the shape faces are built), so that positions repeat along the tile borders;
// normals (0, 0, 1), everything selected (flag 0). Returns the number of triangles added.
int buildTiledSurface(ModelBuilder* pMB, int trianglesN);
