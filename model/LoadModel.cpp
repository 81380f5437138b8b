// LoadModel: ModelLoader::loadModel, which loads a model file into subjects and draw jobs through a loader of
// its own, or copies the subjects of an earlier load of the same file and class, and the box of a range of
// draw jobs that a model's root gets.
#include "model/ModelLoader.h"

#include <algorithm>

#include "app/Diagnostics.h"
#include "app/SceneSubj.h"
#include "app/StartupTimings.h"
#include "app/TheProject.h"
#include "data/ListUtils.h"
#include "render/DrawJob.h"
#include "render/ProgressBar.h"

std::vector<std::string> unreadModelFiles;

// The index of the last subject loaded from the file as the class, -1 when there is none.
static int findLoadedModel(const std::vector<SceneSubj*>* pSubjs, const std::string& filePath,
                           const std::string& className) {
    for (int subjN = static_cast<int>(pSubjs->size()) - 1; subjN >= 0; subjN--) {
        const SceneSubj* pSubj = (*pSubjs)[subjN];
        if (pSubj != nullptr && filePath == pSubj->source && className == pSubj->className)
            return subjN;
    }
    return -1;
}

// True when the m subjects from srcN on are all in the list.
static bool subjectsPresent(const std::vector<SceneSubj*>* pSubjs, int srcN, int m) {
    if (srcN + m > static_cast<int>(pSubjs->size()))
        return false;
    for (int subjN = srcN; subjN < srcN + m; subjN++)
        if ((*pSubjs)[subjN] == nullptr)
            return false;
    return true;
}

// Makes the root of a copied model stand on its own: no parent, no name, scale 1, at the origin unturned.
static void detachCopiedRoot(SceneSubj* pRoot) {
    pRoot->totalElements = pRoot->totalNativeElements;
    pRoot->d2parent = 0;
    pRoot->d2headTo = 0;
    if (pRoot->scale[0] != 1 && pRoot->scale[0] != 0)
        pRoot->scaleMe(1 / pRoot->scale[0]);
    pRoot->name[0] = 0;
    pRoot->ownCoords = Coords();
}

// Appends clones of the subjects of the model whose root is at srcN; they share its draw jobs.
// Returns the index of the copy's root, -1 (logged, nothing added) when the model cannot be copied.
static int copyLoadedModel(std::vector<SceneSubj*>* pSubjs, int srcN, const std::string& filePath,
                           ProgressBar* pProgressBar) {
    int m = (*pSubjs)[srcN]->totalNativeElements;
    if (m < 1) {
        logMessage("ERROR in ModelLoader::loadModel: model to copy has no elements (still loading?), file %s\n",
                   filePath.c_str());
        return -1;
    }
    if (!subjectsPresent(pSubjs, srcN, m)) {
        logMessage("ERROR in ModelLoader::loadModel: subjects %d to %d of the model to copy are not all in the list, "
                   "file %s\n",
                   srcN, srcN + m - 1, filePath.c_str());
        return -1;
    }
    int rootN = static_cast<int>(pSubjs->size());
    for (int subjN = srcN; subjN < srcN + m; subjN++) {
        SceneSubj* pClone = (*pSubjs)[subjN]->clone();
        pClone->nInSubjs = static_cast<int>(pSubjs->size());
        pClone->customColors = nullptr;
        pClone->customMaterials = nullptr;
        pClone->mtCacheReady = 0;
        pClone->hidden = 0;
        pSubjs->push_back(pClone);
    }
    detachCopiedRoot((*pSubjs)[rootN]);
    ProgressBar::nextStep(pProgressBar, "loadModel copy");
    return rootN;
}

// loadModel without its repeat limit.
static int loadOrCopyModel(std::vector<SceneSubj*>* pSubjs, std::vector<DrawJob*>* pDrawJobs,
                           std::vector<unsigned int>* pBuffersIds, const std::string& filePath,
                           const std::string& className, ProgressBar* pProgressBar, ModelBuilder* pRootModelBuilder) {
    if (pSubjs == nullptr) {
        logMessage("ERROR in ModelLoader::loadModel: no subject list, file %s not loaded\n", filePath.c_str());
        return -1;
    }
    StartupWorkScope loading(workModelFiles);
    int srcN = findLoadedModel(pSubjs, filePath, className);
    if (srcN >= 0)
        return copyLoadedModel(pSubjs, srcN, filePath, pProgressBar);
    int rootN = static_cast<int>(pSubjs->size());
    SceneSubj* pRoot = TheProject::newSceneSubj(className, filePath, pSubjs, pDrawJobs);
    if (pRoot == nullptr) {
        logMessage("ERROR in ModelLoader::loadModel: no subject of class %s, file %s not loaded\n", className.c_str(),
                   filePath.c_str());
        return -1;
    }
    {
        ModelLoader loader(pSubjs, pDrawJobs, pBuffersIds, rootN, pRootModelBuilder, nullptr, filePath, pProgressBar);
        if (loader.pData == nullptr && pRootModelBuilder == nullptr)
            unreadModelFiles.push_back(loader.fullPath);
        loader.runTags();
    }
    pRoot->totalElements = pRoot->totalNativeElements = static_cast<int>(pSubjs->size()) - rootN;
    ModelLoader::mergeBoundingBoxes(&pRoot->gabarit, pDrawJobs, pRoot->djStartN, pRoot->djTotalN);
    ProgressBar::nextStep(pProgressBar, "loadModel");
    return rootN;
}

int ModelLoader::loadModel(std::vector<SceneSubj*>* pSubjs, std::vector<DrawJob*>* pDrawJobs,
                           std::vector<unsigned int>* pBuffersIds, const std::string& filePath,
                           const std::string& className, ProgressBar* pProgressBar, ModelBuilder* pRootModelBuilder) {
    // A file can make one complaint for each of its tags (a million points past the room for them):
    // each kind is told once per load, with a count of the rest. Elements load inside this limit.
    beginRepeatLimit();
    int rootN = loadOrCopyModel(pSubjs, pDrawJobs, pBuffersIds, filePath, className, pProgressBar, pRootModelBuilder);
    endRepeatLimit();
    return rootN;
}

int ModelLoader::mergeBoundingBoxes(Gabarit* pGabarit, std::vector<DrawJob*>* pDrawJobs, int djStartN,
                                    int djTotalN) {
    std::vector<DrawJob*>* pList = orProgramWide(pDrawJobs, &drawJobs);
    int endN = std::min(djStartN + djTotalN, static_cast<int>(pList->size()));
    bool first = true;
    for (int djN = std::max(djStartN, 0); djN < endN; djN++) {
        const DrawJob* pDJ = (*pList)[djN];
        if (pDJ == nullptr)
            continue;
        if (first)
            *pGabarit = pDJ->gabarit;
        for (int i = 0; i < 3; i++) {
            pGabarit->bbMin[i] = std::min(pGabarit->bbMin[i], pDJ->gabarit.bbMin[i]);
            pGabarit->bbMax[i] = std::max(pGabarit->bbMax[i], pDJ->gabarit.bbMax[i]);
        }
        first = false;
    }
    if (first)
        return 0;
    for (int i = 0; i < 3; i++) {
        pGabarit->bbCenter[i] = (pGabarit->bbMin[i] + pGabarit->bbMax[i]) / 2;
        pGabarit->bbSize[i] = (pGabarit->bbMax[i] - pGabarit->bbMin[i]) / 2;
    }
    return 1;
}
