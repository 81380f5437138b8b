// ModelBuilder1base: adding vertices and triangles, opening and closing groups, subject numbers, the
// clean-up of everything the builder owns, and the copying and flipping of selected records.
// Marks are copied through copyText (model/Material.h), never reading past the 128-character field.
#include "builder/ModelBuilder1base.h"

#include <cstring>

#include "app/Diagnostics.h"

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
    for (Vertex* pVertex : vertices)
        delete pVertex;
    for (Triangle* pTriangle : triangles)
        delete pTriangle;
    for (VirtualShape* pShape : vShapesStack)
        delete pShape;
    delete pCurVShape;
    for (Group* pGroup : groupsStack)
        delete pGroup;
    delete pCurGroup;
    delete pLastClosedGroup;
    for (Material* pMt : materialsList)
        delete pMt;
    for (MaterialAdjust* pAdjust : materialAdjustsList)
        delete pAdjust;
    for (NamedColor* pColor : colorsList)
        delete pColor;
    subjNumbersList.clear();
    numbersMap.clear();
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
    return n >= 0 && static_cast<int64_t>(vertices.size()) + n <= maxVerticesN;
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

// Returns true when the triangle's three vertices are among the first verticesN of the list and selected,
// so that their altN names this round's copies.
static bool cornersWereCopied(const Triangle* pTriangle, const std::vector<Vertex*>& verticesFrom, size_t verticesN) {
    for (int cornerN = 0; cornerN < 3; cornerN++) {
        int vertexN = pTriangle->idx[cornerN];
        if (!isIndexIn(vertexN, verticesN) || verticesFrom[vertexN]->flag < 0)
            return false;
    }
    return true;
}

// Copies the selected vertices among the first verticesN of the source to the end of the destination.
static void appendVertexCopies(ModelBuilder1base* pMB, std::vector<Vertex*>* pVerticesTo,
                               std::vector<Vertex*>* pVerticesFrom, size_t verticesN) {
    for (size_t vertexN = 0; vertexN < verticesN; vertexN++) {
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

// Copies the selected source triangles whose corners were copied, pointing them at the vertex copies.
static void appendTriangleCopies(ModelBuilder1base* pMB, std::vector<Triangle*>* pTrianglesTo,
                                 std::vector<Triangle*>* pTrianglesFrom,
                                 const std::vector<Vertex*>& verticesFrom, size_t verticesN) {
    size_t trianglesN = pTrianglesFrom->size();  // taken first: the copies may land on the same list
    for (size_t triangleN = 0; triangleN < trianglesN; triangleN++) {
        Triangle* pTriangle = (*pTrianglesFrom)[triangleN];
        if (pTriangle->flag < 0 || !cornersWereCopied(pTriangle, verticesFrom, verticesN))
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
                 std::vector<Vertex*>* pVerticesFrom, std::vector<Triangle*>* pTrianglesFrom) {
    if (pVerticesTo == nullptr || pVerticesFrom == nullptr)
        return 0;
    size_t verticesN = pVerticesFrom->size();  // taken first: the copies may land on the same list
    appendVertexCopies(pMB, pVerticesTo, pVerticesFrom, verticesN);
    if (pTrianglesTo != nullptr && pTrianglesFrom != nullptr)
        appendTriangleCopies(pMB, pTrianglesTo, pTrianglesFrom, *pVerticesFrom, verticesN);
    return 1;
}

int flipTriangles(std::vector<Triangle*>* pTriangles) {
    if (pTriangles == nullptr)
        return 0;
    for (Triangle* pTriangle : *pTriangles) {
        if (pTriangle->flag < 0)
            continue;
        int firstN = pTriangle->idx[0];
        pTriangle->idx[0] = pTriangle->idx[1];
        pTriangle->idx[1] = firstN;
    }
    return 1;
}
