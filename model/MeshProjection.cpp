// MeshProjection: the loader's handlers that lay things onto geometry already built: "a2mesh" (a decal
// rectangle cut to the target triangles under it), "line2mesh" (the points of a line draped over them) and
// the "do" action "points2mesh" (points dropped onto them). All three work in the projection frame that
// the tag's placement makes: the targets are carried into it with the inverse matrix, looked at along its
// -Z, clipped in XY by model/Polygon.h, and the results carried back with the matrix.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Diagnostics.h"
#include "app/Math3D.h"
#include "builder/ModelBuilder.h"
#include "data/ListUtils.h"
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

// A target triangle: the indices of its corners in the builder's vertex list, and their places in the
// selection's list of selected vertices (where their frame positions are).
struct TargetTriangle {
    int idx[3];
    int slots[3];
};

// What a projection's selection took: the selected vertices, and the builder's selected triangles whose
// corners are all selected (one with a corner left out is no target, as a copy of the selection would leave
// it out). A selection by mark takes them from the builder's marks index, visiting no other record. The
// walks over the targets read these compact lists, not the records spread over the memory, and the loader
// keeps them for the projection tags that follow while the model does not change: a run of decals over one
// selection gathers it once.
// NOTE: a selection by mark, and a tag that takes a kept selection, set no flags: the records keep those of
// the last selection that walked.
struct TargetSelection {
    GroupTransform gt;                       // the record it was made with: what it selected by
    bool wholeLists = false;                 // GroupTransform::walkWholeLists when it was made
    size_t verticesN = 0;                    // the sizes of the builder's lists then
    size_t trianglesN = 0;
    int fromVertexN = 0;                     // where the selection began
    std::vector<int> selectedNs;             // the selected vertices, ascending
    int selectedVerticesN = 0;
    std::vector<TargetTriangle> triangles;   // the builder's, in list order
};

// Selections the loader keeps at most: a run of decals alternates between a few. Each holds a byte a vertex
// and three indices a target.
static const size_t keptSelectionsN = 4;

// What a projection projects onto: its selection, the tag's placement, the matrices of its frame and where
// the selected vertices lie in it. Only the triangles that get past the cheap tests on these positions get
// copies of their corners, carried into the frame.
struct ProjectionTargets {
    GroupTransform gt;
    float toModel[16];                                // the placement: frame to model space
    float toFrame[16];                                // its inverse
    const std::vector<Vertex*>* pVertices = nullptr;  // the builder's, not owned
    std::shared_ptr<const TargetSelection> pSelection;
    // x, y, z in the frame of each selected vertex, in the order of selectedNs: the loader's buffer, so that
    // the memory of one tag's positions serves the next.
    std::vector<float>* pFramePositions = nullptr;
};

// The target triangles that face the viewer of the frame (+Z), from the last to the first, which a line or
// points can land on, and their XY boxes in the frame. Where a segment or a point meets a target goes by the
// positions of its corners alone: it is found on the target's shape, made from the frame positions, and
// only a target that gives a point builds its polygon of whole corners. A line over thousands of stacked
// triangles then copies the records of those its points come from, not of every one it crosses.
struct FacingTargets {
    const ProjectionTargets* pTargets = nullptr;
    std::vector<TargetTriangle> triangles;
    std::vector<TargetBox> boxes;
    std::vector<std::unique_ptr<Polygon>> polygons;  // null until built
    Polygon shape;                                   // the last target's shape

    // The target's closed polygon in the frame, built on first use.
    const Polygon& polygon(int targetN);
    // The target's closed polygon with its corners' positions only, valid until the next call.
    const Polygon& shapeOf(int targetN);
    // Builds now the polygons of the targets with a corner from firstVertexN on: records that are about to
    // change (points dropped in place) must be copied as they are before the change.
    void buildPolygonsOnVerticesFrom(int firstVertexN);
};

// ---- helpers: the frame and the targets ----

// Sets the flag of every record of the lists.
static void setFlags(OwnedMesh* pMesh, int flag) {
    for (Vertex* pVertex : pMesh->vertices)
        pVertex->flag = flag;
    for (Triangle* pTriangle : pMesh->triangles)
        pTriangle->flag = flag;
}

// Adds the triangle to the targets when its corners are all selected: placed in the loader's vertexSlots.
static void addTargetWhenCornersSelected(TargetSelection* pSelection, const Triangle* pTriangle,
                                         const std::vector<int>& vertexSlots) {
    TargetTriangle target;
    for (int cornerN = 0; cornerN < 3; cornerN++) {
        int vertexN = target.idx[cornerN] = pTriangle->idx[cornerN];
        if (vertexN < 0 || vertexN >= static_cast<int>(vertexSlots.size()) || vertexSlots[vertexN] < 0)
            return;
        target.slots[cornerN] = vertexSlots[vertexN];
    }
    pSelection->triangles.push_back(target);
}

// Selects the vertices by walking the range the record reaches, flagging them as flagSelection does.
static void walkVertices(TargetSelection* pSelection, const GroupTransform& record, ModelBuilder* pMB) {
    TargetSelection& selection = *pSelection;
    int verticesN = static_cast<int>(selection.verticesN);
    VertexSelection vertexTests;
    vertexTests.prepare(record, verticesN);
    int firstN = selection.fromVertexN = selection.gt.fromVertexN = vertexTests.walkFromN;
    // the parts of the records the tests read: the marks only when they go by a mark
    size_t testedFromByte = vertexTests.byMark ? 0 : offsetof(Vertex, flag);
    for (int vertexN = firstN; vertexN < verticesN; vertexN++) {
        prefetchAhead(pMB->vertices, vertexN, testedFromByte, offsetof(Vertex, aNormal));
        Vertex* pVertex = pMB->vertices[vertexN];
        pVertex->flag = vertexTests.selects(pVertex, vertexN) ? 0 : -1;
        if (pVertex->flag >= 0)
            selection.selectedNs.push_back(vertexN);
    }
}

// Selects the triangles by walking the range the record reaches, flagging them as flagSelection does.
static void walkTriangles(TargetSelection* pSelection, const GroupTransform& record, ModelBuilder* pMB,
                          const std::vector<int>& vertexSlots) {
    TargetSelection& selection = *pSelection;
    int trianglesN = static_cast<int>(selection.trianglesN);
    TriangleSelection triangleTests;
    triangleTests.prepare(record, trianglesN);
    selection.gt.fromTriangleN = triangleTests.walkFromN;
    for (int triangleN = triangleTests.walkFromN; triangleN < trianglesN; triangleN++) {
        prefetchAhead(pMB->triangles, triangleN, record.markedAs[0] != 0 ? 0 : offsetof(Triangle, flag),
                      offsetof(Triangle, normal));
        Triangle* pTriangle = pMB->triangles[triangleN];
        pTriangle->flag = triangleTests.selects(pTriangle, triangleN) ? 0 : -1;
        if (pTriangle->flag >= 0)
            addTargetWhenCornersSelected(pSelection, pTriangle, vertexSlots);
    }
}

// Selects the vertices by mark through the builder's marks index: only those carrying the mark are visited,
// and read only for the place tests that are active. No flags are set: the projections read the
// selection's own lists.
static void selectVerticesByMark(TargetSelection* pSelection, const GroupTransform& record, ModelBuilder* pMB,
                                 std::vector<int>* pCarryingNs) {
    TargetSelection& selection = *pSelection;
    VertexSelection vertexTests;
    vertexTests.prepare(record, static_cast<int>(selection.verticesN));
    vertexNsCarrying(&pMB->marksIndex, pMB->vertices, record.markedAs, vertexTests.firstN, pCarryingNs);
    selection.fromVertexN = selection.gt.fromVertexN =
        pCarryingNs->empty() ? static_cast<int>(selection.verticesN) : pCarryingNs->front();
    bool byPlace = vertexTests.byBox || vertexTests.byDistance;
    for (int vertexN : *pCarryingNs)
        if (!byPlace || vertexTests.passesPlaceTests(pMB->vertices[vertexN]))
            selection.selectedNs.push_back(vertexN);
}

// Selects the triangles by mark through the builder's marks index, each read for its corners only.
static void selectTrianglesByMark(TargetSelection* pSelection, const GroupTransform& record, ModelBuilder* pMB,
                                  const std::vector<int>& vertexSlots, std::vector<int>* pCarryingNs) {
    TargetSelection& selection = *pSelection;
    TriangleSelection triangleTests;
    triangleTests.prepare(record, static_cast<int>(selection.trianglesN));
    triangleNsCarrying(&pMB->marksIndex, pMB->triangles, record.markedAs, triangleTests.firstN, pCarryingNs);
    selection.gt.fromTriangleN = pCarryingNs->empty() ? static_cast<int>(selection.trianglesN) : pCarryingNs->front();
    const std::vector<int>& carryingNs = *pCarryingNs;
    for (size_t n = 0; n < carryingNs.size(); n++) {
        if (n + prefetchAheadN < carryingNs.size())
            __builtin_prefetch(pMB->triangles[carryingNs[n + prefetchAheadN]]->idx);
        addTargetWhenCornersSelected(pSelection, pMB->triangles[carryingNs[n]], vertexSlots);
    }
}

// Places the selected vertices in the loader's vertexSlots (or, with toPlace false, clears their places).
static void placeSelectedVertices(const TargetSelection& selection, std::vector<int>* pVertexSlots, bool toPlace) {
    pVertexSlots->resize(std::max(pVertexSlots->size(), selection.verticesN), -1);
    for (size_t slotN = 0; slotN < selection.selectedNs.size(); slotN++)
        (*pVertexSlots)[selection.selectedNs[slotN]] = toPlace ? static_cast<int>(slotN) : -1;
}

// Selects with the record, as flagSelection does, and gathers what the selection took into the selection's
// lists (whose memory a recycled one keeps).
static void makeSelection(TargetSelection* pSelection, const GroupTransform& record, ModelLoader* pLoader) {
    ModelBuilder* pMB = pLoader->pModelBuilder;
    TargetSelection& selection = *pSelection;
    selection.gt = record;
    selection.wholeLists = GroupTransform::walkWholeLists;
    selection.verticesN = pMB->vertices.size();
    selection.trianglesN = pMB->triangles.size();
    selection.selectedNs.clear();
    selection.triangles.clear();
    bool byMarkIndex = record.markedAs[0] != 0 && !GroupTransform::walkWholeLists;
    std::vector<int> carryingNs;
    if (byMarkIndex)
        selectVerticesByMark(pSelection, record, pMB, &carryingNs);
    else
        walkVertices(pSelection, record, pMB);
    placeSelectedVertices(selection, &pLoader->vertexSlots, true);
    if (byMarkIndex)
        selectTrianglesByMark(pSelection, record, pMB, pLoader->vertexSlots, &carryingNs);
    else
        walkTriangles(pSelection, record, pMB, pLoader->vertexSlots);
    placeSelectedVertices(selection, &pLoader->vertexSlots, false);
    selection.selectedVerticesN = static_cast<int>(selection.selectedNs.size());
}

// Returns true when the kept selection is what the record would select now: made with the same selection
// fields over lists of the same sizes (the loader forgets its selections whenever a tag changes the model).
static bool selectsAsBefore(const TargetSelection& kept, const GroupTransform& record, const ModelBuilder* pMB) {
    const GroupTransform& before = kept.gt;
    return kept.wholeLists == GroupTransform::walkWholeLists && kept.verticesN == pMB->vertices.size() &&
           kept.trianglesN == pMB->triangles.size() && before.pGroup == record.pGroup &&
           std::memcmp(before.markedAs, record.markedAs, sizeof(record.markedAs)) == 0 &&
           std::memcmp(before.xyzMin, record.xyzMin, sizeof(record.xyzMin)) == 0 &&
           std::memcmp(before.xyzMax, record.xyzMax, sizeof(record.xyzMax)) == 0 &&
           std::memcmp(before.fromR, record.fromR, sizeof(record.fromR)) == 0 &&
           std::memcmp(before.toR, record.toR, sizeof(record.toR)) == 0 &&
           std::memcmp(before.refPoint, record.refPoint, sizeof(record.refPoint)) == 0;
}

// The loader's kept selection that the record would make now, or a new one, kept in place of the oldest.
// A full list's oldest selection, which the new one replaces, is filled again rather than freed: its lists
// keep their memory.
static std::shared_ptr<const TargetSelection> keptOrNewSelection(ModelLoader* pLoader, const GroupTransform& record) {
    std::vector<std::shared_ptr<TargetSelection>>& kept = pLoader->keptSelections;
    for (const std::shared_ptr<TargetSelection>& pKept : kept)
        if (selectsAsBefore(*pKept, record, pLoader->pModelBuilder))
            return pKept;
    std::shared_ptr<TargetSelection> pSelection;
    if (kept.size() >= keptSelectionsN) {
        pSelection = kept.front();
        kept.erase(kept.begin());
    }
    if (pSelection == nullptr || pSelection.use_count() > 1)
        pSelection = std::make_shared<TargetSelection>();
    makeSelection(pSelection.get(), record, pLoader);
    kept.push_back(pSelection);
    return pSelection;
}

// Fills the placement from the tag and selects the targets (the current group unless the tag says
// otherwise). Returns 1.
static int selectTargets(ProjectionTargets* pTargets, ModelLoader* pLoader, const std::string& tag) {
    ModelBuilder* pMB = pLoader->pModelBuilder;
    fillGroupTransform(&pTargets->gt, pMB, tag);
    pTargets->pSelection = keptOrNewSelection(pLoader, pTargets->gt);
    pTargets->pFramePositions = &pLoader->framePositions;
    pTargets->gt.fromVertexN = pTargets->pSelection->gt.fromVertexN;
    pTargets->gt.fromTriangleN = pTargets->pSelection->gt.fromTriangleN;
    pTargets->pVertices = &pMB->vertices;
    return 1;
}

// Builds the frame's matrices and finds where the selected vertices lie in the frame. 1 done, -1 when the
// placement cannot be inverted (a scale of 0 on an axis).
static int enterFrame(ProjectionTargets* pTargets) {
    GroupTransform* pGT = &pTargets->gt;
    pGT->buildTransformMatrix(pTargets->toModel, 1);
    if (invertMatrix(pTargets->toFrame, pTargets->toModel) < 0)
        return -1;
    const std::vector<int>& selectedNs = pTargets->pSelection->selectedNs;
    const std::vector<Vertex*>& vertices = *pTargets->pVertices;
    std::vector<float>& framePositions = *pTargets->pFramePositions;
    framePositions.resize(3 * selectedNs.size());
    for (size_t slotN = 0; slotN < selectedNs.size(); slotN++) {
        if (slotN + prefetchAheadN < selectedNs.size())
            __builtin_prefetch(&vertices[selectedNs[slotN + prefetchAheadN]]->aPos);
        float inFrame[4];
        multiplyMatrixByVector(inFrame, pTargets->toFrame, vertices[selectedNs[slotN]]->aPos, 1);
        for (int axisN = 0; axisN < 3; axisN++)
            framePositions[3 * slotN + axisN] = inFrame[axisN];
    }
    return 1;
}

// Where the selected vertex at that place of the selection lies in the frame (x, y, z).
static const float* framePosition(const ProjectionTargets& targets, int slotN) {
    return &(*targets.pFramePositions)[3 * slotN];
}

// The corners of the target triangle in the frame, in idx order.
static void frameCorners(const float* corners[3], const ProjectionTargets& targets, const TargetTriangle& target) {
    for (int cornerN = 0; cornerN < 3; cornerN++)
        corners[cornerN] = framePosition(targets, target.slots[cornerN]);
}

// Returns true when the target triangle faces +Z of the frame: its polygon would have a normal, pointing
// towards the viewer. Worked out from the frame positions, as the polygon's own normal is, without copying
// the corners.
static bool facesTheViewer(const ProjectionTargets& targets, const TargetTriangle& target) {
    const float* c[3];
    frameCorners(c, targets, target);
    float e1[3] = {c[1][0] - c[0][0], c[1][1] - c[0][1], c[1][2] - c[0][2]};
    float e2[3] = {c[2][0] - c[0][0], c[2][1] - c[0][1], c[2][2] - c[0][2]};
    float cross[3];
    crossProduct3(cross, e1, e2);
    // Corners that turn clockwise seen from +Z face away whatever the normal's length: it need not be found.
    if (!(cross[2] > 0))
        return false;
    float normal[3];
    return normalOfCorners(normal, c[0], c[1], c[2]) > 0 && normal[2] > 0;
}

// Fills Q with copies of the triangle's corners in idx order, carried into the frame, and closes it.
// 1 done, -1 when the triangle has no normal (corners on one line or repeated): such a triangle is no target.
static int buildTargetPolygon(Polygon* pQ, const ProjectionTargets& targets, const TargetTriangle& target) {
    const std::vector<Vertex*>& vertices = *targets.pVertices;
    const Vertex* corners[3] = {vertices[target.idx[0]], vertices[target.idx[1]], vertices[target.idx[2]]};
    pQ->setCornerCopies(corners, 3);
    for (Vertex* pCorner : pQ->vertices)
        pCorner->flag = 0;
    transformVerticesByMatrix(&pQ->vertices, targets.toFrame, targets.gt.rotated);
    return pQ->finalizePolygon();
}

// Gathers the target triangles that face +Z of the frame, from the last triangle to the first, with their boxes.
static void gatherFacingTargets(FacingTargets* pFacing, const ProjectionTargets& targets) {
    pFacing->pTargets = &targets;
    const std::vector<TargetTriangle>& triangles = targets.pSelection->triangles;
    for (auto pTarget = triangles.rbegin(); pTarget != triangles.rend(); ++pTarget) {
        if (!facesTheViewer(targets, *pTarget))
            continue;
        const float* corners[3];
        frameCorners(corners, targets, *pTarget);
        float bbMin[3];
        float bbMax[3];
        startBox(bbMin, bbMax);
        for (const float* corner : corners)
            widenBox(bbMin, bbMax, corner);
        TargetBox box;
        std::copy(bbMin, bbMin + 2, box.bbMin);
        std::copy(bbMax, bbMax + 2, box.bbMax);
        pFacing->triangles.push_back(*pTarget);
        pFacing->boxes.push_back(box);
    }
    pFacing->polygons.resize(pFacing->triangles.size());
}

const Polygon& FacingTargets::polygon(int targetN) {
    std::unique_ptr<Polygon>& pQ = polygons[targetN];
    if (pQ == nullptr) {
        pQ.reset(new Polygon());
        buildTargetPolygon(pQ.get(), *pTargets, triangles[targetN]);
    }
    return *pQ;
}

const Polygon& FacingTargets::shapeOf(int targetN) {
    const float* corners[3];
    frameCorners(corners, *pTargets, triangles[targetN]);
    shape.setCornerPositions(corners, 3);
    shape.finalizePolygon();
    return shape;
}

void FacingTargets::buildPolygonsOnVerticesFrom(int firstVertexN) {
    for (size_t targetN = 0; targetN < triangles.size(); targetN++) {
        const int* idx = triangles[targetN].idx;
        if (idx[0] >= firstVertexN || idx[1] >= firstVertexN || idx[2] >= firstVertexN)
            polygon(static_cast<int>(targetN));
    }
}

// Returns true when the two XY boxes overlap (touching counts), as two polygons' overlapsInXY.
static bool boxesOverlap(const Polygon& polygon, const TargetBox& box) {
    for (int axisN = 0; axisN < 2; axisN++)
        if (polygon.bbMin[axisN] > box.bbMax[axisN] || box.bbMin[axisN] > polygon.bbMax[axisN])
            return false;
    return true;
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
static bool missesBoxXY(const ProjectionTargets& targets, const TargetTriangle& target, const Polygon& polygon) {
    const float* corners[3];
    frameCorners(corners, targets, target);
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

// Returns true when the rectangle has a normal (a size too large for a float gives none, and cuts nothing)
// and the three corners lie inside it, edges included: the cut of a facing target keeps it whole.
static bool liesWhollyUnder(const Polygon& rectangle, const float* const corners[3]) {
    if (rectangle.normal[2] <= 0)
        return false;
    for (int cornerN = 0; cornerN < 3; cornerN++)
        if (!rectangle.isPointInside(corners[cornerN][0], corners[cornerN][1]))
            return false;
    return true;
}

// Returns true when the three corners of a fan's piece stand clearly apart around their centre, taken as
// Polygon::buildTriangles takes it: each two differ in direction from it by more than a thousandth of a
// radian, so that the fan keeps all three.
static bool standApartAroundCentre(const float* const corners[3]) {
    float cx = 0;
    float cy = 0;
    for (int cornerN = 0; cornerN < 3; cornerN++) {
        cx += corners[cornerN][0];
        cy += corners[cornerN][1];
    }
    cx /= 3;
    cy /= 3;
    double dx[3];
    double dy[3];
    for (int cornerN = 0; cornerN < 3; cornerN++) {
        dx[cornerN] = corners[cornerN][0] - cx;
        dy[cornerN] = corners[cornerN][1] - cy;
    }
    for (int a = 0; a < 3; a++) {
        int b = (a + 1) % 3;
        double cross = dx[a] * dy[b] - dy[a] * dx[b];
        double lengths = (dx[a] * dx[a] + dy[a] * dy[a]) * (dx[b] * dx[b] + dy[b] * dy[b]);
        if (!(cross * cross > 1e-6 * lengths))
            return false;
    }
    return true;
}

// The corners of the pieces that the targets wholly under the rectangle are sure to give: three for each
// target that faces the viewer with its corners inside the rectangle, standing apart. Never more than the
// cut gives, and found without copying a record: a decal that outgrows the model's room by this count alone
// is refused before anything is cut.
static int64_t surePieceCornersN(const ProjectionTargets& targets, const Polygon& rectangle) {
    int64_t cornersN = 0;
    for (const TargetTriangle& target : targets.pSelection->triangles) {
        const float* corners[3];
        frameCorners(corners, targets, target);
        if (liesWhollyUnder(rectangle, corners) && facesTheViewer(targets, target) && standApartAroundCentre(corners))
            cornersN += 3;
    }
    return cornersN;
}

// Cuts every target triangle, from the last to the first, to the rectangle and collects the pieces, until
// they outgrow the model's room: a decal that cannot be laid is not cut any further.
// A piece that leaves fewer than three distinct corners makes no triangle and is dropped with its corners.
static void cutPieces(const ProjectionTargets& targets, const Polygon& rectangle, const ModelBuilder* pMB,
                      OwnedMesh* pPieces) {
    Polygon q;
    Polygon r;
    const std::vector<TargetTriangle>& triangles = targets.pSelection->triangles;
    for (auto pTarget = triangles.rbegin(); pTarget != triangles.rend(); ++pTarget) {
        // a target facing away gives no piece: it is turned away before any copy is made for it
        if (missesBoxXY(targets, *pTarget, rectangle) || !facesTheViewer(targets, *pTarget))
            continue;
        // A target wholly under the rectangle is its own piece: its polygon is what the cut would collect.
        const float* corners[3];
        frameCorners(corners, targets, *pTarget);
        bool whole = liesWhollyUnder(rectangle, corners);
        if (whole) {
            buildTargetPolygon(&r, targets, *pTarget);
        } else {
            r.clearCorners();
            if (buildTargetPolygon(&q, targets, *pTarget) < 0 || r.xyIntersection(&rectangle, &q) < 3)
                continue;
        }
        if (r.buildTriangles() > 0)
            takePieces(pPieces, &r);
        if (!pMB->hasRoomForVertices(static_cast<int64_t>(pPieces->vertices.size())))
            return;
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
    int mtN = pMB->numberOfMaterial(adjusted);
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

// Returns v rounded to two decimals, halves away from zero.
static float roundToHundredths(float v) {
    return static_cast<float>(std::round(static_cast<double>(v) * 100) / 100);
}

// Returns true when the positions are equal on every axis (so never when one holds a NaN).
static bool samePosition(const float* a, const float* b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// A piece of a draped segment as the join sees it: its distance along the segment from its start, where it
// lies, and the target that gave it (the pieceN-th of its pieces over that target).
struct SegmentPiece {
    float distance;
    float pos[3];
    int targetN;
    int pieceN;
};

// Sets the piece's key, its XY distance from the segment's start, in aTangent[0]. Returns it.
static float setDistanceFrom(Vertex* pPiece, const Vertex* pFrom) {
    float dx = pPiece->aPos[0] - pFrom->aPos[0];
    float dy = pPiece->aPos[1] - pFrom->aPos[1];
    pPiece->aTangent[0] = std::sqrt(dx * dx + dy * dy);
    return pPiece->aTangent[0];
}

// The pieces of the segment over every target it reaches, in the targets' order and then their own, found on
// the targets' shapes.
static std::vector<SegmentPiece> findSegmentPieces(const Polygon& segment, FacingTargets* pTargets, TargetTree* pTree) {
    std::vector<SegmentPiece> pieces;
    Polygon r;
    for (int targetN : pTree->candidatesIn(segment.bbMin[0], segment.bbMin[1], segment.bbMax[0], segment.bbMax[1])) {
        if (boxesOverlap(segment, pTargets->boxes[targetN]) &&
            segmentOverTarget(&r, segment, pTargets->shapeOf(targetN)) > 0)
            for (size_t pieceN = 0; pieceN < r.vertices.size(); pieceN++) {
                Vertex* pPiece = r.vertices[pieceN];
                SegmentPiece piece = {setDistanceFrom(pPiece, segment.vertices[0]), {0, 0, 0}, targetN,
                                      static_cast<int>(pieceN)};
                std::copy(pPiece->aPos, pPiece->aPos + 3, piece.pos);
                pieces.push_back(piece);
            }
        r.clearCorners();
    }
    return pieces;
}

// Appends to the line, joined, the pieces of the segment between two points over the targets, in order along
// the segment (stably, by the key kept in aTangent[0]). Each point is snapped to 0.01 of the frame and dropped
// when it repeats the line's last point (where two pieces meet at a triangle edge, two segments at a point, or
// stacked targets give the same piece): the first point of such a run stays. Only the pieces that stay are
// made whole, from their targets' polygons: a segment over thousands of stacked targets makes mostly repeats.
static void drapeSegment(const Vertex* pFrom, const Vertex* pTo, FacingTargets* pTargets, TargetTree* pTree,
                         std::vector<Vertex*>* pLine) {
    Polygon segment;
    segment.addVertexCopy(pFrom);
    segment.addVertexCopy(pTo);
    segment.finalizeLine();
    std::vector<SegmentPiece> pieces = findSegmentPieces(segment, pTargets, pTree);
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const SegmentPiece& a, const SegmentPiece& b) { return a.distance < b.distance; });
    Polygon r;
    for (const SegmentPiece& piece : pieces) {
        float snapped[3];
        for (int axisN = 0; axisN < 3; axisN++)
            snapped[axisN] = roundToHundredths(piece.pos[axisN]);
        if (!pLine->empty() && samePosition(snapped, pLine->back()->aPos))
            continue;
        r.clearCorners();
        segmentOverTarget(&r, segment, pTargets->polygon(piece.targetN));
        Vertex* pPoint = new Vertex(*r.vertices[piece.pieceN]);
        setDistanceFrom(pPoint, pFrom);
        std::copy(snapped, snapped + 3, pPoint->aPos);
        pLine->push_back(pPoint);
    }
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
static bool dropOntoTargets(Vertex* pPoint, FacingTargets* pTargets, TargetTree* pTree) {
    float x = pPoint->aPos[0];
    float y = pPoint->aPos[1];
    Polygon r;
    auto takesPoint = [&](int targetN) {
        const TargetBox& box = pTargets->boxes[targetN];
        if (x < box.bbMin[0] || x > box.bbMax[0] || y < box.bbMin[1] || y > box.bbMax[1])
            return false;
        const Polygon& shape = pTargets->shapeOf(targetN);
        r.clearCorners();
        if (!shape.isPointInside(x, y) || r.addPointInside(x, y, &shape) < 1)
            return false;
        r.clearCorners();
        r.addPointInside(x, y, &pTargets->polygon(targetN));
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
        return changedNothing(logTagError(__func__, "no current material"));
    float wh[2] = {0, 0};
    if (getFloatArray(wh, 2, "wh", currentTag) < 1 || !(wh[0] > 0) || !(wh[1] > 0))
        return changedNothing(logEmptyProjection(currentTag, fullPath));  // no rectangle to project
    ProjectionTargets targets;
    selectTargets(&targets, this, currentTag);
    if (enterFrame(&targets) < 0)
        return changedNothing(logTagError(__func__, "placement cannot be inverted (a scale of 0?)"));
    Polygon rectangle;
    rectangle.setRectangle(wh[0], wh[1]);
    if (!pMB->checkRoomForCopies(surePieceCornersN(targets, rectangle)))
        return changedNothing(-1);
    OwnedMesh pieces;
    cutPieces(targets, rectangle, pMB, &pieces);
    if (pieces.vertices.size() < 3)
        return changedNothing(logEmptyProjection(currentTag, fullPath));
    if (!pMB->checkRoomForCopies(static_cast<int64_t>(pieces.vertices.size())))
        return changedNothing(-1);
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
    return appendRecords(pMB, &pieces.vertices, &pieces.triangles);
}

// <line2mesh (placement: the frame) (selection: the targets) detachBy=.. />  the points of the current group
// (a line being built, written in frame coordinates) replaced by a line that runs over the targets' surface
int ModelLoader::processTag_line2mesh() {
    ModelBuilder* pMB = pModelBuilder;
    ProjectionTargets targets;
    selectTargets(&targets, this, currentTag);
    if (targets.pSelection->selectedVerticesN == 0) {
        logMessage("ERROR in ModelLoader::processTag_line2mesh: vx1 size=0. %s\n", currentTag.c_str());
        return changedNothing(-1);
    }
    const Group* pGroup = pMB->pCurGroup;
    int firstN = pGroup != nullptr ? pGroup->firstVertexN : 0;
    if (pGroup == nullptr || firstN < 0 || firstN >= static_cast<int>(pMB->vertices.size()))
        return changedNothing(logTagError(__func__, "no points in the current group"));
    if (groupTrianglesNameItsVertices(pMB, pGroup))
        return changedNothing(logTagError(__func__, "triangles of the current group use its points"));
    if (enterFrame(&targets) < 0)
        return changedNothing(logTagError(__func__, "placement cannot be inverted (a scale of 0?)"));
    // The points stay in the builder until the line is known to replace them.
    std::vector<Vertex*> points(pMB->vertices.begin() + firstN, pMB->vertices.end());
    FacingTargets facing;
    gatherFacingTargets(&facing, targets);
    TargetTree tree(facing.boxes);
    OwnedMesh line;
    for (size_t pointN = 0; pointN + 1 < points.size(); pointN++) {
        drapeSegment(points[pointN], points[pointN + 1], &facing, &tree, &line.vertices);
        // the line only grows: once past the room, it stops here rather than fill the memory
        int growthN = static_cast<int>(line.vertices.size()) - static_cast<int>(points.size());
        if (growthN > 0 && checkVertexRoom(__func__, growthN) < 0)
            return changedNothing(-1);
    }
    if (line.vertices.empty() && points.size() > 1)
        return changedNothing(logTagError(__func__, "no target triangle under the line, its points stay"));
    int lineMaterialN = points[0]->materialN;
    markAsLine(&line.vertices, lineMaterialN, pMB->usingSubjN);
    detachVertices(&line.vertices, readDetachBy(currentTag));
    transformVerticesByMatrix(&line.vertices, targets.toModel, targets.gt.rotated);
    deleteRecords(&points);
    forgetVertexMarksFrom(&pMB->marksIndex, firstN);
    pMB->vertices.resize(firstN);
    appendRecords(pMB, &line.vertices, &line.triangles);
    return 1;
}

// <do=points2mesh (placement: the frame) (selection: the targets) detachBy=.. />  every point of the current
// group (written in frame coordinates) dropped onto the facing target surface under it
int ModelLoader::processTag_points2mesh() {
    ModelBuilder* pMB = pModelBuilder;
    if (pMB->pCurGroup == nullptr)
        return changedNothing(logTagError(__func__, "no current group"));
    ProjectionTargets targets;
    selectTargets(&targets, this, currentTag);
    if (enterFrame(&targets) < 0)
        return changedNothing(logTagError(__func__, "placement cannot be inverted (a scale of 0?)"));
    FacingTargets facing;
    gatherFacingTargets(&facing, targets);
    facing.buildPolygonsOnVerticesFrom(pMB->pCurGroup->firstVertexN);
    TargetTree tree(facing.boxes);
    for (size_t vertexN = std::max(pMB->pCurGroup->firstVertexN, 0); vertexN < pMB->vertices.size(); vertexN++)
        if (!dropOntoTargets(pMB->vertices[vertexN], &facing, &tree))
            logMessage("ERROR in ModelLoader::processTag_points2mesh: point out of range, tag %s\n   file: %s\n",
                       currentTag.c_str(), shownPath().c_str());
    // The points, in frame coordinates, go to model space like the current group they are.
    GroupTransform group;
    group.pGroup = pMB->pCurGroup;
    group.flagSelection(&pMB->vertices, &pMB->triangles);
    detachVertices(&pMB->vertices, readDetachBy(currentTag), group.fromVertexN);
    transformVerticesByMatrix(&pMB->vertices, targets.toModel, targets.gt.rotated, group.fromVertexN);
    return 1;
}
