// ModelBuilder1base: adding vertices and triangles, opening and closing groups, subject numbers, the
// clean-up of everything the builder owns, and the copying and flipping of selected records.
// Marks are copied through copyText (data/TextUtils.h), never reading past the 128-character field.
#include "builder/ModelBuilder1base.h"

#include <algorithm>
#include <cstring>

#include "app/Diagnostics.h"
#include "data/ListUtils.h"
#include "data/TextUtils.h"

static const int marksSize = 128;

// Copies a marks field into another: at most 127 characters, zero-terminated, the rest zeroed.
static void copyMarks(char* target, const char* source) {
    copyText(target, marksSize, std::string(source, strnlen(source, marksSize)));
}

// Returns the marks of the builder's current group, or an empty text when no group is open.
static const char* currentMarks(const ModelBuilder1base* pMB) {
    return pMB->pCurGroup != nullptr ? pMB->pCurGroup->marks : "";
}

// Returns true when n is a position in a list of count entries.
static bool isIndexIn(int n, size_t count) {
    return n >= 0 && static_cast<size_t>(n) < count;
}

ModelBuilder1base::~ModelBuilder1base() {
    releaseGroup();
    deleteMeshRecords(&vertices, &triangles);
    deleteRecords(&vShapesStack);
    delete pCurVShape;
    deleteRecords(&groupsStack);
    delete pCurGroup;
    delete pLastClosedGroup;
    deleteRecords(&materialsList);
    deleteRecords(&materialAdjustsList);
    deleteRecords(&colorsList);
    subjNumbersList.clear();
    numbersMap.clear();
}

int ModelBuilder1base::numberOfMaterial(const Material& mt) {
    size_t knownN = materialsList.size();
    int mtN = findOrAddMaterial(&materialsList, mt);
    if (materialsList.size() > knownN)
        materialPlaces.resize(materialsList.size(), currentLogLocation());
    return mtN;
}

int ModelBuilder1base::addVertex(float x, float y, float z, float nx, float ny, float nz) {
    Vertex* pVertex = new Vertex();
    copyMarks(pVertex->marks, currentMarks(this));
    pVertex->subjN = usingSubjN;
    pVertex->materialN = usingMaterialN;
    pVertex->aPos[0] = x;
    pVertex->aPos[1] = y;
    pVertex->aPos[2] = z;
    pVertex->aNormal[0] = nx;
    pVertex->aNormal[1] = ny;
    pVertex->aNormal[2] = nz;
    vertices.push_back(pVertex);
    return static_cast<int>(vertices.size()) - 1;
}

bool ModelBuilder1base::hasRoomForVertices(int64_t n) const {
    return n >= 0 && verticesElsewhereN + static_cast<int64_t>(vertices.size()) + n <= maxVerticesN;
}

bool ModelBuilder1base::checkRoomForCopies(int64_t n) const {
    if (hasRoomForVertices(n))
        return true;
    logMessage("ERROR in appendCopies: no room for %lld more vertices (%d at most in a model)\n",
               static_cast<long long>(n), maxVerticesN);
    return false;
}

int ModelBuilder1base::addTriangle(int i0, int i1, int i2) {
    size_t verticesN = vertices.size();
    if (!isIndexIn(i0, verticesN) || !isIndexIn(i1, verticesN) || !isIndexIn(i2, verticesN)) {
        logMessage("ERROR in ModelBuilder1base::addTriangle: vertex index out of range, %d,%d,%d of %d vertices\n",
                   i0, i1, i2, static_cast<int>(verticesN));
        return -1;
    }
    Triangle* pTriangle = new Triangle();
    copyMarks(pTriangle->marks, currentMarks(this));
    pTriangle->subjN = usingSubjN;
    pTriangle->materialN = usingMaterialN;
    pTriangle->idx[0] = i0;
    pTriangle->idx[1] = i1;
    pTriangle->idx[2] = i2;
    triangles.push_back(pTriangle);
    return static_cast<int>(triangles.size()) - 1;
}

int ModelBuilder1base::lockGroup() {
    Group* pOuterGroup = pCurGroup;
    if (pOuterGroup != nullptr)
        groupsStack.push_back(pOuterGroup);
    pCurGroup = new Group();
    pCurGroup->firstVertexN = static_cast<int>(vertices.size());
    pCurGroup->firstTriangleN = static_cast<int>(triangles.size());
    if (pOuterGroup != nullptr)
        copyMarks(pCurGroup->marks, pOuterGroup->marks);
    return 1;
}

int ModelBuilder1base::releaseGroup() {
    int result = pCurGroup != nullptr ? 1 : 0;
    delete pLastClosedGroup;
    pLastClosedGroup = pCurGroup;
    pCurGroup = nullptr;
    if (!groupsStack.empty()) {
        pCurGroup = groupsStack.back();
        groupsStack.pop_back();
    }
    return result;
}

int ModelBuilder1base::useSubjN(int n) {
    usingSubjN = n;
    for (int listedN : subjNumbersList)
        if (listedN == n)
            return 1;
    subjNumbersList.push_back(n);
    return 1;
}

// The source range of one round of copies: [firstN, endN) of the vertices, taken before copying.
struct CopyRange {
    size_t firstN;
    size_t endN;
};

// Returns true when the triangle's three vertices lie in the copied range and are selected, so that their
// altN names this round's copies.
static bool cornersWereCopied(const Triangle* pTriangle, const std::vector<Vertex*>& verticesFrom, CopyRange range) {
    for (int cornerN = 0; cornerN < 3; cornerN++) {
        int vertexN = pTriangle->idx[cornerN];
        if (vertexN < static_cast<int>(range.firstN) || !isIndexIn(vertexN, range.endN) ||
            verticesFrom[vertexN]->flag < 0)
            return false;
    }
    return true;
}

// Returns the number of selected vertices in the range.
static int64_t countSelected(const std::vector<Vertex*>& vertices, CopyRange range) {
    int64_t selectedN = 0;
    for (size_t vertexN = range.firstN; vertexN < range.endN; vertexN++)
        if (vertices[vertexN]->flag >= 0)
            selectedN++;
    return selectedN;
}

// Copies the selected vertices of the range to the end of the destination.
static void appendVertexCopies(ModelBuilder1base* pMB, std::vector<Vertex*>* pVerticesTo,
                               std::vector<Vertex*>* pVerticesFrom, CopyRange range) {
    for (size_t vertexN = range.firstN; vertexN < range.endN; vertexN++) {
        Vertex* pVertex = (*pVerticesFrom)[vertexN];
        if (pVertex->flag < 0)
            continue;
        pVertex->altN = static_cast<int>(pVerticesTo->size());
        Vertex* pCopy = new Vertex(*pVertex);
        if (pMB != nullptr) {
            copyMarks(pCopy->marks, currentMarks(pMB));
            pCopy->subjN = pMB->usingSubjN;
        }
        pCopy->flag = -1;
        pVerticesTo->push_back(pCopy);
    }
}

// Copies the selected source triangles from firstN on whose corners were copied, pointing them at the
// vertex copies.
static void appendTriangleCopies(ModelBuilder1base* pMB, std::vector<Triangle*>* pTrianglesTo,
                                 std::vector<Triangle*>* pTrianglesFrom, size_t firstN,
                                 const std::vector<Vertex*>& verticesFrom, CopyRange vertexRange) {
    size_t trianglesN = pTrianglesFrom->size();  // taken first: the copies may land on the same list
    for (size_t triangleN = firstN; triangleN < trianglesN; triangleN++) {
        Triangle* pTriangle = (*pTrianglesFrom)[triangleN];
        if (pTriangle->flag < 0 || !cornersWereCopied(pTriangle, verticesFrom, vertexRange))
            continue;
        Triangle* pCopy = new Triangle(*pTriangle);
        if (pMB != nullptr) {
            copyMarks(pCopy->marks, currentMarks(pMB));
            pCopy->subjN = pMB->usingSubjN;
        }
        pCopy->flag = -1;
        for (int cornerN = 0; cornerN < 3; cornerN++)
            pCopy->idx[cornerN] = verticesFrom[pTriangle->idx[cornerN]]->altN;
        pTrianglesTo->push_back(pCopy);
    }
}

int appendCopies(ModelBuilder1base* pMB, std::vector<Vertex*>* pVerticesTo, std::vector<Triangle*>* pTrianglesTo,
                 std::vector<Vertex*>* pVerticesFrom, std::vector<Triangle*>* pTrianglesFrom, int firstVertexN,
                 int firstTriangleN) {
    if (pVerticesTo == nullptr || pVerticesFrom == nullptr)
        return 0;
    // taken first: the copies may land on the same list
    CopyRange range = {std::min(static_cast<size_t>(std::max(firstVertexN, 0)), pVerticesFrom->size()),
                       pVerticesFrom->size()};
    bool intoTheBuilder = pMB != nullptr && pVerticesTo == &pMB->vertices;
    if (intoTheBuilder && !pMB->checkRoomForCopies(countSelected(*pVerticesFrom, range)))
        return -1;
    appendVertexCopies(pMB, pVerticesTo, pVerticesFrom, range);
    if (pTrianglesTo != nullptr && pTrianglesFrom != nullptr)
        appendTriangleCopies(pMB, pTrianglesTo, pTrianglesFrom, static_cast<size_t>(std::max(firstTriangleN, 0)),
                             *pVerticesFrom, range);
    return 1;
}

int appendRecords(ModelBuilder1base* pMB, std::vector<Vertex*>* pVertices, std::vector<Triangle*>* pTriangles) {
    if (!pMB->checkRoomForCopies(static_cast<int64_t>(pVertices->size())))
        return -1;
    int offset = static_cast<int>(pMB->vertices.size());
    for (Vertex* pVertex : *pVertices) {
        copyMarks(pVertex->marks, currentMarks(pMB));
        pVertex->subjN = pMB->usingSubjN;
        pVertex->flag = -1;
        pVertex->altN = static_cast<int>(pMB->vertices.size());
        pMB->vertices.push_back(pVertex);
    }
    pVertices->clear();
    for (Triangle* pTriangle : *pTriangles) {
        copyMarks(pTriangle->marks, currentMarks(pMB));
        pTriangle->subjN = pMB->usingSubjN;
        pTriangle->flag = -1;
        for (int cornerN = 0; cornerN < 3; cornerN++)
            pTriangle->idx[cornerN] += offset;
        pMB->triangles.push_back(pTriangle);
    }
    pTriangles->clear();
    return 1;
}

int flipTriangles(std::vector<Triangle*>* pTriangles, int firstN) {
    if (pTriangles == nullptr)
        return 0;
    for (size_t triangleN = std::max(firstN, 0); triangleN < pTriangles->size(); triangleN++) {
        Triangle* pTriangle = (*pTriangles)[triangleN];
        if (pTriangle->flag < 0)
            continue;
        int firstIdx = pTriangle->idx[0];
        pTriangle->idx[0] = pTriangle->idx[1];
        pTriangle->idx[1] = firstIdx;
    }
    return 1;
}
