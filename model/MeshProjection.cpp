// MeshProjection: the loader's handlers that lay things onto geometry already built: "a2mesh" (a decal
// rectangle cut to the target triangles under it), "line2mesh" (the points of a line draped over them) and
// the "do" action "points2mesh" (points dropped onto them). All three work in the projection frame that
// the tag's placement makes: the targets are carried into it with the inverse matrix, looked at along its
// -Z, clipped in XY by model/Polygon.h, and the results carried back with the matrix.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Diagnostics.h"
#include "app/Math3D.h"
#include "builder/ModelBuilder.h"
#include "model/GroupTransform.h"
#include "model/Material.h"
#include "model/ModelLoader.h"
#include "model/Polygon.h"
#include "model/TargetTree.h"

// ---- records ----

// Vertices and triangles that belong to one operation (triangles index the vertices); freed with it.
struct OwnedMesh {
    std::vector<Vertex*> vertices;
    std::vector<Triangle*> triangles;

    OwnedMesh() = default;
    OwnedMesh(const OwnedMesh&) = delete;
    OwnedMesh& operator=(const OwnedMesh&) = delete;
    ~OwnedMesh() {
        deleteRecords(&vertices);
        deleteRecords(&triangles);
    }
};

// What a projection projects onto: the builder's selected triangles whose corners are all selected (one with
// a corner left out is no target, as a copy of the selection would leave it out), the tag's placement, the
// matrices of its frame and where the selected vertices lie in it. Only the triangles that get past the
// cheap tests on these positions get copies of their corners, carried into the frame.
struct ProjectionTargets {
    GroupTransform gt;
    float toModel[16];                                // the placement: frame to model space
    float toFrame[16];                                // its inverse
    const std::vector<Vertex*>* pVertices = nullptr;  // the builder's, not owned
    std::vector<const Triangle*> triangles;           // the builder's, in list order
    int selectedVerticesN = 0;
    std::vector<float> framePositions;  // x, y, z in the frame of the vertex gt.fromVertexN + i, when selected
};

// The target triangles a line or points can land on, as closed polygons.
typedef std::vector<std::unique_ptr<Polygon>> TargetPolygons;

// ---- helpers: the frame and the targets ----

// Sets the flag of every record of the lists.
static void setFlags(OwnedMesh* pMesh, int flag) {
    for (Vertex* pVertex : pMesh->vertices)
        pVertex->flag = flag;
    for (Triangle* pTriangle : pMesh->triangles)
        pTriangle->flag = flag;
}

// Returns true when the vertex is in the selection's range and selected.
static bool isSelectedVertex(const std::vector<Vertex*>& vertices, int firstN, int vertexN) {
    return vertexN >= firstN && vertexN < static_cast<int>(vertices.size()) && vertices[vertexN]->flag >= 0;
}

// Fills the placement from the tag and selects the targets (the current group unless the tag says
// otherwise). Returns 1.
static int selectTargets(ProjectionTargets* pTargets, ModelBuilder* pMB, const std::string& tag) {
    GroupTransform* pGT = &pTargets->gt;
    fillGroupTransform(pGT, pMB, tag);
    pGT->flagSelection(&pMB->vertices, &pMB->triangles);
    pTargets->pVertices = &pMB->vertices;
    int firstN = pGT->fromVertexN;
    for (int vertexN = firstN; vertexN < static_cast<int>(pMB->vertices.size()); vertexN++)
        if (pMB->vertices[vertexN]->flag >= 0)
            pTargets->selectedVerticesN++;
    for (size_t triangleN = std::max(pGT->fromTriangleN, 0); triangleN < pMB->triangles.size(); triangleN++) {
        const Triangle* pTriangle = pMB->triangles[triangleN];
        if (pTriangle->flag >= 0 && isSelectedVertex(pMB->vertices, firstN, pTriangle->idx[0]) &&
            isSelectedVertex(pMB->vertices, firstN, pTriangle->idx[1]) &&
            isSelectedVertex(pMB->vertices, firstN, pTriangle->idx[2]))
            pTargets->triangles.push_back(pTriangle);
    }
    return 1;
}

// Builds the frame's matrices and finds where the selected vertices lie in the frame. 1 done, -1 when the
// placement cannot be inverted (a scale of 0 on an axis).
static int enterFrame(ProjectionTargets* pTargets) {
    GroupTransform* pGT = &pTargets->gt;
    pGT->buildTransformMatrix(pTargets->toModel, 1);
    if (invertMatrix(pTargets->toFrame, pTargets->toModel) < 0)
        return -1;
    const std::vector<Vertex*>& vertices = *pTargets->pVertices;
    int firstN = pGT->fromVertexN;
    pTargets->framePositions.assign(3 * (vertices.size() - firstN), 0);
    for (size_t vertexN = firstN; vertexN < vertices.size(); vertexN++) {
        if (vertices[vertexN]->flag < 0)
            continue;
        float inFrame[4];
        multiplyMatrixByVector(inFrame, pTargets->toFrame, vertices[vertexN]->aPos, 1);
        std::copy(inFrame, inFrame + 3, &pTargets->framePositions[3 * (vertexN - firstN)]);
    }
    return 1;
}

// Fills Q with copies of the triangle's corners in idx order, carried into the frame, and closes it.
// 1 done, -1 when the triangle has no normal (corners on one line or repeated): such a triangle is no target.
static int buildTargetPolygon(Polygon* pQ, const ProjectionTargets& targets, const Triangle* pTriangle) {
    pQ->clearAll();
    for (int cornerN = 0; cornerN < 3; cornerN++)
        pQ->addVertexCopy((*targets.pVertices)[pTriangle->idx[cornerN]]);
    for (Vertex* pCorner : pQ->vertices)
        pCorner->flag = 0;
    transformVerticesByMatrix(&pQ->vertices, targets.toFrame, targets.gt.rotated);
    return pQ->finalizePolygon();
}

// The target triangles that face +Z of the frame, from the last triangle to the first.
static TargetPolygons facingTargetPolygons(const ProjectionTargets& targets) {
    TargetPolygons polygons;
    for (auto pTriangle = targets.triangles.rbegin(); pTriangle != targets.triangles.rend(); ++pTriangle) {
        std::unique_ptr<Polygon> pQ(new Polygon());
        if (buildTargetPolygon(pQ.get(), targets, *pTriangle) < 0 || pQ->normal[2] <= 0)
            continue;
        polygons.push_back(std::move(pQ));
    }
    return polygons;
}

// Moves every vertex of the list by (0, 0, d), off the surface towards the viewer of the projection.
static void detachVertices(std::vector<Vertex*>* pVertices, float d, int firstN = 0) {
    if (d == 0)
        return;
    for (size_t vertexN = std::max(firstN, 0); vertexN < pVertices->size(); vertexN++)
        if ((*pVertices)[vertexN]->flag >= 0)
            (*pVertices)[vertexN]->aPos[2] += d;
}

// Returns the tag's "detachBy" (0 when absent).
static float readDetachBy(const std::string& tag) {
    float d = 0;
    XMLparser::setFloatValue(&d, "detachBy", tag);
    return d;
}

// Returns true when the XY box of the triangle's corners in the frame misses the polygon's box: the cheap
// test that turns most of a large target away before any copy is made for it.
static bool missesBoxXY(const ProjectionTargets& targets, const Triangle* pTriangle, const Polygon& polygon) {
    const float* corners[3];
    for (int cornerN = 0; cornerN < 3; cornerN++)
        corners[cornerN] = &targets.framePositions[3 * (pTriangle->idx[cornerN] - targets.gt.fromVertexN)];
    for (int axisN = 0; axisN < 2; axisN++) {
        float low = std::min({corners[0][axisN], corners[1][axisN], corners[2][axisN]});
        float high = std::max({corners[0][axisN], corners[1][axisN], corners[2][axisN]});
        if (low > polygon.bbMax[axisN] || high < polygon.bbMin[axisN])
            return true;
    }
    return false;
}

// ---- a2mesh: the pieces ----

// Logs that the decal added nothing (no size, or nothing under it). Returns 1: the load goes on as after a
// decal that was laid.
static int logEmptyProjection(const std::string& tag, const std::string& file) {
    logMessage("ERROR in ModelLoader::processTag_a2mesh: projection is empty. Tag %s\n   File %s\n", tag.c_str(),
               file.c_str());
    return 1;
}

// Moves the corners and triangles of R to the end of the pieces, the triangles renumbered.
static void takePieces(OwnedMesh* pPieces, Polygon* pR) {
    int offset = static_cast<int>(pPieces->vertices.size());
    pPieces->vertices.insert(pPieces->vertices.end(), pR->vertices.begin(), pR->vertices.end());
    pR->vertices.clear();
    for (Triangle* pTriangle : pR->triangles) {
        for (int cornerN = 0; cornerN < 3; cornerN++)
            pTriangle->idx[cornerN] += offset;
        pPieces->triangles.push_back(pTriangle);
    }
    pR->triangles.clear();
}

// Cuts every target triangle, from the last to the first, to the rectangle and collects the pieces.
// A piece that leaves fewer than three distinct corners makes no triangle and is dropped with its corners.
static void cutPieces(const ProjectionTargets& targets, const Polygon& rectangle, OwnedMesh* pPieces) {
    Polygon q;
    for (auto pTriangle = targets.triangles.rbegin(); pTriangle != targets.triangles.rend(); ++pTriangle) {
        if (missesBoxXY(targets, *pTriangle, rectangle) || buildTargetPolygon(&q, targets, *pTriangle) < 0)
            continue;
        Polygon r;
        if (r.xyIntersection(&rectangle, &q) > 2 && r.buildTriangles() > 0)
            takePieces(pPieces, &r);
    }
}

// Returns the material number a piece over a target material gets under the adjustment: the adjusted
// variant of the target's material, found or added once per target material. A target without a material
// gets the current one (which is the adjusted one while "mt_adjust" is open).
static int adjustedMaterialN(ModelBuilder* pMB, const MaterialAdjust* pAdjust, int targetMaterialN,
                             std::map<int, int>* pAdjusted) {
    if (targetMaterialN < 0 || targetMaterialN >= static_cast<int>(pMB->materialsList.size()))
        return pMB->usingMaterialN;
    auto found = pAdjusted->find(targetMaterialN);
    if (found != pAdjusted->end())
        return found->second;
    Material adjusted = *pMB->materialsList[targetMaterialN];
    applyMaterialAdjust(&adjusted, pAdjust);
    int mtN = findOrAddMaterial(&pMB->materialsList, adjusted);
    (*pAdjusted)[targetMaterialN] = mtN;
    return mtN;
}

// Gives the pieces their materials: the current one; or, while an "mt_adjust" is open, the adjusted
// variant of the material of the target each piece lies on (found in the order of the pieces' corners).
static void setPieceMaterials(ModelBuilder* pMB, const MaterialAdjust* pAdjust, OwnedMesh* pPieces) {
    std::map<int, int> adjusted;
    for (Vertex* pVertex : pPieces->vertices)
        pVertex->materialN = pAdjust != nullptr ? adjustedMaterialN(pMB, pAdjust, pVertex->materialN, &adjusted)
                                                : pMB->usingMaterialN;
    for (Triangle* pTriangle : pPieces->triangles)
        pTriangle->materialN = pAdjust != nullptr
                                   ? adjustedMaterialN(pMB, pAdjust, pTriangle->materialN, &adjusted)
                                   : pMB->usingMaterialN;
}

// ---- line2mesh: the draped line ----

// Returns true when a triangle of the group names one of its vertices: taking the group's points out of
// the list would leave it naming vertices that are gone.
static bool groupTrianglesNameItsVertices(const ModelBuilder* pMB, const Group* pGroup) {
    for (size_t triangleN = std::max(pGroup->firstTriangleN, 0); triangleN < pMB->triangles.size(); triangleN++)
        for (int cornerN = 0; cornerN < 3; cornerN++)
            if (pMB->triangles[triangleN]->idx[cornerN] >= pGroup->firstVertexN)
                return true;
    return false;
}

// Collects into R the points where the segment S runs over the target Q: its ends that lie on Q and, unless
// both do, the crossings with Q's edges. Returns the number of points, 0 when the segment misses Q.
static int segmentOverTarget(Polygon* pR, const Polygon& segment, const Polygon& q) {
    if (!segment.overlapsInXY(&q))
        return 0;
    int endsN = 0;
    for (const Vertex* pEnd : segment.vertices)
        if (q.isPointInside(pEnd->aPos[0], pEnd->aPos[1]))
            endsN += pR->addPointInside(pEnd->aPos[0], pEnd->aPos[1], &q);
    if (endsN == 2)
        return endsN;
    int crossingsN = 0;
    for (int edgeN = 0; edgeN < q.numEdges; edgeN++)
        crossingsN += pR->addLinesIntersection(&segment, 0, &q, edgeN);
    return endsN + crossingsN < 2 ? 0 : endsN + crossingsN;
}

// Appends to the line the pieces of the segment between two points over the targets, in order along the
// segment (the key, the XY distance from its start, is kept in aTangent[0]).
static void drapeSegment(const Vertex* pFrom, const Vertex* pTo, const TargetPolygons& targets, TargetTree* pTree,
                         std::vector<Vertex*>* pLine) {
    Polygon segment;
    segment.addVertexCopy(pFrom);
    segment.addVertexCopy(pTo);
    segment.finalizeLine();
    std::vector<Vertex*> pieces;
    for (int targetN : pTree->candidatesIn(segment.bbMin[0], segment.bbMin[1], segment.bbMax[0], segment.bbMax[1])) {
        Polygon r;
        if (segmentOverTarget(&r, segment, *targets[targetN]) == 0)
            continue;
        pieces.insert(pieces.end(), r.vertices.begin(), r.vertices.end());
        r.vertices.clear();
    }
    for (Vertex* pPiece : pieces) {
        float dx = pPiece->aPos[0] - pFrom->aPos[0];
        float dy = pPiece->aPos[1] - pFrom->aPos[1];
        pPiece->aTangent[0] = std::sqrt(dx * dx + dy * dy);
    }
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const Vertex* pA, const Vertex* pB) { return pA->aTangent[0] < pB->aTangent[0]; });
    pLine->insert(pLine->end(), pieces.begin(), pieces.end());
}

// Returns v rounded to two decimals, halves away from zero.
static float roundToHundredths(float v) {
    return static_cast<float>(std::round(static_cast<double>(v) * 100) / 100);
}

// Returns true when the positions are equal on every axis (so never when one holds a NaN).
static bool samePosition(const float* a, const float* b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// Snaps the points from fromN on to 0.01 of the frame and drops each that repeats the point kept before it
// (where two pieces meet at a triangle edge, two segments at a point, or stacked targets give the same
// piece): the first point of such a run stays. Run after each segment, it keeps the line no longer than
// the joined line, and each point is moved once (erasing the repeats one by one cost a long line the square
// of its length).
static void snapAndJoin(std::vector<Vertex*>* pLine, size_t fromN) {
    size_t keptN = fromN;
    for (size_t pointN = fromN; pointN < pLine->size(); pointN++) {
        Vertex* pPoint = (*pLine)[pointN];
        for (int axisN = 0; axisN < 3; axisN++)
            pPoint->aPos[axisN] = roundToHundredths(pPoint->aPos[axisN]);
        if (keptN > 0 && samePosition(pPoint->aPos, (*pLine)[keptN - 1]->aPos)) {
            delete pPoint;
            continue;
        }
        (*pLine)[keptN++] = pPoint;
    }
    pLine->resize(keptN);
}

// Marks the points as one line in the material, for the subject: first -1, last 1 (a single point 1).
static void markAsLine(std::vector<Vertex*>* pLine, int materialN, int subjN) {
    for (size_t pointN = 0; pointN < pLine->size(); pointN++) {
        Vertex* pVertex = (*pLine)[pointN];
        pVertex->lineMark = pointN + 1 == pLine->size() ? 1 : (pointN == 0 ? -1 : 0);
        pVertex->subjN = subjN;
        pVertex->materialN = materialN;
        pVertex->flag = 0;
    }
}

// ---- points2mesh: one point ----

// Drops the point onto the first facing target that holds it: x, y, z and normal from the surface, the
// texture coordinates its own. Returns true when a target took it.
static bool dropOntoTargets(Vertex* pPoint, const TargetPolygons& targets, TargetTree* pTree) {
    float x = pPoint->aPos[0];
    float y = pPoint->aPos[1];
    auto takesPoint = [&](int targetN) {
        const Polygon* pQ = targets[targetN].get();
        if (x < pQ->bbMin[0] || x > pQ->bbMax[0] || y < pQ->bbMin[1] || y > pQ->bbMax[1] || !pQ->isPointInside(x, y))
            return false;
        Polygon r;
        if (r.addPointInside(x, y, pQ) < 1)
            return false;
        const Vertex* pOnSurface = r.vertices[0];
        for (int axisN = 0; axisN < 3; axisN++) {
            pPoint->aPos[axisN] = pOnSurface->aPos[axisN];
            pPoint->aNormal[axisN] = pOnSurface->aNormal[axisN];
        }
        return true;
    };
    return pTree->firstAcceptingAt(x, y, takesPoint) >= 0;
}

// ---- the tags ----

// <a2mesh wh=.. (placement: the frame) (selection: the targets) xywh=.. flip=.. xywh2nm=.. detachBy=.. />
// a rectangle laid onto the selected triangles under it, as pieces of the current group
// NOTE: there is no depth test: every selected triangle that faces the rectangle and lies under it gets
// a piece, also one hidden behind another. A decal needs its targets narrowed ("markedAs", a box, a group),
// or it lands on every surface under it, the far side of a body too.
int ModelLoader::processTag_a2mesh() {
    ModelBuilder* pMB = pModelBuilder;
    if (currentMaterial() == nullptr)
        return logTagError(__func__, "no current material");
    float wh[2] = {0, 0};
    if (getFloatArray(wh, 2, "wh", currentTag) < 1 || !(wh[0] > 0) || !(wh[1] > 0))
        return logEmptyProjection(currentTag, fullPath);  // no rectangle to project
    ProjectionTargets targets;
    selectTargets(&targets, pMB, currentTag);
    if (enterFrame(&targets) < 0)
        return logTagError(__func__, "placement cannot be inverted (a scale of 0?)");
    Polygon rectangle;
    rectangle.setRectangle(wh[0], wh[1]);
    OwnedMesh pieces;
    cutPieces(targets, rectangle, &pieces);
    if (pieces.vertices.size() < 3)
        return logEmptyProjection(currentTag, fullPath);
    setFlags(&pieces, 0);
    setPieceMaterials(pMB, pMaterialAdjust, &pieces);
    TexCoordsRect tc;
    TexCoordsRect tc2nm;
    bool hasTC = false;
    bool has2nm = false;
    readTexCoordsRects(&tc, &tc2nm, pMB->materialsList[pieces.vertices[0]->materialN], &hasTC, &has2nm);
    setPlanarTexCoords(&pieces.vertices, "front", hasTC ? &tc : nullptr, has2nm ? &tc2nm : nullptr);
    detachVertices(&pieces.vertices, readDetachBy(currentTag));
    transformVerticesByMatrix(&pieces.vertices, targets.toModel, targets.gt.rotated);
    return appendCopies(pMB, &pMB->vertices, &pMB->triangles, &pieces.vertices, &pieces.triangles) < 0 ? -1 : 1;
}

// <line2mesh (placement: the frame) (selection: the targets) detachBy=.. />  the points of the current group
// (a line being built, written in frame coordinates) replaced by a line that runs over the targets' surface
int ModelLoader::processTag_line2mesh() {
    ModelBuilder* pMB = pModelBuilder;
    ProjectionTargets targets;
    selectTargets(&targets, pMB, currentTag);
    if (targets.selectedVerticesN == 0) {
        logMessage("ERROR in ModelLoader::processTag_line2mesh: vx1 size=0. %s\n", currentTag.c_str());
        return -1;
    }
    const Group* pGroup = pMB->pCurGroup;
    int firstN = pGroup != nullptr ? pGroup->firstVertexN : 0;
    if (pGroup == nullptr || firstN < 0 || firstN >= static_cast<int>(pMB->vertices.size()))
        return logTagError(__func__, "no points in the current group");
    if (groupTrianglesNameItsVertices(pMB, pGroup))
        return logTagError(__func__, "triangles of the current group use its points");
    if (enterFrame(&targets) < 0)
        return logTagError(__func__, "placement cannot be inverted (a scale of 0?)");
    // The points stay in the builder until the line is known to replace them.
    std::vector<Vertex*> points(pMB->vertices.begin() + firstN, pMB->vertices.end());
    TargetPolygons polygons = facingTargetPolygons(targets);
    TargetTree tree(polygons);
    OwnedMesh line;
    for (size_t pointN = 0; pointN + 1 < points.size(); pointN++) {
        size_t joinedN = line.vertices.size();
        drapeSegment(points[pointN], points[pointN + 1], polygons, &tree, &line.vertices);
        snapAndJoin(&line.vertices, joinedN);
        // the line only grows: once past the room, it stops here rather than fill the memory
        int growthN = static_cast<int>(line.vertices.size()) - static_cast<int>(points.size());
        if (growthN > 0 && checkVertexRoom(__func__, growthN) < 0)
            return -1;
    }
    if (line.vertices.empty() && points.size() > 1)
        return logTagError(__func__, "no target triangle under the line, its points stay");
    int lineMaterialN = points[0]->materialN;
    markAsLine(&line.vertices, lineMaterialN, pMB->usingSubjN);
    detachVertices(&line.vertices, readDetachBy(currentTag));
    transformVerticesByMatrix(&line.vertices, targets.toModel, targets.gt.rotated);
    for (Vertex* pPoint : points)
        delete pPoint;
    pMB->vertices.resize(firstN);
    appendCopies(pMB, &pMB->vertices, nullptr, &line.vertices, nullptr);
    return 1;
}

// <do=points2mesh (placement: the frame) (selection: the targets) detachBy=.. />  every point of the current
// group (written in frame coordinates) dropped onto the facing target surface under it
int ModelLoader::processTag_points2mesh() {
    ModelBuilder* pMB = pModelBuilder;
    if (pMB->pCurGroup == nullptr)
        return logTagError(__func__, "no current group");
    ProjectionTargets targets;
    selectTargets(&targets, pMB, currentTag);
    if (enterFrame(&targets) < 0)
        return logTagError(__func__, "placement cannot be inverted (a scale of 0?)");
    TargetPolygons polygons = facingTargetPolygons(targets);
    TargetTree tree(polygons);
    for (size_t vertexN = std::max(pMB->pCurGroup->firstVertexN, 0); vertexN < pMB->vertices.size(); vertexN++)
        if (!dropOntoTargets(pMB->vertices[vertexN], polygons, &tree))
            logMessage("ERROR in ModelLoader::processTag_points2mesh: point out of range, tag %s\n   file: %s\n",
                       currentTag.c_str(), fullPath.c_str());
    // The points, in frame coordinates, go to model space like the current group they are.
    GroupTransform group;
    group.pGroup = pMB->pCurGroup;
    group.flagSelection(&pMB->vertices, &pMB->triangles);
    detachVertices(&pMB->vertices, readDetachBy(currentTag), group.fromVertexN);
    transformVerticesByMatrix(&pMB->vertices, targets.toModel, targets.gt.rotated, group.fromVertexN);
    return 1;
}
