// GroupTransform: reading the placement attributes, selecting by group, mark, box and axis distance,
// the placement matrix (plain and graded), "headZto", "align", and the marks texts.
// Matrices are column-major 4x4 (app/Math3D.h); each step multiplies on the right, so it acts first.
#include "model/GroupTransform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "app/Diagnostics.h"
#include "app/Math3D.h"
#include "builder/ModelBuilder.h"
#include "data/TextUtils.h"
#include "data/XMLparser.h"
#include "model/Material.h"

static const float farAway = 1000000;  // the bounds of a selection that selects everything
static const int marksSize = 128;

// Returns true when the text of the fixed field contains the word.
static bool fieldHas(const char* field, const char* word) {
    return std::strstr(field, word) != nullptr;
}

// m = m x translation by (x, y, z).
static void multiplyByTranslation(float* m, float x, float y, float z) {
    float translation[16];
    setIdentityMatrix(translation);
    translation[12] = x;
    translation[13] = y;
    translation[14] = z;
    multiplyMatrices(m, m, translation);
}

// m = m x scale by (x, y, z).
static void multiplyByScale(float* m, float x, float y, float z) {
    float scaling[16];
    setIdentityMatrix(scaling);
    scaling[0] = x;
    scaling[5] = y;
    scaling[10] = z;
    multiplyMatrices(m, m, scaling);
}

// Returns true when any of the three values differs from the given one.
static bool anyDiffers(const float* values, float from) {
    return values[0] != from || values[1] != from || values[2] != from;
}

// ---- the record ----

int GroupTransform::setDefaults() {
    *this = GroupTransform();
    return 1;
}

int GroupTransform::setMarkedAs(const std::string& name) {
    std::string markTag = "<" + name + ">";
    if (markTag.size() >= sizeof(markedAs)) {
        logMessage("ERROR in GroupTransform::setMarkedAs, name too long: %s\n", name.c_str());
        markTag = "<" + name.substr(0, sizeof(markedAs) - 3) + ">";  // still a whole mark tag
    }
    copyText(markedAs, sizeof(markedAs), markTag);
    return 1;
}

// ---- reading the attributes ----

// Selects the builder's vertices with the record as read so far and measures them. 1 done, 0 none selected.
static int measureSelection(GroupTransform* pGT, ModelBuilder* pMB) {
    pGT->flagBuilderSelection(pMB, false);
    return pGT->buildBoundingBox(&pMB->vertices);
}

// "scaleTo": the factors that give the selection the target sizes ("x" keeps the current size);
// an axis without extent gets 0. An empty selection or a wrong list leaves the scale.
static void readScaleTo(GroupTransform* pGT, ModelBuilder* pMB, const std::string& tag) {
    if (!XMLparser::varExists("scaleTo", tag) || measureSelection(pGT, pMB) < 1)
        return;
    float targets[3] = {pGT->bbSize[0], pGT->bbSize[1], pGT->bbSize[2]};
    if (XMLparser::getFloatArray(targets, 3, "scaleTo", tag) < 1)
        return;
    for (int axisN = 0; axisN < 3; axisN++)
        pGT->scale[axisN] = pGT->bbSize[axisN] != 0 ? targets[axisN] / pGT->bbSize[axisN] : 0;
}

// "sizeD": the factors that grow the selection by the increments. An "x" keeps the axis's factor, and so
// does an axis the selection has no extent on, which no factor can grow (logged when it was asked to).
// An empty selection or a wrong list leaves the scale.
static void readSizeD(GroupTransform* pGT, ModelBuilder* pMB, const std::string& tag) {
    float increments[3] = {NAN, NAN, NAN};
    if (XMLparser::getFloatArray(increments, 3, "sizeD", tag) < 1 || measureSelection(pGT, pMB) < 1)
        return;
    for (int axisN = 0; axisN < 3; axisN++) {
        if (std::isnan(increments[axisN]))
            continue;
        if (pGT->bbSize[axisN] != 0)
            pGT->scale[axisN] = (pGT->bbSize[axisN] + increments[axisN]) / pGT->bbSize[axisN];
        else if (increments[axisN] != 0)
            logMessage("ERROR in fillGroupTransform: sizeD on an axis without extent, its scale stays, tag %s\n",
                       tag.c_str());
    }
}

// "all" selects everything; "lastClosedGroup", read after it, the group closed last; "markedAs" a mark.
static void readSelectionScope(GroupTransform* pGT, ModelBuilder* pMB, const std::string& tag) {
    if (XMLparser::varExists("all", tag))
        pGT->pGroup = nullptr;
    if (XMLparser::varExists("lastClosedGroup", tag))
        pGT->pGroup = pMB->pLastClosedGroup;
    if (XMLparser::varExists("markedAs", tag))
        pGT->setMarkedAs(XMLparser::getStringValue("markedAs", tag));
}

// The box and the axis-distance bounds of the selection.
static void readSelectionBounds(GroupTransform* pGT, const std::string& tag) {
    static const char* const fromNames[3] = {"fromX", "fromY", "fromZ"};
    static const char* const toNames[3] = {"toX", "toY", "toZ"};
    static const char* const fromRNames[3] = {"fromRX", "fromRY", "fromRZ"};
    static const char* const toRNames[3] = {"toRX", "toRY", "toRZ"};
    XMLparser::getFloatList(pGT->xyzMin, 3, "xyzMin", fromNames, tag);
    XMLparser::getFloatList(pGT->xyzMax, 3, "xyzMax", toNames, tag);
    XMLparser::getFloatList(pGT->fromR, 3, "", fromRNames, tag);
    XMLparser::getFloatList(pGT->toR, 3, "", toRNames, tag);
}

int fillGroupTransform(GroupTransform* pGT, ModelBuilder* pMB, const std::string& tag) {
    static const char* const pNames[3] = {"px", "py", "pz"};
    static const char* const aNames[3] = {"ax", "ay", "az"};
    if (pGT == nullptr || pMB == nullptr) {
        logMessage("ERROR in fillGroupTransform: no record or no builder, tag %s\n", tag.c_str());
        return -1;
    }
    pGT->pGroup = pMB->pCurGroup;
    XMLparser::getFloatList(pGT->pxyz, 3, "pxyz", pNames, tag);
    XMLparser::getFloatList(pGT->axyz, 3, "axyz", aNames, tag);
    XMLparser::setCharsValue(pGT->onThe, sizeof(pGT->onThe), "onThe", tag);
    XMLparser::setCharsValue(pGT->align, sizeof(pGT->align), "align", tag);
    XMLparser::getFloatArray(pGT->headZto, 3, "headZto", tag);
    readSelectionScope(pGT, pMB, tag);
    readSelectionBounds(pGT, tag);
    XMLparser::getFloatArray(pGT->scale, 3, "scale", tag);
    readScaleTo(pGT, pMB, tag);
    if (XMLparser::varExists("sizeD", tag))
        readSizeD(pGT, pMB, tag);
    XMLparser::setCharsValue(pGT->action, sizeof(pGT->action), "do", tag);
    XMLparser::setCharsValue(pGT->action, sizeof(pGT->action), "clone", tag);
    XMLparser::setCharsValue(pGT->applyTo, sizeof(pGT->applyTo), "applyTo", tag);
    XMLparser::getFloatArray(pGT->xyz, 3, "xyz", tag);
    XMLparser::getFloatArray(pGT->refPoint, 3, "refPoint", tag);
    return 1;
}

// ---- selection ----

// Returns true when the marks text does not carry the mark tag (an empty tag is carried by everything).
static bool lacksMark(const char* marks, const char* markedAs) {
    if (markedAs[0] == 0)
        return false;
    std::string_view text(marks, strnlen(marks, marksSize));
    return text.find(markedAs) == std::string_view::npos;
}

// Returns true when the position is outside the selection box on some axis (bounds inclusive).
static bool outsideBox(const GroupTransform* pGT, const float* pos) {
    for (int axisN = 0; axisN < 3; axisN++)
        if (pos[axisN] < pGT->xyzMin[axisN] || pos[axisN] > pGT->xyzMax[axisN])
            return true;
    return false;
}

// Returns true when the distance range of the axis is set.
static bool distanceRangeSet(const GroupTransform* pGT, int axisN) {
    return pGT->fromR[axisN] > 0 || pGT->toR[axisN] < farAway;
}

// Returns true when, for some axis with a range, the distance from the axis line through refPoint is out of it.
static bool outsideDistances(const GroupTransform* pGT, const float* pos) {
    for (int axisN = 0; axisN < 3; axisN++) {
        if (!distanceRangeSet(pGT, axisN))
            continue;
        int uN = (axisN + 1) % 3;
        int vN = (axisN + 2) % 3;
        float du = pos[uN] - pGT->refPoint[uN];
        float dv = pos[vN] - pGT->refPoint[vN];
        float distance = std::sqrt(du * du + dv * dv);
        if (distance < pGT->fromR[axisN] || distance > pGT->toR[axisN])
            return true;
    }
    return false;
}

bool GroupTransform::walkWholeLists = false;

// The first index of a list of count records that the group can reach: its first index (within the list),
// or 0 without a group.
static int reachableFrom(const Group* pGroup, int groupFirstN, int count) {
    if (pGroup == nullptr)
        return 0;
    return std::min(std::max(groupFirstN, 0), count);
}

int VertexSelection::prepare(const GroupTransform& record, int verticesN) {
    gt = record;
    firstN = reachableFrom(gt.pGroup, gt.pGroup != nullptr ? gt.pGroup->firstVertexN : 0, verticesN);
    walkFromN = GroupTransform::walkWholeLists ? 0 : firstN;
    byMark = gt.markedAs[0] != 0;
    markTest = MarkTest();
    byBox = anyDiffers(gt.xyzMin, -farAway) || anyDiffers(gt.xyzMax, farAway);
    byDistance = distanceRangeSet(&gt, 0) || distanceRangeSet(&gt, 1) || distanceRangeSet(&gt, 2);
    return 1;
}

int TriangleSelection::prepare(const GroupTransform& record, int trianglesN) {
    const Group* pGroup = record.pGroup;
    firstN = reachableFrom(pGroup, pGroup != nullptr ? pGroup->firstTriangleN : 0, trianglesN);
    walkFromN = GroupTransform::walkWholeLists ? 0 : firstN;
    std::memcpy(markedAs, record.markedAs, sizeof(markedAs));
    markTest = MarkTest();
    return 1;
}

bool MarkTest::carries(const char* marks, const char* markTag) {
    if (markTag[0] == 0)
        return true;
    // The same text is the same bytes up to its end: a field that matches the text tested last through its
    // terminator holds that text, whatever follows.
    size_t comparedN = std::min(testedLength + 1, static_cast<size_t>(marksSize));
    if (!testedAny || std::memcmp(marks, testedMarks, comparedN) != 0) {
        testedLength = strnlen(marks, marksSize);
        std::memcpy(testedMarks, marks, std::min(testedLength + 1, static_cast<size_t>(marksSize)));
        testedAny = true;
        testedCarries = !lacksMark(marks, markTag);
    }
    return testedCarries;
}

bool VertexSelection::passesPlaceTests(const Vertex* pVertex) const {
    return !(byBox && outsideBox(&gt, pVertex->aPos)) && !(byDistance && outsideDistances(&gt, pVertex->aPos));
}

int GroupTransform::flagSelection(std::vector<Vertex*>* pVertices, std::vector<Triangle*>* pTriangles) {
    if (pVertices == nullptr)
        return 0;
    int verticesN = static_cast<int>(pVertices->size());
    VertexSelection selection;
    selection.prepare(*this, verticesN);
    fromVertexN = selection.walkFromN;
    for (int vertexN = fromVertexN; vertexN < verticesN; vertexN++) {
        Vertex* pVertex = (*pVertices)[vertexN];
        pVertex->flag = selection.selects(pVertex, vertexN) ? 0 : -1;
    }
    if (pTriangles == nullptr)
        return 1;
    int trianglesN = static_cast<int>(pTriangles->size());
    TriangleSelection triangleSelection;
    triangleSelection.prepare(*this, trianglesN);
    fromTriangleN = triangleSelection.walkFromN;
    for (int triangleN = fromTriangleN; triangleN < trianglesN; triangleN++) {
        Triangle* pTriangle = (*pTriangles)[triangleN];
        pTriangle->flag = triangleSelection.selects(pTriangle, triangleN) ? 0 : -1;
    }
    return 1;
}

// Flags the records of the list from the first of those given on: 0 for those given (and passing the test),
// -1 for the rest. Returns the first index flagged (the list's size when none is given).
template <typename Record, typename Test>
static int flagGivenRecords(std::vector<Record*>* pList, const std::vector<int>& givenNs, Test passes) {
    int recordsN = static_cast<int>(pList->size());
    int firstN = givenNs.empty() ? recordsN : givenNs.front();
    for (int recordN = firstN; recordN < recordsN; recordN++)
        (*pList)[recordN]->flag = -1;
    for (int recordN : givenNs) {
        Record* pRecord = (*pList)[recordN];
        pRecord->flag = passes(pRecord) ? 0 : -1;
    }
    return firstN;
}

int GroupTransform::flagBuilderSelection(ModelBuilder* pMB, bool withTriangles) {
    std::vector<Triangle*>* pTriangles = withTriangles ? &pMB->triangles : nullptr;
    if (markedAs[0] == 0 || walkWholeLists)
        return flagSelection(&pMB->vertices, pTriangles);
    std::vector<int> carryingNs;
    VertexSelection selection;
    selection.prepare(*this, static_cast<int>(pMB->vertices.size()));
    vertexNsCarrying(&pMB->marksIndex, pMB->vertices, markedAs, selection.firstN, &carryingNs);
    fromVertexN = flagGivenRecords(&pMB->vertices, carryingNs,
                                   [&selection](const Vertex* pVertex) { return selection.passesPlaceTests(pVertex); });
    if (!withTriangles)
        return 1;
    TriangleSelection triangleSelection;
    triangleSelection.prepare(*this, static_cast<int>(pMB->triangles.size()));
    triangleNsCarrying(&pMB->marksIndex, pMB->triangles, markedAs, triangleSelection.firstN, &carryingNs);
    fromTriangleN = flagGivenRecords(&pMB->triangles, carryingNs, [](const Triangle*) { return true; });
    return 1;
}

int GroupTransform::buildBoundingBox(std::vector<Vertex*>* pVertices) {
    int selectedN = 0;
    for (int axisN = 0; axisN < 3; axisN++) {
        bbMin[axisN] = farAway;
        bbMax[axisN] = -farAway;
    }
    for (size_t vertexN = std::max(fromVertexN, 0); pVertices != nullptr && vertexN < pVertices->size(); vertexN++) {
        const Vertex* pVertex = (*pVertices)[vertexN];
        if (pVertex->flag < 0)
            continue;
        selectedN++;
        for (int axisN = 0; axisN < 3; axisN++) {
            bbMin[axisN] = std::fmin(bbMin[axisN], pVertex->aPos[axisN]);
            bbMax[axisN] = std::fmax(bbMax[axisN], pVertex->aPos[axisN]);
        }
    }
    for (int axisN = 0; axisN < 3; axisN++) {
        bbSize[axisN] = bbMax[axisN] - bbMin[axisN];
        bbCenter[axisN] = (bbMin[axisN] + bbMax[axisN]) * 0.5f;
    }
    return selectedN > 0 ? 1 : 0;
}

// ---- the placement matrix ----

// m = m x the fixed turn of the side name: back, left, right, top, bottom; any other name turns nothing.
static void multiplyByOnThe(float* m, const std::string& side) {
    if (side == "back") {
        multiplyByRotation(m, 1, 180 * degreesToRadians);
    } else if (side == "left") {
        multiplyByRotation(m, 1, -90 * degreesToRadians);
    } else if (side == "right") {
        multiplyByRotation(m, 1, 90 * degreesToRadians);
    } else if (side == "top") {
        multiplyByRotation(m, 1, 180 * degreesToRadians);
        multiplyByRotation(m, 0, -90 * degreesToRadians);
    } else if (side == "bottom") {
        multiplyByRotation(m, 0, 90 * degreesToRadians);
    }
}

bool GroupTransform::buildTransformMatrix(float* matrix, float k) {
    setIdentityMatrix(matrix);
    rotated = false;
    bool result = false;
    if (onThe[0] != 0) {
        rotated = true;
        result = true;
        multiplyByOnThe(matrix, fieldText(onThe, sizeof(onThe)));
    }
    if (k == 0)
        return result;
    if (anyDiffers(pxyz, 0)) {
        multiplyByTranslation(matrix, k * pxyz[0], k * pxyz[1], k * pxyz[2]);
        result = true;
    }
    if (anyDiffers(axyz, 0)) {
        rotated = true;
        result = true;
        if (axyz[1] != 0)
            multiplyByRotation(matrix, 1, k * axyz[1] * degreesToRadians);
        if (axyz[0] != 0)
            multiplyByRotation(matrix, 0, k * axyz[0] * degreesToRadians);
        if (axyz[2] != 0)
            multiplyByRotation(matrix, 2, k * axyz[2] * degreesToRadians);
    }
    if (anyDiffers(scale, 1)) {
        float factors[3];
        for (int axisN = 0; axisN < 3; axisN++)
            factors[axisN] = k == 1 ? scale[axisN] : 1 + (scale[axisN] - 1) * k;
        multiplyByScale(matrix, factors[0], factors[1], factors[2]);
        result = true;
    }
    return result;
}

// ---- application ----

int transformVerticesByMatrix(std::vector<Vertex*>* pVertices, const float* matrix, bool withNormals, int firstN) {
    if (pVertices == nullptr)
        return 0;
    for (size_t vertexN = std::max(firstN, 0); vertexN < pVertices->size(); vertexN++) {
        Vertex* pVertex = (*pVertices)[vertexN];
        if (pVertex->flag < 0)
            continue;
        multiplyMatrixByVector(pVertex->aPos, matrix, pVertex->aPos, 1);
        if (!withNormals)
            continue;
        multiplyMatrixByVector(pVertex->aNormal, matrix, pVertex->aNormal, 0);
        normalizeVector3(pVertex->aNormal);
    }
    return 1;
}

// "headZto": turns the selection about the origin so that +Z points along the direction (yaw, then pitch).
static void turnHeadZto(GroupTransform* pGT, std::vector<Vertex*>* pVertices) {
    const float* to = pGT->headZto;
    float yaw = std::atan2(to[0], to[2]);
    float pitch = std::atan2(to[1], std::sqrt(to[0] * to[0] + to[2] * to[2]));
    float m[16];
    setIdentityMatrix(m);
    multiplyByRotation(m, 1, yaw);
    if (-pitch != 0)
        multiplyByRotation(m, 0, -pitch);
    transformVerticesByMatrix(pVertices, m, true, pGT->fromVertexN);
}

// Returns the offset that brings the side of the box the text names on this axis onto the zero plane.
static float alignOffset(const GroupTransform* pGT, int axisN, const char* minSide, const char* maxSide) {
    if (fieldHas(pGT->align, minSide))
        return -pGT->bbMin[axisN];
    if (fieldHas(pGT->align, maxSide))
        return -pGT->bbMax[axisN];
    return 0;
}

// "align": moves the selected positions so that the named sides of their box lie on the zero planes.
static void alignSelection(GroupTransform* pGT, std::vector<Vertex*>* pVertices) {
    if (pGT->buildBoundingBox(pVertices) < 1)
        return;
    float offset[3] = {alignOffset(pGT, 0, "left", "right"), alignOffset(pGT, 1, "bottom", "top"),
                       alignOffset(pGT, 2, "back", "front")};
    for (size_t vertexN = std::max(pGT->fromVertexN, 0); vertexN < pVertices->size(); vertexN++) {
        Vertex* pVertex = (*pVertices)[vertexN];
        if (pVertex->flag < 0)
            continue;
        for (int axisN = 0; axisN < 3; axisN++)
            pVertex->aPos[axisN] += offset[axisN];
    }
}

int GroupTransform::transformVertices(std::vector<Vertex*>* pVertices) {
    if (pVertices == nullptr)
        return 0;
    if (applyTo[0] != 0) {
        transformVerticesGraded(pVertices);
    } else {
        float m[16];
        if (buildTransformMatrix(m, 1))
            transformVerticesByMatrix(pVertices, m, rotated, fromVertexN);
    }
    if (anyDiffers(headZto, 0))
        turnHeadZto(this, pVertices);
    if (align[0] != 0)
        alignSelection(this, pVertices);
    return 1;
}

// Returns the power of the fading curve named in the text: pow2, pow3, root2, root3, else 1.
static float gradedPower(const char* applyTo) {
    if (fieldHas(applyTo, "pow2"))
        return 2;
    if (fieldHas(applyTo, "pow3"))
        return 3;
    if (fieldHas(applyTo, "root2"))
        return 0.5f;
    if (fieldHas(applyTo, "root3"))
        return 0.33f;
    return 1;
}

int GroupTransform::transformVerticesGraded(std::vector<Vertex*>* pVertices) {
    if (pVertices == nullptr)
        return 0;
    buildBoundingBox(pVertices);
    float power = gradedPower(applyTo);
    for (size_t vertexN = std::max(fromVertexN, 0); vertexN < pVertices->size(); vertexN++) {
        Vertex* pVertex = (*pVertices)[vertexN];
        if (pVertex->flag < 0)
            continue;
        float m[16];
        buildTransformMatrix(m, gradedFactor(pVertex, power));
        multiplyMatrixByVector(pVertex->aPos, m, pVertex->aPos, 1);
        multiplyMatrixByVector(pVertex->aNormal, m, pVertex->aNormal, 0);
        normalizeVector3(pVertex->aNormal);
    }
    return 1;
}

// Returns the fading factor on one axis (1 when the text names no side of it): 1 at the named side, 0 at
// the opposite one (at the middle for "mid", 0 at both sides). Positions outside the box give 0.
static float axisFactor(const GroupTransform* pGT, float position, int axisN, const char* const* sideNames) {
    float size = pGT->bbSize[axisN];
    if (size == 0)
        return 1;
    float f = 1;
    if (fieldHas(pGT->applyTo, sideNames[0]))
        f = 1 - std::fabs((position - pGT->bbMin[axisN]) / size);
    else if (fieldHas(pGT->applyTo, sideNames[1]))
        f = 1 - std::fabs((position - pGT->bbMax[axisN]) / size);
    else if (fieldHas(pGT->applyTo, sideNames[2]))
        f = 1 - std::fabs((position - pGT->bbCenter[axisN]) / (size * 0.5f));
    return f > 0 ? f : 0;
}

float GroupTransform::gradedFactor(const Vertex* pVertex, float power) {
    static const char* const sideNames[3][3] = {
        {"left", "right", "midX"}, {"bottom", "top", "midY"}, {"back", "front", "midZ"}};
    float w = 1;
    for (int axisN = 0; axisN < 3; axisN++) {
        float f = axisFactor(this, pVertex->aPos[axisN], axisN, sideNames[axisN]);
        if (f != 1 && f != 0 && power != 1)
            f = static_cast<float>(std::pow(static_cast<double>(f), static_cast<double>(power)));
        w *= f;
    }
    if (fieldHas(applyTo, "only"))
        w = w >= 0.999f ? 1 : 0;
    return w;
}

// ---- marks ----

std::vector<std::string> markTagsOf(const std::string& list) {
    std::vector<std::string> markTags;
    if (list.empty())
        return markTags;
    for (const std::string& name : splitString(list, ","))
        markTags.push_back("<" + name + ">");
    return markTags;
}

// Appends the mark tag after the first length characters, terminated, when the text stays within 127;
// updates the length. Returns false (nothing written) when it would not fit.
static bool appendMarkTag(char* marks128, size_t* pLength, const std::string& markTag) {
    if (*pLength + markTag.size() > marksSize - 1)
        return false;
    std::memcpy(marks128 + *pLength, markTag.c_str(), markTag.size() + 1);
    *pLength += markTag.size();
    return true;
}

int appendMarkTags(char* marks128, size_t* pLength, const std::vector<std::string>& markTags) {
    int leftOutN = 0;
    for (const std::string& markTag : markTags)
        if (!appendMarkTag(marks128, pLength, markTag))
            leftOutN++;
    return leftOutN;
}

bool addMarks(char* marks128, const std::string& list) {
    if (list.empty())
        return false;
    size_t length = strnlen(marks128, marksSize - 1);
    for (const std::string& markTag : markTagsOf(list))
        if (!appendMarkTag(marks128, &length, markTag))
            logMessage("ERROR in addMarks: no room for %s in %s\n", markTag.c_str(),
                       std::string(marks128, length).c_str());
    // The field ends zeroed after its text, as copyText leaves it.
    std::memset(marks128 + length, 0, marksSize - length);
    return true;
}
