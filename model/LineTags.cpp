// LineTags: the loader's handlers of the tags that finish a line drawn with "line" and "p" and use it:
// "/line", "lastLineTexure", "tip" and "group2line". The geometry is the builder's (builder/LineCurves.cpp,
// builder/LineSweep.cpp); the handlers keep the loader's line state, find the line and check the model's room.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/Diagnostics.h"
#include "builder/ModelBuilder.h"
#include "data/TextUtils.h"
#include "model/Material.h"
#include "model/ModelLoader.h"

static const int GL_LINES_CODE = 1;
static const int GL_LINE_STRIP_CODE = 3;

// ---- helpers ----

// Returns the distance between two positions.
static float distanceBetween(const float* a, const float* b) {
    float dx = b[0] - a[0];
    float dy = b[1] - a[1];
    float dz = b[2] - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The material of the vertex, or null when its materialN names none.
static const Material* materialOf(const ModelBuilder* pMB, const Vertex* pVertex) {
    int mtN = pVertex->materialN;
    if (mtN < 0 || mtN >= static_cast<int>(pMB->materialsList.size()))
        return nullptr;
    return pMB->materialsList[mtN];
}

// ---- lastLineTexure ----

// The last vertex marked as a line's first point, -1 when there is none.
static int findLastLineStart(const std::vector<Vertex*>& vertices) {
    for (int vertexN = static_cast<int>(vertices.size()) - 1; vertexN >= 0; vertexN--)
        if (vertices[vertexN]->lineMark == -1)
            return vertexN;
    return -1;
}

// ---- tip ----

// The last vertex of the model in a "wire" line material (lines or a line strip), -1 when there is none.
static int findLastWireVertex(const ModelBuilder* pMB) {
    for (int vertexN = static_cast<int>(pMB->vertices.size()) - 1; vertexN >= 0; vertexN--) {
        const Material* pMt = materialOf(pMB, pMB->vertices[vertexN]);
        if (pMt != nullptr && (pMt->primitiveType == GL_LINES_CODE || pMt->primitiveType == GL_LINE_STRIP_CODE) &&
            std::strncmp(pMt->shaderType, "wire", sizeof(pMt->shaderType)) == 0)
            return vertexN;
    }
    return -1;
}

// The first point of the line that ends at lastN: back through the vertices of its material, up to a line
// strip's point marked first, or to the first point of the line still open (openLineN, -1 for none).
// NOTE: the search stays within the line, so that a tip never lands on a line before it.
static int findLineFirstN(const std::vector<Vertex*>& vertices, int lastN, bool lineStrip, int openLineN) {
    int materialN = vertices[lastN]->materialN;
    int firstN = lastN;
    while (firstN > 0 && firstN != openLineN && !(lineStrip && vertices[firstN]->lineMark < 0) &&
           vertices[firstN - 1]->materialN == materialN)
        firstN--;
    return firstN;
}

// ---- group2line ----

// Copies of the points of the last line whose points carry the mark tag (every vertex for an empty name),
// walking back from endN - 1 and stopping after the line's first point; marks emptied, in the line's order.
static std::vector<Vertex*> copyLinePoints(const std::vector<Vertex*>& vertices, int endN, const std::string& name) {
    std::string markTag = "<" + name + ">";
    std::vector<Vertex*> points;
    for (int vertexN = endN - 1; vertexN >= 0; vertexN--) {
        const Vertex* pVertex = vertices[vertexN];
        if (!name.empty() && std::strstr(pVertex->marks, markTag.c_str()) == nullptr)
            continue;
        Vertex* pCopy = new Vertex(*pVertex);
        pCopy->marks[0] = 0;
        points.push_back(pCopy);
        if (pVertex->lineMark == -1)
            break;
    }
    std::reverse(points.begin(), points.end());
    return points;
}

// Keeps the points whose distance along the line from its first point lies within [fromL, toL].
static void keepLengthRange(std::vector<Vertex*>* pPoints, float fromL, float toL) {
    std::vector<Vertex*> kept;
    float length = 0;
    float before[3] = {0, 0, 0};
    for (size_t pointN = 0; pointN < pPoints->size(); pointN++) {
        Vertex* pPoint = (*pPoints)[pointN];
        if (pointN > 0)
            length += distanceBetween(before, pPoint->aPos);
        std::memcpy(before, pPoint->aPos, sizeof(before));
        if (length < fromL || length > toL)
            delete pPoint;
        else
            kept.push_back(pPoint);
    }
    pPoints->swap(kept);
}

// Leaves out every point that lies where the point before it lies: a segment of no length has no direction,
// and the one it would get (straight along +Z) would bend the joints beside it.
static void dropRepeatedPoints(std::vector<Vertex*>* pPoints) {
    std::vector<Vertex*> kept;
    for (Vertex* pPoint : *pPoints) {
        if (!kept.empty() && distanceBetween(kept.back()->aPos, pPoint->aPos) == 0)
            delete pPoint;
        else
            kept.push_back(pPoint);
    }
    pPoints->swap(kept);
}

// Takes the vertices and triangles from the first indices on out of the model into the profile lists, in
// order: marks emptied, each vertex's altN its former index, the triangles naming profile positions.
static void takeOutProfile(ModelBuilder* pMB, int firstVertexN, int firstTriangleN, std::vector<Vertex*>* pProfile,
                           std::vector<Triangle*>* pProfileTriangles) {
    std::vector<Vertex*>& vertices = pMB->vertices;
    std::vector<Triangle*>& triangles = pMB->triangles;
    forgetVertexMarksFrom(&pMB->marksIndex, firstVertexN);
    forgetTriangleMarksFrom(&pMB->marksIndex, firstTriangleN);
    pProfile->assign(vertices.begin() + firstVertexN, vertices.end());
    vertices.resize(firstVertexN);
    pProfileTriangles->assign(triangles.begin() + firstTriangleN, triangles.end());
    triangles.resize(firstTriangleN);
    for (size_t vertexN = 0; vertexN < pProfile->size(); vertexN++) {
        (*pProfile)[vertexN]->marks[0] = 0;
        (*pProfile)[vertexN]->altN = firstVertexN + static_cast<int>(vertexN);
    }
    // a triangle naming a vertex before the group gets a negative position, which appendCopies skips
    for (Triangle* pTriangle : *pProfileTriangles) {
        pTriangle->marks[0] = 0;
        for (int cornerN = 0; cornerN < 3; cornerN++)
            pTriangle->idx[cornerN] -= firstVertexN;
    }
}

// ---- the tags ----

// </line>  closes the open line: closes its group, marks its ends, restores the material saved by <line>
// and rounds its marked corners
int ModelLoader::processTag_lineClose() {
    if (lineStartsAt < 0)
        return logTagError("processTag_lineClose", "no open line");
    ModelBuilder* pMB = pModelBuilder;
    int firstN = lineStartsAt;
    lineStartsAt = -1;
    // A stray "/group" inside the line may have closed the line's group already; a group that the
    // including file opened is never closed here.
    if (fileGroupOpen())
        pMB->releaseGroup();
    else
        logTagError("processTag_lineClose", "the line's group was closed before it");
    if (!pMB->materialsStack.empty()) {
        pMB->usingMaterialN = pMB->materialsStack.back();
        pMB->materialsStack.pop_back();
    }
    if (firstN >= static_cast<int>(pMB->vertices.size()))
        return logTagError("processTag_lineClose", "line has no points");
    pMB->vertices.back()->lineMark = 1;
    pMB->vertices[firstN]->lineMark = -1;
    return pMB->processCurves(firstN);
}

// <lastLineTexure vStep_GL=.. vStep2nm_GL=.. />  v texture coordinates running along the last line, from its
// first point's: each point adds its distance from the one before times the step of the layer
int ModelLoader::processTag_lineTexture() {
    if (lineStartsAt >= 0) {
        logMessage("ERROR in ModelLoader::processTag_lineTexture: tag is inside of <line>: %s\n", currentTag.c_str());
        return -1;
    }
    float vStep = 0;
    float vStep2nm = 0;
    setFloatValue(&vStep, "vStep_GL", currentTag);
    setFloatValue(&vStep2nm, "vStep2nm_GL", currentTag);
    std::vector<Vertex*>& vertices = pModelBuilder->vertices;
    int startN = findLastLineStart(vertices);
    if (startN < 0) {
        logMessage("ERROR in ModelLoader::processTag_lineTexture: line startPoint not found: %s\n",
                   currentTag.c_str());
        return -1;
    }
    for (size_t pointN = startN + 1; pointN < vertices.size(); pointN++) {
        const Vertex* pBefore = vertices[pointN - 1];
        Vertex* pPoint = vertices[pointN];
        float g = distanceBetween(pBefore->aPos, pPoint->aPos);
        pPoint->aTuv[1] = pBefore->aTuv[1] + g * vStep;
        pPoint->aTuv2[1] = pBefore->aTuv2[1] + g * vStep2nm;
        if (pPoint->lineMark > 0)
            break;
    }
    return 1;
}

// <tip=start />  a short segment at the first point of the last wire line (any other value: its last point),
// pointing away from the line, half the line's width long, in a lit lines copy of the line's material
int ModelLoader::processTag_tip() {
    ModelBuilder* pMB = pModelBuilder;
    std::vector<Vertex*>& vertices = pMB->vertices;
    int lastN = findLastWireVertex(pMB);
    if (lastN < 0)
        return logTagError(__func__, "no wire line, no tip");
    Material mt = *materialOf(pMB, vertices[lastN]);
    bool lineStrip = mt.primitiveType == GL_LINE_STRIP_CODE;
    int firstN = findLineFirstN(vertices, lastN, lineStrip, lineStartsAt);
    int tipN = lastN;
    int neighbourN = lastN - 1;
    if (lineStrip && getStringValue("tip", currentTag) == "start") {
        if (vertices[firstN]->lineMark < 0) {
            tipN = firstN;
            neighbourN = firstN + 1;
        } else {
            tipN = lastN - 1;
            neighbourN = lastN;
        }
    }
    if (std::min(tipN, neighbourN) < firstN || std::max(tipN, neighbourN) > lastN)
        return logTagError(__func__, "the line has one point, no tip");
    float direction[3] = {0, 0, 0};
    const float* tip = vertices[tipN]->aPos;
    const float* neighbour = vertices[neighbourN]->aPos;
    float away[3] = {tip[0] - neighbour[0], tip[1] - neighbour[1], tip[2] - neighbour[2]};
    if (normalizeInto(direction, away) < 1)
        return logTagError(__func__, "the line's end segment has length 0, no tip");
    if (checkVertexRoom(__func__, 2) < 0)
        return -1;
    Vertex* pStart = new Vertex(*vertices[tipN]);
    pStart->lineMark = 0;
    std::memcpy(pStart->aNormal, direction, sizeof(direction));
    pStart->subjN = pMB->usingSubjN;
    mt.primitiveType = GL_LINES_CODE;
    copyText(mt.shaderType, sizeof(mt.shaderType), "phong");
    mt.uDiscardNormalsOut = 1;
    pStart->materialN = pMB->numberOfMaterial(mt);
    vertices.push_back(pStart);
    Vertex* pEnd = new Vertex(*pStart);
    for (int axisN = 0; axisN < 3; axisN++)
        pEnd->aPos[axisN] += mt.lineWidth * 0.5f * direction[axisN];
    vertices.push_back(pEnd);
    return 1;
}

// <group2line=name fromL=.. toL=.. applyTo=.. />  sweeps the current group (a profile) along the last line whose
// points are marked name (any points for an empty name), or with "applyTo" places it once at the line's first
// ("front") or last point; the group then holds what was built instead
int ModelLoader::processTag_group2line() {
    ModelBuilder* pMB = pModelBuilder;
    Group* pGroup = pMB->pCurGroup;
    if (pGroup == nullptr)
        return logTagError(__func__, "no group open");
    int firstVertexN = std::min(std::max(pGroup->firstVertexN, 0), static_cast<int>(pMB->vertices.size()));
    int firstTriangleN = std::min(std::max(pGroup->firstTriangleN, 0), static_cast<int>(pMB->triangles.size()));
    std::string applyTo = getStringValue("applyTo", currentTag);
    // The line is looked for before the profile is taken out, so that a refused tag leaves the model as it was.
    std::vector<Vertex*> linePoints = copyLinePoints(pMB->vertices, firstVertexN, getStringValue("group2line", currentTag));
    if (varExists("fromL", currentTag) || varExists("toL", currentTag)) {
        float fromL = -1000000;
        float toL = 1000000;
        setFloatValue(&fromL, "fromL", currentTag);
        setFloatValue(&toL, "toL", currentTag);
        keepLengthRange(&linePoints, fromL, toL);
    }
    dropRepeatedPoints(&linePoints);
    int64_t profileN = static_cast<int64_t>(pMB->vertices.size()) - firstVertexN;
    int64_t builtN = applyTo.empty() ? (static_cast<int64_t>(linePoints.size()) - 1) * profileN : profileN;
    std::string refusal;
    if (linePoints.size() < 2)
        refusal = std::to_string(linePoints.size()) + " distinct line points, at least 2 needed";
    else if (!pMB->hasRoomForVertices(builtN - profileN))
        refusal = "no room for " + std::to_string(builtN) + " more vertices (" +
                  std::to_string(ModelBuilder1base::maxVerticesN) + " at most in a model)";
    if (!refusal.empty()) {
        deleteRecords(&linePoints);
        return logTagError(__func__, refusal + ", the group is left as it was");
    }
    std::vector<Vertex*> profile;
    std::vector<Triangle*> profileTriangles;
    takeOutProfile(pMB, firstVertexN, firstTriangleN, &profile, &profileTriangles);
    pGroup->firstVertexN = static_cast<int>(pMB->vertices.size());
    pGroup->firstTriangleN = static_cast<int>(pMB->triangles.size());
    int result = applyTo.empty() ? pMB->sweepAlongLine(&profile, &profileTriangles, &linePoints)
                                 : pMB->placeAtLineEnd(&profile, &profileTriangles, &linePoints, applyTo);
    deleteRecords(&profile);
    deleteRecords(&profileTriangles);
    deleteRecords(&linePoints);
    return result;
}
