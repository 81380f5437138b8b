// ModelBuilder: moving the current group by a translation and three rotations.
// Matrices are column-major 4x4 (app/Math3D.h); each step multiplies on the right, so it acts first.
#include "builder/ModelBuilder.h"

#include <algorithm>
#include <cmath>

#include "app/Math3D.h"

int ModelBuilder::moveGroup(float ax, float ay, float az, float dx, float dy, float dz) {
    if (pCurGroup == nullptr)
        return 0;
    float m[16];
    setIdentityMatrix(m);
    m[12] = dx;
    m[13] = dy;
    m[14] = dz;
    if (ay != 0)
        multiplyByRotation(m, 1, ay * degreesToRadians);
    if (ax != 0)
        multiplyByRotation(m, 0, ax * degreesToRadians);
    if (az != 0)
        multiplyByRotation(m, 2, az * degreesToRadians);
    int verticesN = static_cast<int>(vertices.size());
    for (int vertexN = std::max(pCurGroup->firstVertexN, 0); vertexN < verticesN; vertexN++) {
        Vertex* pVertex = vertices[vertexN];
        multiplyMatrixByVector(pVertex->aPos, m, pVertex->aPos, 1);
        multiplyMatrixByVector(pVertex->aNormal, m, pVertex->aNormal, 0);
    }
    return 1;
}
