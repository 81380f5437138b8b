// SceneSubj: the per-frame update, the matrices, scaling, drawing and shadow drawing of a subject, the run
// of its variant script (model/ModelLoaderCmd), the overrides of its root's custom materials and colours,
// its screen box, and TheProject::newSceneSubj, the factory of the subject classes. Every index into the
// subject, draw-job and shader lists is checked before use: an entry outside its list, or a null one, is skipped.
#include "app/SceneSubj.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "app/Camera.h"
#include "app/CarWheel.h"
#include "app/Diagnostics.h"
#include "app/GLplatform.h"
#include "app/TheProject.h"
#include "data/ListUtils.h"
#include "data/TextUtils.h"
#include "model/ModelLoaderCmd.h"
#include "render/DepthMap.h"
#include "render/Shader.h"

// A corner whose w is at most this lies on or behind the eye plane and has no place on the screen.
static const float minCornerW = 1e-6f;
// The screen box's "no bound yet" and "unbounded" value.
static const float screenBoxFar = 1000000.0f;
// The vertical view angle the line scale assumes for a camera with a parallel projection.
static const float parallelViewAngle = 30;
// The least view depth the line scale divides by, so that a subject on the eye plane gets finite lines.
static const float minLineDepth = 0.001f;

// The three colour records of a material, in the order the custom colours are matched.
static NamedColor Material::*const colorFields[3] = {&Material::uColor, &Material::uColor1, &Material::uColor2};

std::vector<SceneSubj*> sceneSubjects;

// The subject at index n of the list, or null when there is no list or n lies outside it.
static SceneSubj* subjAt(const std::vector<SceneSubj*>* pSubjs, int n) {
    if (pSubjs == nullptr || n < 0 || n >= static_cast<int>(pSubjs->size()))
        return nullptr;
    return (*pSubjs)[n];
}

// True when the subject's parent index (nInSubjs - d2parent, the parent before the child) is parentN.
static bool isChildOf(const SceneSubj* pSubj, int parentN) {
    return pSubj != nullptr && pSubj->d2parent > 0 && pSubj->nInSubjs - pSubj->d2parent == parentN;
}

// The parent in the list, or null when the subject has none or the parent index lies outside the list.
static SceneSubj* parentOf(const SceneSubj* pSubj) {
    if (pSubj->d2parent <= 0)
        return nullptr;
    return subjAt(pSubj->pSubjs, pSubj->nInSubjs - pSubj->d2parent);
}

// The draw job at position j of the subject's range, or null when it lies outside pDrawJobs.
static DrawJob* drawJobAt(const SceneSubj* pSubj, int j) {
    int drawJobN = pSubj->djStartN + j;
    if (pSubj->pDrawJobs == nullptr || drawJobN < 0 || drawJobN >= static_cast<int>(pSubj->pDrawJobs->size()))
        return nullptr;
    return (*pSubj->pDrawJobs)[drawJobN];
}

// The shader of the number, or null when the number names none or its program was not built.
static Shader* shaderAt(int shaderN) {
    if (shaderN < 0 || shaderN >= static_cast<int>(shaders.size()))
        return nullptr;
    Shader* pShader = shaders[shaderN];
    return (pShader == nullptr || pShader->GLid < 0) ? nullptr : pShader;
}

// True when the two texts of fixed 32-character fields are equal.
static bool sameName(const char* a, const char* b) {
    return std::strncmp(a, b, 32) == 0;
}

// out (9 floats) = the upper-left 3 x 3 of view x model: the rotation into view space.
static void viewRotation3x3(float* out, const float* view, const float* model) {
    float product[16];
    multiplyMatrices(product, view, model);
    for (int c = 0; c < 3; c++)
        for (int r = 0; r < 3; r++)
            out[c * 3 + r] = product[c * 4 + r];
}

SceneSubj::~SceneSubj() {
    if (customColors != nullptr) {
        deleteRecords(customColors);
        delete customColors;
    }
    if (customMaterials != nullptr) {
        deleteRecords(customMaterials);
        delete customMaterials;
    }
}

SceneSubj* SceneSubj::clone() {
    return new SceneSubj(*this);
}

int SceneSubj::frameUpdate() {
    if (d2parent == 0) {
        rootN = nInSubjs;
    } else {
        SceneSubj* pParent = parentOf(this);
        if (pParent != nullptr) {
            rootN = pParent->rootN;
            hidden = pParent->hidden;
        }
    }
    moveSubj();
    if (matrixFrameN != frameN)
        buildModelMatrix();
    return 1;
}

int SceneSubj::moveSubj() {
    if (ownSpeed.eulerDg[0] == 0 && ownSpeed.eulerDg[1] == 0 && ownSpeed.eulerDg[2] == 0)
        return 0;
    float turned[4];
    multiplyQuaternions(turned, ownSpeed.quaternion, ownCoords.quaternion);
    bool changed = false;
    for (int i = 0; i < 4; i++)
        changed = changed || turned[i] != ownCoords.quaternion[i];
    if (changed) {
        std::memcpy(ownCoords.quaternion, turned, sizeof(turned));
        quaternionToDegrees(ownCoords.eulerDg, ownCoords.quaternion);
        quaternionToMatrix(ownCoords.rotationMatrix, ownCoords.quaternion);
    }
    return 1;
}

// The unscaled matrix the subject is placed in: its parent's, else that of the subject it is attached
// to, else none (null).
static const float* placementFrameOf(const SceneSubj* pSubj) {
    SceneSubj* pParent = parentOf(pSubj);
    if (pParent != nullptr)
        return pParent->ownModelMatrixUnscaled;
    if (pSubj->pSubjAttachedTo != nullptr)
        return pSubj->pSubjAttachedTo->ownModelMatrixUnscaled;
    return nullptr;
}

// ownModelMatrix = ownModelMatrixUnscaled with its first three columns multiplied by the scale.
static void applyScale(SceneSubj* pSubj) {
    std::memcpy(pSubj->ownModelMatrix, pSubj->ownModelMatrixUnscaled, sizeof(pSubj->ownModelMatrix));
    if (pSubj->scale[0] == 1 && pSubj->scale[1] == 1 && pSubj->scale[2] == 1)
        return;
    for (int c = 0; c < 3; c++)
        for (int r = 0; r < 4; r++)
            pSubj->ownModelMatrix[c * 4 + r] *= pSubj->scale[c];
}

int SceneSubj::buildModelMatrix() {
    setIdentityMatrix(localMatrix);
    for (int i = 0; i < 3; i++)
        localMatrix[12 + i] = ownCoords.pos[i];
    multiplyMatrices(localMatrix, localMatrix, ownCoords.rotationMatrix);
    const float* pFrameMatrix = placementFrameOf(this);
    if (pFrameMatrix != nullptr)
        multiplyMatrices(ownModelMatrixUnscaled, pFrameMatrix, localMatrix);
    else
        std::memcpy(ownModelMatrixUnscaled, localMatrix, sizeof(ownModelMatrixUnscaled));
    applyScale(this);
    // A subject hung on another (a car on the pack) is placed in its host's frame, so its world
    // position comes from the matrix like a child's; a free root's placement is the world one.
    if (d2parent == 0 && pSubjAttachedTo == nullptr)
        absCoords = ownCoords;
    else
        std::memcpy(absCoords.pos, &ownModelMatrixUnscaled[12], sizeof(absCoords.pos));
    matrixFrameN = frameN;
    return 1;
}

int SceneSubj::scaleMe(float k) {
    for (float& factor : scale)
        factor *= k;
    int totalN = (pSubjs == nullptr) ? 0 : static_cast<int>(pSubjs->size());
    for (int n = std::max(nInSubjs + 1, 0); n < totalN; n++) {
        SceneSubj* pChild = (*pSubjs)[n];
        if (!isChildOf(pChild, nInSubjs))
            continue;
        for (int i = 0; i < 3; i++)
            pChild->ownCoords.pos[i] *= k;
        pChild->scaleMe(k);
    }
    return 1;
}

// Makes every subject drawn with the root's custom lists work out its first job's materials again: they were
// cached at the first draw from lists that a script run (a second deploy) may since have changed.
static void forgetCachedMaterials(SceneSubj* pRoot) {
    pRoot->mtCacheReady = 0;
    if (pRoot->pSubjs == nullptr)
        return;
    for (SceneSubj* pSubj : *pRoot->pSubjs)
        if (pSubj != nullptr && pSubj->rootN == pRoot->nInSubjs)
            pSubj->mtCacheReady = 0;
}

int SceneSubj::onDeploy() {
    if (onDeployScript[0] == 0)
        return 0;
    ModelLoaderCmd script(fieldText(onDeployScript, sizeof(onDeployScript)), this);
    // A script that cannot be read has been reported by its loader and yields no tags: nothing ran.
    bool readable = script.pData != nullptr;
    while (script.nextTag())
        script.processTag();
    if (readable)
        forgetCachedMaterials(this);
    return readable ? 1 : -1;
}

int SceneSubj::assignRoot(SceneSubj* pSubj) {
    int totalN = (pSubj->pSubjs == nullptr) ? 0 : static_cast<int>(pSubj->pSubjs->size());
    std::vector<SceneSubj*> stack = {pSubj};
    while (!stack.empty()) {
        SceneSubj* pX = stack.back();
        stack.pop_back();
        pX->rootN = pSubj->nInSubjs;
        for (int n = std::max(pX->nInSubjs + 1, 0); n < totalN; n++) {
            SceneSubj* pY = (*pSubj->pSubjs)[n];
            if (isChildOf(pY, pX->nInSubjs))
                stack.push_back(pY);
        }
    }
    return 1;
}

// ---- drawing ----

// Pixels on screen per unit of the subject's own size at the subject's depth: the scale of line widths.
static float pixelsPerUnitOf(const SceneSubj* pSubj, const Camera* pCam) {
    float viewPos[4];
    multiplyMatrixByVector(viewPos, pCam->lookAtMatrix, pSubj->absCoords.pos, 1);
    float depth = std::max(std::fabs(viewPos[2]), minLineDepth);
    float viewAngle = (pCam->viewAngle != 0) ? pCam->viewAngle : parallelViewAngle;
    float halfHeight = depth * std::tan(viewAngle * degreesToRadians * 0.5f);
    return pCam->screenHeight * 0.5f / halfHeight * pSubj->scale[0];
}

// True when the job takes part under the filter: -1 every job, 1 the blended ones, 0 the others.
static bool passesFilter(const DrawJob* pDrawJob, int filter) {
    if (filter < 0)
        return true;
    bool transparent = pDrawJob->mt.uAlphaBlending > 0;
    return (filter == 1) == transparent;
}

// Draws the job at position j with the subject's effective materials: the cached ones of the first job
// once they are known, else the job's own after the root's overrides. Returns 1.
static int drawWithEffectiveMaterials(SceneSubj* pSubj, DrawJob* pDrawJob, int j, const SubjectDrawState& state) {
    const Material* pBase = &pDrawJob->mt;
    const Material* pLayer2 = &pDrawJob->mtLayer2;
    Material* pNewBase = nullptr;
    Material* pNewLayer2 = nullptr;
    if (j == 0 && pSubj->mtCacheReady >= 1) {
        pBase = &pSubj->mtCache;
        pLayer2 = &pSubj->mtLayer2Cache;
    } else {
        SceneSubj::resolveMaterials(&pBase, &pLayer2, &pNewBase, &pNewLayer2, pSubj);
    }
    if (j == 0 && pSubj->mtCacheReady < 1) {
        pSubj->mtCache = *pBase;
        pSubj->mtLayer2Cache = *pLayer2;
        pSubj->mtCacheReady = 1;
    }
    pDrawJob->drawForSubject(state, pBase);
    if (pLayer2->shaderN >= 0)
        pDrawJob->drawForSubject(state, pLayer2);
    delete pNewBase;
    delete pNewLayer2;
    return 1;
}

int SceneSubj::render(Camera* pCam, const float* dirToMainLight, const float* dirToTranslucent, int renderPass) {
    int filter = (renderPass == transparencyKind) ? -1 : renderPass;
    float mMVP[16];
    float mMVP4dm[16];
    float mMV3x3[9];
    multiplyMatrices(mMVP, pCam->mViewProjection, ownModelMatrix);
    multiplyMatrices(mMVP4dm, shadowCamera.mViewProjection, ownModelMatrix);
    viewRotation3x3(mMV3x3, pCam->lookAtMatrix, ownModelMatrixUnscaled);
    SubjectDrawState state;
    state.mMVP = mMVP;
    state.mMV3x3 = mMV3x3;
    state.mMM = ownModelMatrix;
    state.mMVP4dm = mMVP4dm;
    state.pixelsPerUnit = pixelsPerUnitOf(this, pCam);
    state.vectorToLight = dirToMainLight;
    state.vectorToTranslucent = dirToTranslucent;
    state.cameraPosition = pCam->ownCoords.pos;
    pDrawJobs = orProgramWide(pDrawJobs, &drawJobs);
    for (int i = 0; i < djTotalN; i++) {
        int j = (filter > 0) ? djTotalN - 1 - i : i;
        DrawJob* pDrawJob = drawJobAt(this, j);
        if (pDrawJob != nullptr && passesFilter(pDrawJob, filter))
            drawWithEffectiveMaterials(this, pDrawJob, j, state);
    }
    return 1;
}

// Draws the job's shadow material into the bound depth map, unless it has no shader or its lines would
// be thinner than half a pixel.
static void drawShadowJob(DrawJob* pDrawJob, const float* mMVP, const float* mMV3x3, float pixelsPerUnit) {
    const Material* pMt = &pDrawJob->mtShadow;
    Shader* pShader = shaderAt(pMt->shaderN);
    if (pShader == nullptr)
        return;
    pShader = pDrawJob->useProgramForLineWidth(pShader, pMt, pixelsPerUnit * pMt->lineWidth);
    if (pShader == nullptr)
        return;
    if (pShader->l_uMVP >= 0)
        glUniformMatrix4fv(pShader->l_uMVP, 1, GL_FALSE, mMVP);
    if (pShader->l_uMV3x3 >= 0)
        glUniformMatrix3fv(pShader->l_uMV3x3, 1, GL_FALSE, mMV3x3);
    pDrawJob->execute(pShader, nullptr, nullptr, nullptr, pMt);
}

int SceneSubj::renderDepthMap(Camera* pShadowCam) {
    pDrawJobs = orProgramWide(pDrawJobs, &drawJobs);
    if (castsShadow <= 0)
        return 0;
    float mMVP[16];
    float mMV3x3[9];
    multiplyMatrices(mMVP, pShadowCam->mViewProjection, ownModelMatrix);
    viewRotation3x3(mMV3x3, pShadowCam->lookAtMatrix, ownModelMatrixUnscaled);
    for (int j = 0; j < djTotalN; j++) {
        DrawJob* pDrawJob = drawJobAt(this, j);
        if (pDrawJob != nullptr && pDrawJob->mt.dropsShadow > 0)
            drawShadowJob(pDrawJob, mMVP, mMV3x3, depthMapPixelsPerUnit * scale[0]);
    }
    return 1;
}

// ---- material overrides ----

// The first adjustment of the list with the name, or null.
static MaterialAdjust* firstAdjustNamed(const std::vector<MaterialAdjust*>& adjustsList, const char* adjustName) {
    for (MaterialAdjust* pAdjust : adjustsList)
        if (pAdjust != nullptr && sameName(pAdjust->materialName, adjustName))
            return pAdjust;
    return nullptr;
}

// The first colour of the list with the name, or null.
static NamedColor* firstColorNamed(const std::vector<NamedColor*>& colorsList, const char* colorName) {
    for (NamedColor* pColor : colorsList)
        if (pColor != nullptr && sameName(pColor->colorName, colorName))
            return pColor;
    return nullptr;
}

// Makes *ppMt a copy of its own, held in *ppNewMt, unless it already is one. Returns the copy.
static Material* ownCopy(const Material** ppMt, Material** ppNewMt) {
    if (*ppNewMt == nullptr) {
        *ppNewMt = new Material(**ppMt);
        *ppMt = *ppNewMt;
    }
    return *ppNewMt;
}

// A second layer made from the base: named after its layer2as, without a shader until one of the
// program's adjustments of that name applies (each in list order, each followed by a new pick).
static Material* newLayer2From(const Material* pBase) {
    Material* pLayer2 = new Material(*pBase);
    pLayer2->shaderN = -1;
    copyText(pLayer2->materialName, sizeof(pLayer2->materialName), pBase->layer2as);
    for (MaterialAdjust* pAdjust : appMaterialAdjustsList) {
        if (pAdjust != nullptr && sameName(pAdjust->materialName, pBase->layer2as)) {
            applyMaterialAdjust(pLayer2, pAdjust);
            Shader::pickShaderNumber(pLayer2);
        }
    }
    return pLayer2;
}

// Applies the custom material named as the base: a new base with its shader picked again, and the second
// layer switched off (no layer2as), kept (layer2as names it) or made anew. 1 applied, 0 none named so.
static int applyCustomMaterial(const std::vector<MaterialAdjust*>& customMaterials, const Material** ppBase,
                               const Material** ppLayer2, Material** ppNewBase, Material** ppNewLayer2) {
    if ((*ppBase)->materialName[0] == 0)
        return 0;
    MaterialAdjust* pAdjust = firstAdjustNamed(customMaterials, (*ppBase)->materialName);
    if (pAdjust == nullptr)
        return 0;
    Material* pNewBase = ownCopy(ppBase, ppNewBase);
    applyMaterialAdjust(pNewBase, pAdjust);
    Shader::pickShaderNumber(pNewBase);
    if (pNewBase->layer2as[0] == 0) {
        ownCopy(ppLayer2, ppNewLayer2)->shaderN = -1;
    } else if (!sameName(pNewBase->layer2as, (*ppLayer2)->materialName)) {
        *ppNewLayer2 = newLayer2From(pNewBase);
        *ppLayer2 = *ppNewLayer2;
    }
    return 1;
}

// Copies the custom colours over the base's colour records of the same names. 1 any copied, 0 none.
static int applyCustomColors(const std::vector<NamedColor*>& customColors, const Material** ppBase,
                             Material** ppNewBase) {
    int copiedN = 0;
    for (NamedColor Material::*pField : colorFields) {
        const char* colorName = ((*ppBase)->*pField).colorName;
        if (colorName[0] == 0)
            continue;
        NamedColor* pCustom = firstColorNamed(customColors, colorName);
        if (pCustom == nullptr)
            continue;
        ownCopy(ppBase, ppNewBase)->*pField = *pCustom;
        copiedN++;
    }
    return copiedN > 0 ? 1 : 0;
}

int SceneSubj::resolveMaterials(const Material** ppBase, const Material** ppLayer2, Material** ppNewBase,
                                Material** ppNewLayer2, SceneSubj* pSubj) {
    *ppNewBase = nullptr;
    *ppNewLayer2 = nullptr;
    if (*ppBase == nullptr || *ppLayer2 == nullptr)
        return -1;
    SceneSubj* pRoot = subjAt(pSubj->pSubjs, pSubj->rootN);
    if (pRoot == nullptr)
        return 0;
    int overridden = 0;
    if (pRoot->customMaterials != nullptr)
        overridden |= applyCustomMaterial(*pRoot->customMaterials, ppBase, ppLayer2, ppNewBase, ppNewLayer2);
    if (pRoot->customColors != nullptr)
        overridden |= applyCustomColors(*pRoot->customColors, ppBase, ppNewBase);
    return overridden;
}

// ---- visibility ----

// Widens the screen box by one corner in clip space. A corner on or behind the eye plane has no place on
// the screen: it opens the box on x and y, and towards the viewer on z (it is nearer than the near plane).
static void addCornerToScreenBox(SceneSubj* pSubj, const float* clip) {
    if (clip[3] <= minCornerW) {
        for (int axis = 0; axis < 3; axis++)
            pSubj->screenBoxMin[axis] = -screenBoxFar;
        pSubj->screenBoxMax[0] = screenBoxFar;
        pSubj->screenBoxMax[1] = screenBoxFar;
        return;
    }
    for (int axis = 0; axis < 3; axis++) {
        float ndc = clip[axis] / clip[3];
        pSubj->screenBoxMin[axis] = std::min(pSubj->screenBoxMin[axis], ndc);
        pSubj->screenBoxMax[axis] = std::max(pSubj->screenBoxMax[axis], ndc);
    }
}

// Out of view when the box misses -1 ... 1 on some axis, fully in view when it lies inside on all three.
// Sets inViewState; returns 1 at least partly in view, 0 out of view.
static int classifyScreenBox(SceneSubj* pSubj) {
    int insideN = 0;
    for (int axis = 0; axis < 3; axis++) {
        if (pSubj->screenBoxMin[axis] > 1 || pSubj->screenBoxMax[axis] < -1) {
            pSubj->inViewState = -1;
            return 0;
        }
        insideN += (pSubj->screenBoxMin[axis] > -1) + (pSubj->screenBoxMax[axis] < 1);
    }
    pSubj->inViewState = (insideN == 6) ? 1 : 0;
    return 1;
}

int SceneSubj::computeScreenBox(SceneSubj* pSubj, const float* viewProjection) {
    float mvp[16];
    multiplyMatrices(mvp, viewProjection, pSubj->ownModelMatrix);
    for (int axis = 0; axis < 3; axis++) {
        pSubj->screenBoxMin[axis] = screenBoxFar;
        pSubj->screenBoxMax[axis] = -screenBoxFar;
    }
    const Gabarit& box = pSubj->gabarit;
    for (int cornerN = 0; cornerN < 8; cornerN++) {
        float corner[3];
        for (int axis = 0; axis < 3; axis++) {
            float side = ((cornerN >> axis) & 1) ? 1.0f : -1.0f;
            corner[axis] = box.bbCenter[axis] + side * box.bbSize[axis];
        }
        float clip[4];
        multiplyMatrixByVector(clip, mvp, corner, 1);
        addCornerToScreenBox(pSubj, clip);
    }
    return classifyScreenBox(pSubj);
}

// ---- the factory ----

// A new subject of the class: "" a plain one, exactly "CarWheel" a wheel; null for any other name.
static SceneSubj* newSubjOfClass(const std::string& className) {
    if (className.empty())
        return new SceneSubj();
    if (className == "CarWheel")
        return new CarWheel();
    return nullptr;
}

SceneSubj* TheProject::newSceneSubj(const std::string& className, const std::string& sourceFile,
                                    std::vector<SceneSubj*>* pSubjs, std::vector<DrawJob*>* pDrawJobs) {
    SceneSubj* pSubj = newSubjOfClass(className);
    if (pSubj == nullptr) {
        logMessage("ERROR in TheProject::newSceneSubj. %s class not found\n", className.c_str());
        return nullptr;
    }
    copyText(pSubj->className, sizeof(pSubj->className), className);
    copyText(pSubj->source, sizeof(pSubj->source), sourceFile);
    if (pDrawJobs != nullptr)
        pSubj->pDrawJobs = pDrawJobs;
    if (pSubjs != nullptr) {
        pSubj->nInSubjs = static_cast<int>(pSubjs->size());
        pSubj->pSubjs = pSubjs;
        pSubjs->push_back(pSubj);
    }
    return pSubj;
}
