// ModelBuilder: moving the current group by a translation and three rotations.
// Matrices are column-major 4x4 (app/Math3D.h); each step multiplies on the right, so it acts first.
#include "builder/ModelBuilder.h"

#include <algorithm>
#include <cmath>

#include "app/Math3D.h"

// m = m x rotation about the axis (0 X, 1 Y, 2 Z) by the angle in degrees. Right-handed: about X,
// y' = y cos a - z sin a and z' = y sin a + z cos a; about Y and Z likewise with the axes taken in turn.
static void multiplyByRotation(float* m, int axisN, float angleDg) {
    float angle = angleDg * degreesToRadians;
    float cosA = std::cos(angle);
    float sinA = std::sin(angle);
    int uN = (axisN + 1) % 3;  // the two axes the rotation turns into each other, u towards v
    int vN = (axisN + 2) % 3;
    float rotation[16];
    setIdentityMatrix(rotation);
    rotation[uN * 4 + uN] = cosA;
    rotation[vN * 4 + vN] = cosA;
    rotation[uN * 4 + vN] = sinA;   // column u, row v
    rotation[vN * 4 + uN] = -sinA;  // column v, row u
    multiplyMatrices(m, m, rotation);
}

int ModelBuilder::moveGroup(float ax, float ay, float az, float dx, float dy, float dz) {
    if (pCurGroup == nullptr)
        return 0;
    float m[16];
    setIdentityMatrix(m);
    m[12] = dx;
    m[13] = dy;
    m[14] = dz;
    if (ay != 0)
        multiplyByRotation(m, 1, ay);
    if (ax != 0)
        multiplyByRotation(m, 0, ax);
    if (az != 0)
        multiplyByRotation(m, 2, az);
    int verticesN = static_cast<int>(vertices.size());
    for (int vertexN = std::max(pCurGroup->firstVertexN, 0); vertexN < verticesN; vertexN++) {
        Vertex* pVertex = vertices[vertexN];
        multiplyMatrixByVector(pVertex->aPos, m, pVertex->aPos, 1);
        multiplyMatrixByVector(pVertex->aNormal, m, pVertex->aNormal, 0);
    }
    return 1;
}
