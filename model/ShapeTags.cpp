// ShapeTags: the loader's handlers of the tags that build and place shapes: "a" (faces of the current shape,
// with inner sides), "clone" and "/clone" (whose copy then gets the "do" processing of DoTag.cpp) and
// "a2group" (texture coordinates over a selection).
// The faces come from the builder (builder/BoxFaces.cpp and its neighbours); placement is model/GroupTransform.h.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/Diagnostics.h"
#include "builder/ModelBuilder.h"
#include "data/TextUtils.h"
#include "model/AuthorWarnings.h"
#include "model/GroupTransform.h"
#include "model/Material.h"
#include "model/ModelLoader.h"

// Selects everything from the group's first indices on (everything when there is no group).
static void selectGroup(GroupTransform* pGT, ModelBuilder* pMB, Group* pGroup) {
    pGT->setDefaults();
    pGT->pGroup = pGroup;
    pGT->flagSelection(&pMB->vertices, &pMB->triangles);
}

// The vertices the group holds, from its first on (the whole list when there is no group).
static int64_t groupVerticesN(const ModelBuilder* pMB, const Group* pGroup) {
    int64_t verticesN = static_cast<int64_t>(pMB->vertices.size());
    int64_t firstN = pGroup != nullptr ? std::min<int64_t>(std::max(pGroup->firstVertexN, 0), verticesN) : 0;
    return verticesN - firstN;
}

// Turns the current group inside out: its triangles face the other way and its normals are negated.
static void turnCurrentGroupInsideOut(ModelBuilder* pMB) {
    GroupTransform gt;
    selectGroup(&gt, pMB, pMB->pCurGroup);
    flipTriangles(&pMB->triangles, gt.fromTriangleN);
    for (size_t vertexN = gt.fromVertexN; vertexN < pMB->vertices.size(); vertexN++) {
        Vertex* pVertex = pMB->vertices[vertexN];
        if (pVertex->flag < 0)
            continue;
        for (int axisN = 0; axisN < 3; axisN++)
            pVertex->aNormal[axisN] = -pVertex->aNormal[axisN];
    }
}

// Appends a reversed copy of the last closed group (of everything when none was closed) to the current group.
static void appendReversedCopyOfLastClosedGroup(ModelBuilder* pMB) {
    GroupTransform gt;
    selectGroup(&gt, pMB, pMB->pLastClosedGroup);
    if (appendCopies(pMB, &pMB->vertices, &pMB->triangles, &pMB->vertices, &pMB->triangles, gt.fromVertexN,
                     gt.fromTriangleN) < 0)
        return;
    turnCurrentGroupInsideOut(pMB);
}

// The material adjustment a side item names: "in" and "inner" none, "in:name" and "inner:name" the name,
// any other text the whole text.
static std::string sideAdjustName(const std::string& item) {
    if (item == "in" || item == "inner")
        return "";
    if (item.compare(0, 6, "inner:") == 0)
        return trimString(item.substr(6));
    if (item.compare(0, 3, "in:") == 0)
        return trimString(item.substr(3));
    return item;
}

// Gives everything of the current group the current material adjusted by the adjustment.
static void adjustCurrentGroupMaterial(ModelBuilder* pMB, const Material* pCurrent, const MaterialAdjust* pAdjust) {
    Material adjusted = *pCurrent;
    applyMaterialAdjust(&adjusted, pAdjust);
    int mtN = pMB->numberOfMaterial(adjusted);
    if (mtN == pMB->usingMaterialN)
        return;
    for (size_t vertexN = pMB->pCurGroup->firstVertexN; vertexN < pMB->vertices.size(); vertexN++)
        pMB->vertices[vertexN]->materialN = mtN;
    for (size_t triangleN = pMB->pCurGroup->firstTriangleN; triangleN < pMB->triangles.size(); triangleN++)
        pMB->triangles[triangleN]->materialN = mtN;
}

int ModelLoader::readTexCoordsRect(TexCoordsRect* pTC, const std::string& prefix, int textureN) {
    float xywh[4] = {0, 0, 1, 1};
    std::string flip = getStringValue("flip" + prefix, currentTag);
    if (varExists("xywh" + prefix, currentTag)) {
        if (getFloatArray(xywh, 4, "xywh" + prefix, currentTag) > 0)
            setTexCoordsRect(pTC, textureN, xywh[0], xywh[1], xywh[2], xywh[3], flip.c_str());
        return 1;
    }
    if (!varExists("xywh" + prefix + "_GL", currentTag))
        return 0;
    getFloatArray(xywh, 4, "xywh" + prefix + "_GL", currentTag);
    pTC->x = xywh[0];
    pTC->y = xywh[1];
    pTC->w = xywh[2];
    pTC->h = xywh[3];
    copyText(pTC->flip, sizeof(pTC->flip), flip);
    return 1;
}

int ModelLoader::readTexCoordsRects(TexCoordsRect* pTC, TexCoordsRect* pTC2nm, const Material* pMt,
                                    bool* pHasTC, bool* pHas2nm) {
    // Without a current material, or one naming a texture that is not loaded, the rectangles stay whole.
    int colorTextureN = -1;
    int normalMapN = -1;
    if (pMt != nullptr) {
        colorTextureN = pMt->uTex1mask >= 0 ? pMt->uTex1mask : pMt->uTex0;
        normalMapN = pMt->uTex2nm;
    }
    *pHasTC = readTexCoordsRect(pTC, "", colorTextureN) > 0;
    *pHas2nm = readTexCoordsRect(pTC2nm, "2nm", normalMapN) > 0;
    return 1;
}

int ModelLoader::buildShapeSides(const VirtualShape& shape) {
    ModelBuilder* pMB = pModelBuilder;
    const Material* pCurrent = currentMaterial();
    std::vector<std::string> items = splitString(fieldText(shape.side, sizeof(shape.side)), ",");
    for (size_t itemN = 0; itemN < items.size(); itemN++) {
        const std::string& item = items[itemN];
        if (itemN == 0) {
            if (item.compare(0, 2, "in") == 0)
                turnCurrentGroupInsideOut(pMB);
        } else {
            pMB->releaseGroup();
            pMB->lockGroup();
            appendReversedCopyOfLastClosedGroup(pMB);
        }
        std::string adjustName = sideAdjustName(item);
        if (adjustName.empty() || pCurrent == nullptr)
            continue;
        MaterialAdjust* pAdjust = findMaterialAdjust(adjustName, &pRootModelBuilder->materialAdjustsList);
        if (pAdjust == nullptr) {
            logMessage("ERROR in ModelLoader::processTag_a, %s not found, %s\n", adjustName.c_str(),
                       currentTag.c_str());
            return -1;
        }
        adjustCurrentGroupMaterial(pMB, pCurrent, pAdjust);
    }
    return 1;
}

// <a=front,top,... mark=.. xywh=.. flip=.. (shape attributes) (placement attributes) side=",in:dark" />
// faces of the current shape, with inner sides, placed together
int ModelLoader::processTag_a() {
    ModelBuilder* pMB = pModelBuilder;
    pMB->lockGroup();
    pMB->lockGroup();
    if (varExists("mark", currentTag))
        addMarks(pMB->pCurGroup->marks, getStringValue("mark", currentTag));
    std::vector<std::string> faceNames = splitString(getStringValue("a", currentTag), ",");
    TexCoordsRect tc;
    TexCoordsRect tc2nm;
    bool hasTC = false;
    bool has2nm = false;
    readTexCoordsRects(&tc, &tc2nm, currentMaterial(), &hasTC, &has2nm);
    VirtualShape shape = pMB->pCurVShape != nullptr ? *pMB->pCurVShape : VirtualShape();
    readShapeProps(&shape, &pMB->numbersMap, currentTag);
    if (authorWarningsOn)
        warnOfUnknownFaces(shape, faceNames);
    bool typeBuildsFaces = true;
    for (const std::string& faceName : faceNames)
        if (pMB->buildShapeFace(faceName, &shape, hasTC ? &tc : nullptr, has2nm ? &tc2nm : nullptr) < 0)
            typeBuildsFaces = false;
    if (!typeBuildsFaces)
        logTagError(__func__, "shape type " + fieldText(shape.type, sizeof(shape.type)) + " builds nothing");
    if (buildShapeSides(shape) < 0) {
        // The faces stay where they were built; both groups close, so later closing tags stay paired.
        pMB->releaseGroup();
        pMB->releaseGroup();
        return -1;
    }
    pMB->releaseGroup();
    transformCurrentGroup();
    pMB->releaseGroup();
    return 1;
}

// <clone=reflect mark=.. (placement attributes) > ... </clone do=..>  a copy of the last closed group, placed;
// tags between the two add to the copy, the closing tag places the whole copy
int ModelLoader::processTag_clone() {
    ModelBuilder* pMB = pModelBuilder;
    bool opening = tagName == "clone";
    if (opening) {
        // The copy is the whole group, every vertex from its first on: a model without room for them is
        // told so before any walk over a group that may fill it.
        bool hasRoom = pMB->checkRoomForCopies(groupVerticesN(pMB, pMB->pLastClosedGroup));
        GroupTransform gt;
        if (hasRoom)
            selectGroup(&gt, pMB, pMB->pLastClosedGroup);
        pMB->lockGroup();
        std::string marks = getStringValue("mark", currentTag);
        if (!marks.empty())
            addMarks(pMB->pCurGroup->marks, marks);
        if (hasRoom)
            appendCopies(pMB, &pMB->vertices, &pMB->triangles, &pMB->vertices, &pMB->triangles, gt.fromVertexN,
                         gt.fromTriangleN);
    } else if (!fileGroupOpen()) {
        return logTagError(__func__, "no clone open in this file");
    }
    processTag_do();
    if (!opening || closedTag)
        pMB->releaseGroup();
    return 1;
}

// <a2group=front xywh=.. flip=.. xywh2nm=.. (selection attributes) />  planar texture coordinates over the selection
int ModelLoader::processTag_a2group() {
    ModelBuilder* pMB = pModelBuilder;
    GroupTransform gt;
    fillGroupTransform(&gt, pMB, currentTag);
    gt.flagBuilderSelection(pMB, false);
    TexCoordsRect tc;
    TexCoordsRect tc2nm;
    bool hasTC = false;
    bool has2nm = false;
    readTexCoordsRects(&tc, &tc2nm, currentMaterial(), &hasTC, &has2nm);
    setPlanarTexCoords(&pMB->vertices, getStringValue("a2group", currentTag), hasTC ? &tc : nullptr,
                       has2nm ? &tc2nm : nullptr, gt.fromVertexN);
    return 1;
}
