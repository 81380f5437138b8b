// BoxFaces: a face request dispatched by the shape's type, the six faces of a box (each built as a front
// face in its local frame, textured there, then turned into place), flat faces in sections, planar texture
// coordinates, and the room check every generator makes before it adds a vertex.
// Curved surfaces live in CylinderFaces.cpp, the rounded tank faces in TankFaces.cpp.
#include "builder/ModelBuilder.h"

#include <algorithm>
#include <cstring>

#include "app/Diagnostics.h"

// Where one face of a box takes its sizes, sections and extensions from, and how it is turned into place:
// M = translation along translateAxisN by translateSign x half the shape's size there, then rotation about
// Y by ay, then about X by ax (the order moveGroup multiplies in, so a point is rotated first).
struct BoxFaceLayout {
    const char* name;
    float VirtualShape::*width;
    float VirtualShape::*height;
    int VirtualShape::*sectX;
    int VirtualShape::*sectY;
    float VirtualShape::*extU;
    float VirtualShape::*extD;
    float VirtualShape::*extL;
    float VirtualShape::*extR;
    float VirtualShape::*extF;
    int translateAxisN;
    float VirtualShape::*translateSize;
    float translateSign;
    float ay;
    float ax;
};

using VS = VirtualShape;

// Tested in this order against the beginning of the face text. Seen from outside, each face's left and
// right and up and down are the shape's own, so the extensions swap where the face is turned round.
static const BoxFaceLayout boxFaceLayouts[] = {
    {"front", &VS::width, &VS::height, &VS::sectX, &VS::sectY, &VS::extU, &VS::extD, &VS::extL, &VS::extR, &VS::extF,
     2, &VS::length, 1, 0, 0},
    {"back", &VS::width, &VS::height, &VS::sectX, &VS::sectY, &VS::extU, &VS::extD, &VS::extR, &VS::extL, &VS::extB,
     2, &VS::length, -1, 180, 0},
    {"left", &VS::length, &VS::height, &VS::sectZ, &VS::sectY, &VS::extU, &VS::extD, &VS::extB, &VS::extF, &VS::extL,
     0, &VS::width, -1, -90, 0},
    {"right", &VS::length, &VS::height, &VS::sectZ, &VS::sectY, &VS::extU, &VS::extD, &VS::extF, &VS::extB, &VS::extR,
     0, &VS::width, 1, 90, 0},
    {"top", &VS::width, &VS::length, &VS::sectX, &VS::sectZ, &VS::extF, &VS::extB, &VS::extR, &VS::extL, &VS::extU,
     1, &VS::height, 1, 180, -90},
    {"bottom", &VS::width, &VS::length, &VS::sectX, &VS::sectZ, &VS::extF, &VS::extB, &VS::extL, &VS::extR, &VS::extD,
     1, &VS::height, -1, 0, 90},
};

// The axes planar texture coordinates run along for a face name, and whether u runs backwards.
struct PlanarAxes {
    const char* name;
    int uAxisN;
    int vAxisN;
    bool uMirrored;
};

// A face seen from outside has u growing to its right; a name matching none of these is laid as a front.
static const PlanarAxes planarAxesByFace[] = {
    {"front", 0, 1, false}, {"back", 0, 1, true},  {"left", 2, 1, false},
    {"right", 2, 1, true},  {"top", 0, 2, true},   {"bottom", 0, 2, false},
};
static const PlanarAxes frontAxes = {"front", 0, 1, false};

// Returns true when the text begins with the prefix.
static bool beginsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Returns the shape's type text, never reading past its field.
static std::string typeOf(const VirtualShape* pVS) {
    return std::string(pVS->type, strnlen(pVS->type, sizeof(pVS->type)));
}

// Returns the layout of the face the text begins with, or null when it names none of the six.
static const BoxFaceLayout* findBoxFaceLayout(const std::string& faceName) {
    for (const BoxFaceLayout& layout : boxFaceLayouts)
        if (beginsWith(faceName, layout.name))
            return &layout;
    return nullptr;
}

// Returns the local front-face record of one face of the shape: its sizes, sections and extensions
// (extB stays 0), the shape's sectR, and the defaults for everything else.
static VirtualShape layFaceRecord(const VirtualShape& shape, const BoxFaceLayout& layout) {
    VirtualShape face;
    face.sectR = shape.sectR;
    face.width = shape.*layout.width;
    face.height = shape.*layout.height;
    face.sectX = shape.*layout.sectX;
    face.sectY = shape.*layout.sectY;
    face.extU = shape.*layout.extU;
    face.extD = shape.*layout.extD;
    face.extL = shape.*layout.extL;
    face.extR = shape.*layout.extR;
    face.extF = shape.*layout.extF;
    return face;
}

// Turns the current group from the local frame into the face's place on the shape. Returns 1.
static int placeBoxFace(ModelBuilder* pMB, const VirtualShape& shape, const BoxFaceLayout& layout) {
    float offset[3] = {0, 0, 0};
    offset[layout.translateAxisN] = layout.translateSign * (shape.*layout.translateSize) / 2;
    return pMB->moveGroup(layout.ax, layout.ay, 0, offset[0], offset[1], offset[2]);
}

// Adds the two triangles of the quad closed by vertex n in row i, column j of a flat face of c columns,
// the diagonal alternating like a chessboard; all counter-clockwise seen from +Z.
static void addChessboardQuad(ModelBuilder* pMB, int n, int c, int i, int j) {
    int topLeftN = n - c - 2;
    int topRightN = n - c - 1;
    int bottomLeftN = n - 1;
    if ((i + j) % 2 != 0) {
        pMB->addTriangle(topLeftN, n, topRightN);
        pMB->addTriangle(topLeftN, bottomLeftN, n);
    } else {
        pMB->addTriangle(topLeftN, bottomLeftN, topRightN);
        pMB->addTriangle(topRightN, bottomLeftN, n);
    }
}

// Returns the face name's texture axes, those of a front face when the name begins with none of the six.
static const PlanarAxes& planarAxesOf(const std::string& faceName) {
    for (const PlanarAxes& axes : planarAxesByFace)
        if (beginsWith(faceName, axes.name))
            return axes;
    return frontAxes;
}

// Fills the bounding box of the vertices with flag >= 0 from firstN on; with none it stays inverted.
static void measureSelection(const std::vector<Vertex*>& vertices, size_t firstN, float* bbMin, float* bbMax) {
    for (int axisN = 0; axisN < 3; axisN++) {
        bbMin[axisN] = 1000000;
        bbMax[axisN] = -1000000;
    }
    for (size_t vertexN = firstN; vertexN < vertices.size(); vertexN++) {
        const Vertex* pVertex = vertices[vertexN];
        if (pVertex->flag < 0)
            continue;
        for (int axisN = 0; axisN < 3; axisN++) {
            bbMin[axisN] = std::min(bbMin[axisN], pVertex->aPos[axisN]);
            bbMax[axisN] = std::max(bbMax[axisN], pVertex->aPos[axisN]);
        }
    }
}

// Returns where p lies between min and min + size, as 0 to 1; 0 when the size is 0.
static float fractionAlong(float p, float min, float size) {
    return size == 0 ? 0 : (p - min) / size;
}

// Returns true when n more vertices fit the model; otherwise logs the refusal and returns false.
bool ModelBuilder::checkRoomFor(const char* operationName, int64_t n) {
    if (hasRoomForVertices(n))
        return true;
    logMessage("ERROR in ModelBuilder::%s: no room for %lld more vertices (%d at most in a model)\n", operationName,
               static_cast<long long>(n), maxVerticesN);
    return false;
}

// Dispatches by the type's beginning. 1 built, 0 nothing built (nothing to build, or no room: the generator
// logged it), -1 when the type names no generator (nothing built), so that -1 always means a wrong type.
int ModelBuilder::buildShapeFace(const std::string& faceName, const VirtualShape* pVS, const TexCoordsRect* pTC,
                                 const TexCoordsRect* pTC2nm) {
    if (pVS == nullptr)
        return -1;
    std::string type = typeOf(pVS);
    int result = -1;
    if (beginsWith(type, "box"))
        result = buildBoxFace(faceName, pVS, pTC, pTC2nm);
    else if (beginsWith(type, "cylinder") || beginsWith(type, "cap") || beginsWith(type, "cone"))
        result = buildCylinderFace(faceName, pVS, pTC, pTC2nm);
    else
        return -1;
    return result < 0 ? 0 : result;
}

std::vector<std::string> shapeFaceNames(const VirtualShape* pVS) {
    std::vector<std::string> names;
    if (pVS == nullptr)
        return names;
    std::string type = typeOf(pVS);
    if (beginsWith(type, "box")) {
        for (const BoxFaceLayout& layout : boxFaceLayouts)
            names.push_back(layout.name);
    } else if (beginsWith(type, "cylinder") || beginsWith(type, "cap") || beginsWith(type, "cone")) {
        names = {"wrap", "front", "back"};
    }
    return names;
}

// Builds the face in its own group. 1 built, 0 an empty group (unknown face or nothing to build), -1 no room.
int ModelBuilder::buildBoxFace(const std::string& faceName, const VirtualShape* pVS, const TexCoordsRect* pTC,
                               const TexCoordsRect* pTC2nm) {
    if (pVS == nullptr)
        return -1;
    const BoxFaceLayout* pLayout = findBoxFaceLayout(faceName);
    lockGroup();
    int result = 0;
    if (pLayout != nullptr) {
        VirtualShape face = layFaceRecord(*pVS, *pLayout);
        if (typeOf(pVS).find("tank") != std::string::npos)
            result = buildTankFace(faceName, &face);
        else
            result = buildFlatFace(&face);
        // laid while the face still lies in its local frame, so every face is textured as seen from outside
        setGroupTexCoords("front", pTC, pTC2nm);
        placeBoxFace(this, *pVS, *pLayout);
    }
    releaseGroup();
    return result;
}

// Counts the r + 1 rows of c + 1 vertices of a flat face; 0 without a size or below one section.
int64_t flatFaceVerticesN(const VirtualShape* pVS) {
    if (pVS == nullptr || pVS->width == 0 || pVS->height == 0 || pVS->sectX < 1 || pVS->sectY < 1)
        return 0;
    return (static_cast<int64_t>(pVS->sectX) + 1) * (static_cast<int64_t>(pVS->sectY) + 1);
}

// Adds the rows of the face from the top. 1 built, 0 no size or a section count below 1, -1 no room.
int ModelBuilder::buildFlatFace(const VirtualShape* pVS) {
    int64_t verticesN = flatFaceVerticesN(pVS);
    if (verticesN == 0)
        return 0;
    if (!checkRoomFor("buildFlatFace", verticesN))
        return -1;
    int c = pVS->sectX;
    int r = pVS->sectY;
    float y = pVS->height / 2;
    for (int i = 0; i <= r; i++) {
        float x = -pVS->width / 2;
        for (int j = 0; j <= c; j++) {
            int n = addVertex(x, y, pVS->extF, 0, 0, 1);
            if (i > 0 && j > 0)
                addChessboardQuad(this, n, c, i, j);
            x += pVS->width / c;
        }
        y -= pVS->height / r;
    }
    return 1;
}

// Selects the current group's vertices and lays the coordinates over them alone, so that a face costs
// only its own vertices however large the model has grown. 1 done, 0 no rectangle or no group open.
int ModelBuilder::setGroupTexCoords(const std::string& faceName, const TexCoordsRect* pTC,
                                    const TexCoordsRect* pTC2nm) {
    if (pCurGroup == nullptr)
        return 0;
    int firstN = std::max(pCurGroup->firstVertexN, 0);
    for (size_t vertexN = firstN; vertexN < vertices.size(); vertexN++)
        vertices[vertexN]->flag = 0;
    return setPlanarTexCoords(&vertices, faceName, pTC, pTC2nm, firstN);
}

// Reads and writes nothing before firstN. 1 done, 0 when both rectangles (or the list) are absent.
int setPlanarTexCoords(std::vector<Vertex*>* pVertices, const std::string& faceName, const TexCoordsRect* pTC,
                       const TexCoordsRect* pTC2nm, int firstN) {
    if (pVertices == nullptr || (pTC == nullptr && pTC2nm == nullptr))
        return 0;
    const PlanarAxes& axes = planarAxesOf(faceName);
    size_t startN = static_cast<size_t>(std::max(firstN, 0));
    float bbMin[3];
    float bbMax[3];
    measureSelection(*pVertices, startN, bbMin, bbMax);
    float uSize = bbMax[axes.uAxisN] - bbMin[axes.uAxisN];
    float vSize = bbMax[axes.vAxisN] - bbMin[axes.vAxisN];
    for (size_t vertexN = startN; vertexN < pVertices->size(); vertexN++) {
        Vertex* pVertex = (*pVertices)[vertexN];
        if (pVertex->flag < 0)
            continue;
        float u = fractionAlong(pVertex->aPos[axes.uAxisN], bbMin[axes.uAxisN], uSize);
        if (axes.uMirrored)
            u = 1 - u;
        float v = 1 - fractionAlong(pVertex->aPos[axes.vAxisN], bbMin[axes.vAxisN], vSize);
        mapToTexRect(pTC, pVertex->aTuv, u, v);
        mapToTexRect(pTC2nm, pVertex->aTuv2, u, v);
    }
    return 1;
}
