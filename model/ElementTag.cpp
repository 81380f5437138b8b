// ElementTag: the "element" tag, which adds a scene subject to the model being loaded: a sub-model read
// from its own file (or copied from an earlier load of it), or an empty subject that takes the geometry
// of the tags up to its "/element"; then names it, links it within the model, places and scales it.
// It leans on loadModel (LoadModel.cpp), "/element" (ModelLoader.cpp) and TheProject::newSceneSubj.
#include "model/ModelLoader.h"

#include <string>
#include <vector>

#include "app/Math3D.h"
#include "app/SceneSubj.h"
#include "app/TheProject.h"
#include "builder/ModelBuilder.h"
#include "data/TextUtils.h"
#include "model/Material.h"

// Element loads nested deeper than this are refused: a chain of element files, or a file that elements
// itself under ever new spellings of its path, would otherwise end the program when the stack runs out.
static const int maxElementDepth = 32;

// Element loads under way around the current tag: how deep in a chain of element files it is read.
static int elementLoadsOpenN = 0;

// ---- helpers ----

// The subject of that number, or null when the number names no subject of the list.
static SceneSubj* subjectAt(std::vector<SceneSubj*>* pSubjs, int subjN) {
    if (pSubjs == nullptr || subjN < 0 || subjN >= static_cast<int>(pSubjs->size()))
        return nullptr;
    return (*pSubjs)[subjN];
}

// Appends a subject of the class with no file of its own: a model of one subject. Its index, -1 when the
// class names none (newSceneSubj logs it).
static int addEmptySubject(std::vector<SceneSubj*>* pSubjs, std::vector<DrawJob*>* pDrawJobs,
                           const std::string& className) {
    int subjN = static_cast<int>(pSubjs->size());
    SceneSubj* pSubj = TheProject::newSceneSubj(className, "", pSubjs, pDrawJobs);
    if (pSubj == nullptr)
        return -1;
    pSubj->totalElements = 1;
    pSubj->totalNativeElements = 1;
    return subjN;
}

// The nearest subject before elementN, down to firstN, whose name is exactly the text: its distance back
// from elementN, or 0 (no link) when none is. Missing entries are passed over.
static int distanceBackToName(std::vector<SceneSubj*>* pSubjs, const std::string& name, int elementN, int firstN) {
    for (int subjN = elementN - 1; subjN >= firstN; subjN--) {
        const SceneSubj* pSubj = subjectAt(pSubjs, subjN);
        if (pSubj != nullptr && name == pSubj->name)
            return elementN - subjN;
    }
    return 0;
}

// Loads the element's file as a sub-model of the class. The sub-model shares the room of this model's load:
// its builder starts with what the load holds so far, and what it adds counts here afterwards.
// Returns loadModel's result.
static int loadElementModel(ModelLoader* pLoader, const std::string& path, const std::string& className) {
    ModelBuilder* pMB = pLoader->pModelBuilder;
    ModelBuilder* pRoot = pLoader->pRootModelBuilder;
    int64_t heldN = static_cast<int64_t>(pMB->vertices.size());
    pRoot->handedOverVerticesN = pMB->verticesElsewhereN + heldN;
    elementLoadsOpenN++;
    int elementN = ModelLoader::loadModel(pLoader->pSubjs, pLoader->pDrawJobs, pLoader->pBuffersIds, path, className,
                                          pLoader->pProgressBar, pRoot);
    elementLoadsOpenN--;
    pMB->verticesElsewhereN = pRoot->handedOverVerticesN - heldN;
    return elementN;
}

// Links the element within the model: to its parent (the subject named by "attachTo", else the model's
// root) and to the subject it turns towards ("headTo"), each the nearest before it of that name.
static void linkElement(const ModelLoader* pLoader, SceneSubj* pElement, int elementN) {
    // The model's root is the first subject its builder stamped; a loader that was given no subject
    // (or one past the list) has no root to link to, and then the whole list before the element is searched.
    const std::vector<int>& usedSubjNs = pLoader->pModelBuilder->subjNumbersList;
    int modelRootN = usedSubjNs.empty() ? -1 : usedSubjNs[0];
    bool rootBefore = modelRootN < elementN && subjectAt(pLoader->pSubjs, modelRootN) != nullptr;
    int firstN = rootBefore ? modelRootN : 0;
    std::string attachTo = XMLparser::getStringValue("attachTo", pLoader->currentTag);
    if (attachTo.empty()) {
        if (rootBefore)
            pElement->d2parent = elementN - modelRootN;
    } else {
        int d2parent = distanceBackToName(pLoader->pSubjs, attachTo, elementN, firstN);
        if (d2parent > 0)
            pElement->d2parent = d2parent;
    }
    std::string headTo = XMLparser::getStringValue("headTo", pLoader->currentTag);
    if (!headTo.empty()) {
        int d2headTo = distanceBackToName(pLoader->pSubjs, headTo, elementN, firstN);
        if (d2headTo > 0)
            pElement->d2headTo = d2headTo;
    }
}

// Places, turns and scales the element from the tag's attributes, and takes its shadow and blending switches.
static void placeElement(SceneSubj* pElement, const std::string& tag) {
    static const char* const posNames[3] = {"px", "py", "pz"};
    static const char* const angleNames[3] = {"ax", "ay", "az"};
    float pos[3] = {0, 0, 0};
    XMLparser::getFloatList(pos, 3, "pxyz", posNames, tag);
    for (int i = 0; i < 3; i++)
        pElement->ownCoords.pos[i] = pos[i];
    float angles[3] = {0, 0, 0};
    XMLparser::getFloatList(angles, 3, "axyz", angleNames, tag);
    pElement->ownCoords.setDegrees(angles[0], angles[1], angles[2]);
    // setDegrees leaves the matrix alone when the angles equal the stored ones; derive it in any case.
    quaternionToMatrix(pElement->ownCoords.rotationMatrix, pElement->ownCoords.quaternion);

    if (XMLparser::varExists("noShadow", tag))
        pElement->castsShadow = 0;
    if (XMLparser::varExists("opaque", tag))
        pElement->transparencyKind = 0;
    float scale = 1;
    if (XMLparser::setFloatValue(&scale, "scale", tag))
        pElement->scaleMe(scale);
}

// ---- the tag ----

// <element="wheel.txt" class=CarWheel name=wheelFL attachTo=body headTo=.. pxyz=.. px=.. axyz=.. ax=..
//          noShadow opaque scale=.. />  a new subject: the file as a sub-model, or without one an empty
// subject that owns the geometry of the tags up to </element>
int ModelLoader::processTag_element() {
    std::string file = getStringValue("element", currentTag);
    std::string className = getStringValue("class", currentTag);
    int elementN = -1;
    std::string refusal = "no subject made, element skipped";
    if (pSubjs != nullptr && !file.empty() && elementLoadsOpenN >= maxElementDepth)
        refusal = "elements nested deeper than " + std::to_string(maxElementDepth) + ", element skipped";
    else if (pSubjs != nullptr && !file.empty())
        elementN = loadElementModel(this, resolvePath(this, file), className);
    else if (pSubjs != nullptr)
        elementN = addEmptySubject(pSubjs, pDrawJobs, className);
    SceneSubj* pElement = subjectAt(pSubjs, elementN);
    // An open tag saves the current subject whatever came of it, so that its "/element" always returns
    // here. Only an empty subject that was made takes the geometry that follows: a sub-model has its own,
    // and a subject that was not made must leave it to the current one.
    if (!closedTag) {
        pModelBuilder->subjNumbersStack.push_back(pModelBuilder->usingSubjN);
        if (pElement != nullptr && file.empty())
            pModelBuilder->useSubjN(elementN);
    }
    if (pElement == nullptr)
        return logTagError(__func__, refusal);

    if (copyText(pElement->name, sizeof(pElement->name), getStringValue("name", currentTag)) == 0)
        logTagError(__func__, "name cut to 31 characters");

    linkElement(this, pElement, elementN);
    placeElement(pElement, currentTag);
    return 1;
}
