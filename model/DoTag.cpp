// DoTag: the loader's handler of the "do" tag (and of the actions "clone" runs on its copy): the tag's
// selection, then the action it names: normals computed or welded (builder/Normals.cpp), set or aimed from
// the tag's vector, a mirror, points draped onto a surface, or by default the tag's placement.
// Selection and placement are model/GroupTransform.h; every walk starts where the selection starts.
#include <string>
#include <vector>

#include "builder/ModelBuilder.h"
#include "data/TextUtils.h"
#include "model/GroupTransform.h"
#include "model/Material.h"
#include "model/ModelLoader.h"

static const int GL_LINE_STRIP_CODE = 3;

// ---- normals from the tag's vector ----

// What a normal action makes of the vector xyz for a vertex, before it is made unit length.
enum class NormalAim {
    along,     // "set": xyz itself
    toward,    // "normalsTo": from the vertex to the point xyz
    awayFrom,  // "normalsFrom": from the point xyz to the vertex
    bentBy,    // "normalsD": the vertex's normal plus xyz
};

// Gives every selected vertex, from the last to the first, the unit vector the aim makes; a vertex whose
// vector has no direction (a zero xyz, the vertex at the point itself) keeps its normal.
static void aimNormals(ModelBuilder* pMB, const GroupTransform& gt, NormalAim aim) {
    const float* xyz = gt.xyz;
    for (int vertexN = static_cast<int>(pMB->vertices.size()) - 1; vertexN >= gt.fromVertexN; vertexN--) {
        Vertex* pVertex = pMB->vertices[vertexN];
        if (pVertex->flag < 0)
            continue;
        float direction[3];
        for (int axisN = 0; axisN < 3; axisN++) {
            float pos = pVertex->aPos[axisN];
            switch (aim) {
            case NormalAim::along: direction[axisN] = xyz[axisN]; break;
            case NormalAim::toward: direction[axisN] = xyz[axisN] - pos; break;
            case NormalAim::awayFrom: direction[axisN] = pos - xyz[axisN]; break;
            case NormalAim::bentBy: direction[axisN] = pVertex->aNormal[axisN] + xyz[axisN]; break;
            }
        }
        normalizeInto(pVertex->aNormal, direction);
    }
}

// The normal actions: an action containing "normal" and "calc", "merge" or "set" (in that order of
// precedence), or one of "normalsTo", "normalsFrom", "normalsD"; any other does nothing. Returns 1.
static int applyNormalAction(ModelBuilder* pMB, const GroupTransform& gt, const std::string& action) {
    if (action.find("calc") != std::string::npos)
        pMB->calcNormals(gt.fromVertexN, gt.fromTriangleN);
    else if (action.find("merge") != std::string::npos)
        pMB->mergeNormals(gt.fromVertexN);
    else if (action.find("set") != std::string::npos)
        aimNormals(pMB, gt, NormalAim::along);
    else if (action == "normalsTo")
        aimNormals(pMB, gt, NormalAim::toward);
    else if (action == "normalsFrom")
        aimNormals(pMB, gt, NormalAim::awayFrom);
    else if (action == "normalsD")
        aimNormals(pMB, gt, NormalAim::bentBy);
    return 1;
}

// ---- the mirror ----

// The number of axes the vector mirrors: those whose component is not 0.
static int mirroredAxesN(const float* xyz) {
    return (xyz[0] != 0 ? 1 : 0) + (xyz[1] != 0 ? 1 : 0) + (xyz[2] != 0 ? 1 : 0);
}

// True when the vertex is selected and its material draws line strips.
static bool isSelectedLineStripPoint(const ModelBuilder* pMB, const Vertex* pVertex) {
    if (pVertex->flag < 0 || pVertex->materialN < 0 ||
        pVertex->materialN >= static_cast<int>(pMB->materialsList.size()))
        return false;
    return pMB->materialsList[pVertex->materialN]->primitiveType == GL_LINE_STRIP_CODE;
}

// Reverses the points at [firstN, lastN] in place. The line marks stay with the places: the strip's new
// first point is marked first and its new last point last, as negating the marks of a whole strip does.
static void reverseStrip(std::vector<Vertex*>* pVertices, int firstN, int lastN) {
    std::vector<int> lineMarks;
    for (int vertexN = firstN; vertexN <= lastN; vertexN++)
        lineMarks.push_back((*pVertices)[vertexN]->lineMark);
    for (int lowN = firstN, highN = lastN; lowN < highN; lowN++, highN--)
        std::swap((*pVertices)[lowN], (*pVertices)[highN]);
    for (int vertexN = firstN; vertexN <= lastN; vertexN++)
        (*pVertices)[vertexN]->lineMark = lineMarks[vertexN - firstN];
}

// Reverses every selected line strip on its own, within its own places: a strip is a run of consecutive
// selected line-strip points from a first point (line mark -1) to a last point (line mark 1), or the part
// of one the selection holds. Reversing all selected points as one sequence would swap the strips and
// split a strip wherever other vertices stand between them.
static void reverseLineStrips(ModelBuilder* pMB, int firstN) {
    std::vector<Vertex*>& vertices = pMB->vertices;
    int verticesN = static_cast<int>(vertices.size());
    int vertexN = firstN;
    while (vertexN < verticesN) {
        if (!isSelectedLineStripPoint(pMB, vertices[vertexN])) {
            vertexN++;
            continue;
        }
        int stripFirstN = vertexN;
        while (vertices[vertexN]->lineMark <= 0 && vertexN + 1 < verticesN &&
               isSelectedLineStripPoint(pMB, vertices[vertexN + 1]) && vertices[vertexN + 1]->lineMark >= 0)
            vertexN++;
        forgetVertexMarksFrom(&pMB->marksIndex, stripFirstN);
        reverseStrip(&vertices, stripFirstN, vertexN);
        vertexN++;
    }
}

// "reflect": mirrors the selected positions and normals on every axis whose xyz component is not 0; an odd
// number of mirrored axes turns the selected triangles (so that their fronts stay outside) and reverses the
// selected line strips. Returns 1.
static int mirrorSelection(ModelBuilder* pMB, const GroupTransform& gt) {
    const float* xyz = gt.xyz;
    for (int vertexN = static_cast<int>(pMB->vertices.size()) - 1; vertexN >= gt.fromVertexN; vertexN--) {
        Vertex* pVertex = pMB->vertices[vertexN];
        if (pVertex->flag < 0)
            continue;
        for (int axisN = 0; axisN < 3; axisN++) {
            if (xyz[axisN] == 0)
                continue;
            pVertex->aPos[axisN] = -pVertex->aPos[axisN];
            pVertex->aNormal[axisN] = -pVertex->aNormal[axisN];
        }
    }
    if (mirroredAxesN(xyz) % 2 == 0)
        return 1;
    flipTriangles(&pMB->triangles, gt.fromTriangleN);
    reverseLineStrips(pMB, gt.fromVertexN);
    return 1;
}

// ---- the tag ----

// <do=action xyz=.. applyTo=.. (selection and placement attributes) />  an action on the selection: normal
// actions, "reflect", "points2mesh"; any other (also none) places the selection, graded when "applyTo" is given
int ModelLoader::processTag_do() {
    ModelBuilder* pMB = pModelBuilder;
    GroupTransform gt;
    fillGroupTransform(&gt, pMB, currentTag);
    gt.flagBuilderSelection(pMB, true);
    std::string action = fieldText(gt.action, sizeof(gt.action));
    if (action.find("normal") != std::string::npos)
        return applyNormalAction(pMB, gt, action);  // the normals are the result: no placement after them
    if (action == "reflect") {
        mirrorSelection(pMB, gt);
        gt.transformVertices(&pMB->vertices);
        return 1;
    }
    if (action == "points2mesh")
        return processTag_points2mesh();
    if (gt.applyTo[0] != 0)
        gt.transformVerticesGraded(&pMB->vertices);
    else
        gt.transformVertices(&pMB->vertices);
    return 1;
}

// The action "points2mesh" (processTag_points2mesh) lives beside the other projections, in MeshProjection.cpp.
