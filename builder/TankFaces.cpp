// TankFaces: the rounded box face: a middle panel joined to its neighbours by quarter-cylinder edges and
// ellipsoid corners, each part made by the generators of BoxFaces.cpp and CylinderFaces.cpp and moved onto
// the panel's rim. The face text picks the parts (" all", " h", " v") and removes some (" noNrow" ...).
#include "builder/ModelBuilder.h"

#include <cstdint>
#include <limits>
#include <vector>

// The nine parts by compass position on the face seen from its front (N = up), one bit each.
enum TankPartBit {
    partM = 1 << 0,
    partN = 1 << 1,
    partS = 1 << 2,
    partW = 1 << 3,
    partE = 1 << 4,
    partNW = 1 << 5,
    partNE = 1 << 6,
    partSW = 1 << 7,
    partSE = 1 << 8,
    allParts = (1 << 9) - 1,
};

// An option text of the face (with its leading space) and the parts it removes.
struct PartRemoval {
    const char* option;
    int parts;
};

static const PartRemoval partRemovals[] = {
    {" noMrow", partW | partM | partE},   {" noMcol", partN | partM | partS},   {" noMid", partM},
    {" noNrow", partNW | partN | partNE}, {" noNedge", partN},                  {" noNW", partNW},
    {" noNE", partNE},                    {" noSrow", partSW | partS | partSE}, {" noSedge", partS},
    {" noSW", partSW},                    {" noSE", partSE},                    {" noWcol", partNW | partW | partSW},
    {" noWedge", partW},                  {" noEcol", partNE | partE | partSE}, {" noEedge", partE},
};

// One part to build: the middle panel, a quarter-cylinder edge or a corner dome over the work record, from
// angle a0 to a1, then moved by moveGroup (ax, ay, 0, dx, dy, 0) in a group of its own.
struct TankPart {
    enum Kind { panel, edge, corner } kind;
    VirtualShape work;
    float a0, a1;
    float ax, ay;
    float dx, dy;
};

// Returns true when the text holds the option anywhere.
static bool hasOption(const std::string& faceName, const char* option) {
    return faceName.find(option) != std::string::npos;
}

// Returns the bits of the parts the face text asks for: a face without a front extension is flat, and then
// all nine parts lie in its plane unless options remove them.
static int chooseTankParts(const std::string& faceName, float extF) {
    int parts = partM;
    if (extF == 0 || hasOption(faceName, " all"))
        parts = allParts;
    else if (hasOption(faceName, " h"))
        parts = partM | partW | partE;
    else if (hasOption(faceName, " v"))
        parts = partM | partN | partS;
    for (const PartRemoval& removal : partRemovals)
        if (hasOption(faceName, removal.option))
            parts &= ~removal.parts;
    return parts;
}

// Appends a moved part when its bit is among the parts chosen.
static void planPart(std::vector<TankPart>* pPlan, int parts, int bit, TankPart::Kind kind, const VirtualShape& work,
                     float a0, float a1, float ax, float ay, float dx, float dy) {
    if ((parts & bit) != 0)
        pPlan->push_back(TankPart{kind, work, a0, a1, ax, ay, dx, dy});
}

// Plans the four edges: quarter cylinders along X (top, bottom: as wide as the panel) or along Y (left,
// right: as high), each arc running from the panel's front (z = extF) out to its own extension.
static void planEdges(std::vector<TankPart>* pPlan, const VirtualShape& face, int parts, VirtualShape work) {
    struct Edge {
        int bit;
        float ext;
        bool alongX;
        float a0;
        float ax, ay;
        float dx, dy;
    };
    float w = face.width;
    float h = face.height;
    const Edge edges[] = {
        {partN, face.extU, true, 0, 0, -90, 0, h / 2},
        {partS, face.extD, true, -90, 0, -90, 0, -h / 2},
        {partW, face.extL, false, 90, 90, 0, -w / 2, 0},
        {partE, face.extR, false, 0, 90, 0, w / 2, 0},
    };
    for (const Edge& edge : edges) {
        if (!(edge.ext > 0 && (edge.alongX ? w : h) > 0))
            continue;
        work.sectZ = edge.alongX ? face.sectX : face.sectY;
        work.length = edge.alongX ? w : h;
        work.width = 2 * (edge.alongX ? face.extF : edge.ext);
        work.height = 2 * (edge.alongX ? edge.ext : face.extF);
        planPart(pPlan, parts, edge.bit, TankPart::edge, work, edge.a0, edge.a0 + 90, edge.ax, edge.ay, edge.dx,
                 edge.dy);
    }
}

// Plans the four corners: eighths of an ellipsoid with radii (extension left or right, up or down, extF)
// that fill the gaps between the edges, each a quarter turn of angles from a0.
static void planCorners(std::vector<TankPart>* pPlan, const VirtualShape& face, int parts, VirtualShape work) {
    struct Corner {
        int bit;
        float extUpDown;
        float extLeftRight;
        float a0;
        float dx, dy;
    };
    float halfW = face.width / 2;
    float halfH = face.height / 2;
    const Corner corners[] = {
        {partNW, face.extU, face.extL, 90, -halfW, halfH},
        {partNE, face.extU, face.extR, 0, halfW, halfH},
        {partSW, face.extD, face.extL, -180, -halfW, -halfH},
        {partSE, face.extD, face.extR, -90, halfW, -halfH},
    };
    work.sectZ = face.sectR;
    work.length = face.extF;
    for (const Corner& corner : corners) {
        if (!(corner.extUpDown > 0 && corner.extLeftRight > 0))
            continue;
        work.height = 2 * corner.extUpDown;
        work.width = 2 * corner.extLeftRight;
        planPart(pPlan, parts, corner.bit, TankPart::corner, work, corner.a0, corner.a0 + 90, 0, 0, corner.dx,
                 corner.dy);
    }
}

// Returns the parts to build in order: the panel, the edges N, S, W, E, the corners NW, NE, SW, SE.
static std::vector<TankPart> planTankParts(const VirtualShape& face, int parts) {
    std::vector<TankPart> plan;
    if (face.width > 0 && face.height > 0)
        planPart(&plan, parts, partM, TankPart::panel, face, 0, 0, 0, 0, 0, 0);
    VirtualShape work;
    work.sectR = face.sectR;
    planEdges(&plan, face, parts, work);
    planCorners(&plan, face, parts, work);
    return plan;
}

// Returns how many vertices one part adds.
static int64_t partVerticesN(const TankPart& part) {
    if (part.kind == TankPart::panel)
        return flatFaceVerticesN(&part.work);
    if (part.kind == TankPart::edge)
        return cylinderWallVerticesN(&part.work);
    return capVerticesN(&part.work);
}

// Returns how many vertices the plan adds, held at the largest 64-bit count rather than overflowing.
static int64_t tankVerticesN(const std::vector<TankPart>& plan) {
    const int64_t mostN = std::numeric_limits<int64_t>::max();
    int64_t totalN = 0;
    for (const TankPart& part : plan) {
        int64_t n = partVerticesN(part);
        totalN = n > mostN - totalN ? mostN : totalN + n;
    }
    return totalN;
}

// Builds one part: the panel where it lies, an edge or corner in its own group moved onto the rim.
static void buildTankPart(ModelBuilder* pMB, const TankPart& part) {
    if (part.kind == TankPart::panel) {
        pMB->buildFlatFace(&part.work);
        return;
    }
    pMB->lockGroup();
    if (part.kind == TankPart::edge)
        pMB->buildCylinderWall(&part.work, part.a0, part.a1, nullptr, nullptr);
    else
        pMB->buildCap(&part.work, part.a0, part.a1, nullptr, nullptr);
    pMB->moveGroup(part.ax, part.ay, 0, part.dx, part.dy, 0);
    pMB->releaseGroup();
}

// Gives every vertex of the current group the normal (0, 0, 1): a flat tank face faces its front everywhere.
static void faceGroupToFront(ModelBuilder* pMB) {
    for (size_t vertexN = pMB->pCurGroup->firstVertexN; vertexN < pMB->vertices.size(); vertexN++) {
        float* normal = pMB->vertices[vertexN]->aNormal;
        normal[0] = 0;
        normal[1] = 0;
        normal[2] = 1;
    }
}

// Builds the chosen parts in one group, after checking room for all of them, so that a face too large is
// refused whole rather than left half-built. 1 built, -1 no room or no face (nothing built).
int ModelBuilder::buildTankFace(const std::string& faceName, const VirtualShape* pFace) {
    if (pFace == nullptr)
        return -1;
    std::vector<TankPart> plan = planTankParts(*pFace, chooseTankParts(faceName, pFace->extF));
    if (!checkRoomFor("buildTankFace", tankVerticesN(plan)))
        return -1;
    lockGroup();
    for (const TankPart& part : plan)
        buildTankPart(this, part);
    if (pFace->extF == 0)
        faceGroupToFront(this);
    releaseGroup();
    return 1;
}
