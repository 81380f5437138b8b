// CylinderFaces: the curved surfaces made around the Z axis on the unit circle and then scaled to the
// shape (cylinder walls, domes, cones), and the faces of cylinder, dome and cone shapes built from them:
// the wrap, the front disc and the back disc. Angles are degrees from +X towards +Y.
#include "builder/ModelBuilder.h"

#include <cmath>
#include <cstring>

#include "app/Math3D.h"

// The two rectangles a surface maps its (u, v) through as it creates each vertex; either may be null.
struct SurfaceTextures {
    const TexCoordsRect* pTC;
    const TexCoordsRect* pTC2nm;
};

// Returns true when the text begins with the prefix.
static bool beginsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Returns the shape's type text, never reading past its field.
static std::string typeOf(const VirtualShape& shape) {
    return std::string(shape.type, strnlen(shape.type, sizeof(shape.type)));
}

// Returns the angle in radians of column j (a fraction for a sector's middle) of R sections from a0 to a1.
// On a full turn the last column is the first one again, computed alike, so that the seam closes exactly:
// the cosine and sine of -180 and of 180 degrees differ in their last bits, which left a crack there.
static float columnAngle(float a0, float a1, int sectR, float j) {
    if (j == sectR && std::fabs(a1 - a0) == 360)
        j = 0;
    return (((a1 - a0) / sectR) * j + a0) * degreesToRadians;
}

// Adds a vertex and maps (u, v) through both rectangles. Returns its index.
static int addTexturedVertex(ModelBuilder* pMB, const float* pos, const float* normal, float u, float v,
                             const SurfaceTextures& textures) {
    int n = pMB->addVertex(pos[0], pos[1], pos[2], normal[0], normal[1], normal[2]);
    Vertex* pVertex = pMB->vertices[n];
    mapToTexRect(textures.pTC, pVertex->aTuv, u, v);
    mapToTexRect(textures.pTC2nm, pVertex->aTuv2, u, v);
    return n;
}

// Adds the two triangles of a wall quad closed by vertex n in row i, column j of R sections, the diagonal
// alternating like a chessboard; counter-clockwise seen from outside.
static void addWallQuad(ModelBuilder* pMB, int n, int sectR, int i, int j) {
    int p = n - sectR - 1;
    if ((i + j) % 2 != 0) {
        pMB->addTriangle(p, n - 1, p - 1);
        pMB->addTriangle(p, n, n - 1);
    } else {
        pMB->addTriangle(p, n, p - 1);
        pMB->addTriangle(p - 1, n, n - 1);
    }
}

// Adds the two triangles between ring i - 1 and ring i of a dome or cone closing column j (n the vertex
// just added), the diagonal alternating like a chessboard; counter-clockwise seen from outside.
static void addRingQuad(ModelBuilder* pMB, int n, int sectR, int i, int j) {
    int p = n - sectR - 1;
    if ((i + j) % 2 != 0) {
        pMB->addTriangle(p - 1, n, p);
        pMB->addTriangle(p - 1, n - 1, n);
    } else {
        pMB->addTriangle(p - 1, n - 1, p);
        pMB->addTriangle(p, n - 1, n);
    }
}

// Adds the triangles that vertex n, column j of ring i, closes: in ring 1 the one from the centre vertex
// innerN (a dome's pole, a cone's apex copy), further out the quad to ring i - 1. Column 0 closes none.
static void closeRingColumn(ModelBuilder* pMB, int n, int sectR, int i, int j, int innerN) {
    if (j == 0)
        return;
    if (i == 1)
        pMB->addTriangle(innerN, n - 1, n);
    else
        addRingQuad(pMB, n, sectR, i, j);
}

// Scales the positions of the current group's vertices (the fourth value becomes 1); normals stay.
static void scaleGroupPositions(ModelBuilder* pMB, float sx, float sy, float sz) {
    for (size_t vertexN = pMB->pCurGroup->firstVertexN; vertexN < pMB->vertices.size(); vertexN++) {
        float* pos = pMB->vertices[vertexN]->aPos;
        pos[0] *= sx;
        pos[1] *= sy;
        pos[2] *= sz;
        pos[3] = 1;
    }
}

// Gives every vertex of the current group the normal (0, 0, nz).
static void setGroupNormalsAlongZ(ModelBuilder* pMB, float nz) {
    for (size_t vertexN = pMB->pCurGroup->firstVertexN; vertexN < pMB->vertices.size(); vertexN++) {
        float* normal = pMB->vertices[vertexN]->aNormal;
        normal[0] = 0;
        normal[1] = 0;
        normal[2] = nz;
    }
}

// Builds a surface in its own group: checks room for its vertices first, lets addSurface add them on the
// unit circle, then scales the positions by (width / 2, height / 2, and length when it is the depth).
// 1 built, 0 no shape or a section count below 1, -1 no room (neither adds anything nor opens a group).
template <typename AddSurface>
static int buildScaledSurface(ModelBuilder* pMB, const char* operationName, int64_t verticesN,
                              const VirtualShape* pVS, bool lengthIsDepth, AddSurface addSurface) {
    if (pVS == nullptr || verticesN == 0)
        return 0;
    if (!pMB->checkRoomFor(operationName, verticesN))
        return -1;
    pMB->lockGroup();
    addSurface();
    scaleGroupPositions(pMB, pVS->width / 2, pVS->height / 2, lengthIsDepth ? pVS->length : 1);
    pMB->releaseGroup();
    return 1;
}

// Returns how many vertices buildCone adds (the R apex copies and Z rings of R + 1), 0 when it builds nothing.
static int64_t coneVerticesN(const VirtualShape* pVS) {
    if (pVS == nullptr || pVS->sectR < 1 || pVS->sectZ < 1)
        return 0;
    return pVS->sectR + static_cast<int64_t>(pVS->sectZ) * (static_cast<int64_t>(pVS->sectR) + 1);
}

// Adds row i of a wall of Z rows, each column's normal pointing straight out from the axis.
static void addWallRow(ModelBuilder* pMB, const VirtualShape& shape, float a0, float a1, int i,
                       const SurfaceTextures& textures) {
    int sectR = shape.sectR;
    int sectZ = shape.sectZ;
    float z = i * (shape.length / sectZ) - shape.length / 2;
    for (int j = 0; j <= sectR; j++) {
        float angle = columnAngle(a0, a1, sectR, static_cast<float>(j));
        float pos[3] = {std::cos(angle), std::sin(angle), z};
        float normal[3] = {pos[0], pos[1], 0};
        int n = addTexturedVertex(pMB, pos, normal, static_cast<float>(j) / sectR,
                                  1 - static_cast<float>(i) / sectZ, textures);
        if (i > 0 && j > 0)
            addWallQuad(pMB, n, sectR, i, j);
    }
}

// Adds ring i of a dome of Z rings around the pole at poleN, each normal the unit vector to its vertex.
static void addDomeRing(ModelBuilder* pMB, const VirtualShape& shape, float a0, float a1, int i, int poleN,
                        const SurfaceTextures& textures) {
    int sectR = shape.sectR;
    float ringAngle = (90.0f / shape.sectZ) * i * degreesToRadians;
    float ringRadius = std::sin(ringAngle);
    for (int j = 0; j <= sectR; j++) {
        float angle = columnAngle(a0, a1, sectR, static_cast<float>(j));
        float pos[3] = {std::cos(angle) * ringRadius, std::sin(angle) * ringRadius, std::cos(ringAngle)};
        int n = addTexturedVertex(pMB, pos, pos, static_cast<float>(j) / sectR, 1 - ringRadius, textures);
        closeRingColumn(pMB, n, sectR, i, j, poleN);
    }
}

// Adds the R apex copies of a cone of Z rings, one per sector. The apex has no direction of its own, so
// each copy takes that of the first ring in the middle of the sector it closes (length 1/Z, as there):
// a zero normal would reach welding and the shaders.
static void addConeApex(ModelBuilder* pMB, const VirtualShape& shape, float a0, float a1,
                        const SurfaceTextures& textures) {
    int sectR = shape.sectR;
    float firstRingF = 1.0f / shape.sectZ;
    for (int j = 0; j < sectR; j++) {
        float middleAngle = columnAngle(a0, a1, sectR, j + 0.5f);
        const float pos[3] = {0, 0, 1};
        float normal[3] = {std::cos(middleAngle) * firstRingF, std::sin(middleAngle) * firstRingF, 0};
        addTexturedVertex(pMB, pos, normal, static_cast<float>(j) / sectR, 1, textures);
    }
}

// Adds ring i of a cone of Z rings: its radius grows with the square of the distance from the apex.
static void addConeRing(ModelBuilder* pMB, const VirtualShape& shape, float a0, float a1, int i,
                        const SurfaceTextures& textures) {
    int sectR = shape.sectR;
    float f = static_cast<float>(i) / shape.sectZ;
    for (int j = 0; j <= sectR; j++) {
        float angle = columnAngle(a0, a1, sectR, static_cast<float>(j));
        float pos[3] = {std::cos(angle) * f * f, std::sin(angle) * f * f, 1 - f};
        float normal[3] = {std::cos(angle) * f, std::sin(angle) * f, 0};
        int n = addTexturedVertex(pMB, pos, normal, static_cast<float>(j) / sectR, 1 - f, textures);
        closeRingColumn(pMB, n, sectR, i, j, n - sectR - 1);  // the apex copy of sector j - 1
    }
}

// Returns a copy of the shape flattened into a disc of one ring.
static VirtualShape flatDiscOf(const VirtualShape& shape) {
    VirtualShape disc = shape;
    disc.sectZ = 1;
    disc.length = 0;
    return disc;
}

// The curved surface the type names: a dome, a cylinder wall, or else a cone. Returns the generator's result.
static int buildWrap(ModelBuilder* pMB, const VirtualShape& shape, const SurfaceTextures& textures) {
    std::string type = typeOf(shape);
    if (beginsWith(type, "cap"))
        return pMB->buildCap(&shape, shape.angleFrom, shape.angleTo, textures.pTC, textures.pTC2nm);
    if (beginsWith(type, "cylinder"))
        return pMB->buildCylinderWall(&shape, shape.angleFrom, shape.angleTo, textures.pTC, textures.pTC2nm);
    return pMB->buildCone(&shape, shape.angleFrom, shape.angleTo, textures.pTC, textures.pTC2nm);
}

// The front: a dome shape's dome itself, any other shape's flat disc; polar texture coordinates when the
// text asks for "wrap", planar ones otherwise; a cylinder's disc moved onto its front end.
// Returns the dome's result.
static int buildFrontDisc(ModelBuilder* pMB, const std::string& faceName, const VirtualShape& shape,
                          const SurfaceTextures& textures) {
    std::string type = typeOf(shape);
    VirtualShape disc = type.find("cap") != std::string::npos ? shape : flatDiscOf(shape);
    int result;
    if (faceName.find("wrap") != std::string::npos) {
        result = pMB->buildCap(&disc, shape.angleFrom, shape.angleTo, textures.pTC, textures.pTC2nm);
    } else {
        result = pMB->buildCap(&disc, shape.angleFrom, shape.angleTo, nullptr, nullptr);
        pMB->setGroupTexCoords("front", textures.pTC, textures.pTC2nm);
    }
    if (beginsWith(type, "cylinder"))
        pMB->moveGroup(0, 0, 0, 0, 0, shape.length / 2);
    return result;
}

// The back: a flat disc whose angles run backwards, so that it faces -Z, with polar texture coordinates;
// a cylinder's disc moved onto its back end. Returns the dome's result.
static int buildBackDisc(ModelBuilder* pMB, const VirtualShape& shape, const SurfaceTextures& textures) {
    VirtualShape disc = flatDiscOf(shape);
    int result = pMB->buildCap(&disc, shape.angleTo, shape.angleFrom, textures.pTC, textures.pTC2nm);
    if (beginsWith(typeOf(shape), "cylinder"))
        pMB->moveGroup(0, 0, 0, 0, 0, -shape.length / 2);
    return result;
}

// Counts the Z + 1 rows of R + 1 vertices of a wall; 0 when a section count is below 1.
int64_t cylinderWallVerticesN(const VirtualShape* pVS) {
    if (pVS == nullptr || pVS->sectR < 1 || pVS->sectZ < 1)
        return 0;
    return (static_cast<int64_t>(pVS->sectZ) + 1) * (static_cast<int64_t>(pVS->sectR) + 1);
}

// Counts a dome's pole and its Z rings of R + 1 vertices; 0 when a section count is below 1.
int64_t capVerticesN(const VirtualShape* pVS) {
    if (pVS == nullptr || pVS->sectR < 1 || pVS->sectZ < 1)
        return 0;
    return 1 + static_cast<int64_t>(pVS->sectZ) * (static_cast<int64_t>(pVS->sectR) + 1);
}

// Rows along Z from -length/2 to +length/2. An elliptic section keeps the circle's normals: only
// positions are scaled. Returns as buildScaledSurface.
int ModelBuilder::buildCylinderWall(const VirtualShape* pVS, float a0, float a1, const TexCoordsRect* pTC,
                                    const TexCoordsRect* pTC2nm) {
    SurfaceTextures textures{pTC, pTC2nm};
    return buildScaledSurface(this, "buildCylinderWall", cylinderWallVerticesN(pVS), pVS, false, [&]() {
        for (int i = 0; i <= pVS->sectZ; i++)
            addWallRow(this, *pVS, a0, a1, i, textures);
    });
}

// The pole at z = length, the rim at z = 0. A flat dome (length 0) is a disc whose normals all face the
// side its angles wind towards: +Z from a0 up to a1, -Z when they run backwards, as for a back disc.
// Returns as buildScaledSurface.
int ModelBuilder::buildCap(const VirtualShape* pVS, float a0, float a1, const TexCoordsRect* pTC,
                           const TexCoordsRect* pTC2nm) {
    SurfaceTextures textures{pTC, pTC2nm};
    return buildScaledSurface(this, "buildCap", capVerticesN(pVS), pVS, true, [&]() {
        const float pole[3] = {0, 0, 1};
        int poleN = addTexturedVertex(this, pole, pole, 0, 1, textures);
        for (int i = 1; i <= pVS->sectZ; i++)
            addDomeRing(this, *pVS, a0, a1, i, poleN, textures);
        if (pVS->length == 0)
            setGroupNormalsAlongZ(this, a1 >= a0 ? 1.0f : -1.0f);
    });
}

// The apex at z = length, the base ring at z = 0. Returns as buildScaledSurface.
int ModelBuilder::buildCone(const VirtualShape* pVS, float a0, float a1, const TexCoordsRect* pTC,
                            const TexCoordsRect* pTC2nm) {
    SurfaceTextures textures{pTC, pTC2nm};
    return buildScaledSurface(this, "buildCone", coneVerticesN(pVS), pVS, true, [&]() {
        addConeApex(this, *pVS, a0, a1, textures);
        for (int i = 1; i <= pVS->sectZ; i++)
            addConeRing(this, *pVS, a0, a1, i, textures);
    });
}

// Builds the face in its own group: "wrap", "front", or any other text for the back.
// Returns the surface's result (1 built, 0 nothing to build, -1 no room or no shape).
int ModelBuilder::buildCylinderFace(const std::string& faceName, const VirtualShape* pVS, const TexCoordsRect* pTC,
                                    const TexCoordsRect* pTC2nm) {
    if (pVS == nullptr)
        return -1;
    SurfaceTextures textures{pTC, pTC2nm};
    lockGroup();
    int result;
    if (beginsWith(faceName, "wrap"))
        result = buildWrap(this, *pVS, textures);
    else if (beginsWith(faceName, "front"))
        result = buildFrontDisc(this, faceName, *pVS, textures);
    else
        result = buildBackDisc(this, *pVS, textures);
    releaseGroup();
    return result;
}

