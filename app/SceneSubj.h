// SceneSubj: one movable part of the scene (a car body, a wheel, a whole pack): its placement and
// per-frame turn, its matrices, its range of draw jobs and the custom materials and colours the variant
// scripts give it. Subjects live in one list, each parent before its children.
#pragma once

#include <vector>

#include "app/Math3D.h"
#include "model/Material.h"
#include "render/DrawJob.h"

struct Camera;

class SceneSubj {
public:
    SceneSubj() = default;
    // Frees the custom colours and the custom materials (records, then lists).
    virtual ~SceneSubj();
    // Returns a new subject of the same class with every field copied, the custom-list pointers included.
    // NOTE: the copy shares customColors and customMaterials; the caller clears them in one of the two.
    virtual SceneSubj* clone();
    // Rebuilds localMatrix, both model matrices and absCoords from the placement and the parent's
    // matrix. Returns 1.
    virtual int buildModelMatrix();
    // Turns ownCoords by ownSpeed about the parent's axes. 1 when the subject turns per frame, 0 when not.
    virtual int moveSubj();
    // Draws the draw jobs of the pass (0 opaque, 1 transparent) with their effective materials. Returns 1.
    virtual int render(Camera* pCam, const float* dirToMainLight, const float* dirToTranslucent, int renderPass);
    // Draws the shadow materials of the jobs that drop shadows into the bound depth map.
    // 1 done, 0 when the subject casts no shadow.
    virtual int renderDepthMap(Camera* pShadowCam);
    // Multiplies the scale by k, and the offsets and scales of the subject's children. Returns 1.
    virtual int scaleMe(float k);
    // Runs the variant script named by onDeployScript against this subject, which keeps the colours and
    // materials it stores; the subjects drawn with them work out their cached materials again.
    // 1 ran, 0 no script, -1 the script could not be read (logged by its loader).
    virtual int onDeploy();
    // The subject's per-frame update: root and hidden flag from the parent, turn, matrices. Returns 1.
    virtual int frameUpdate();

    // Sets rootN of the subject and of all its descendants to the subject's index. Returns 1.
    static int assignRoot(SceneSubj* pSubj);
    // Projects the corners of the subject's box; sets screenBoxMin/Max and inViewState.
    // 1 when at least partly in view, 0 when out of view.
    static int computeScreenBox(SceneSubj* pSubj, const float* viewProjection);
    // Overrides the base and layer-2 materials with the root subject's custom materials and colours.
    // *ppBase and *ppLayer2 come in as the materials to start from and go out as the effective ones;
    // *ppNewBase and *ppNewLayer2 go out as the copies made for them (null when none was made).
    // NOTE: the given materials are never written; the caller deletes the copies after drawing.
    // 1 when something was overridden, 0 when the materials stay as given, -1 without materials.
    static int resolveMaterials(const Material** ppBase, const Material** ppLayer2, Material** ppNewBase,
                                Material** ppNewLayer2, SceneSubj* pSubj);

    std::vector<DrawJob*>* pDrawJobs = nullptr;
    std::vector<SceneSubj*>* pSubjs = nullptr;
    int nInSubjs = 0;
    int rootN = 0;
    int d2parent = 0;  // parent index = nInSubjs - d2parent; 0 = no parent in the list
    int d2headTo = 0;
    SceneSubj* pSubjAttachedTo = nullptr;  // parent for the matrices when d2parent is 0
    int totalElements = 0;
    int totalNativeElements = 0;
    char source[256] = "";
    char className[32] = "";
    Coords absCoords;
    float ownModelMatrixUnscaled[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float ownModelMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float localMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int matrixFrameN = -1;
    char name[32] = "";
    Coords ownCoords;
    Coords ownSpeed;  // only the turn per frame is used
    float scale[3] = {1, 1, 1};
    int djStartN = 0;
    int djTotalN = 0;
    Material mtCache;        // effective base material of the first draw job
    Material mtLayer2Cache;  // and its effective layer 2
    int mtCacheReady = 0;
    int castsShadow = 1;
    int hidden = 0;  // > 0: no update, shadow, visibility or drawing
    char onDeployScript[256] = "";
    std::vector<NamedColor*>* customColors = nullptr;        // owned; read on the root only
    std::vector<MaterialAdjust*>* customMaterials = nullptr;  // owned; read on the root only
    Gabarit gabarit;  // the visibility test reads bbCenter and the half size in bbSize
    float screenBoxMin[3] = {0, 0, 0};
    float screenBoxMax[3] = {0, 0, 0};
    int inViewState = 0;        // -1 out of view, 0 partly, 1 fully in view
    int transparencyKind = -1;  // -1 unknown, 0 opaque, 1 transparent, 2 mixed

protected:
    SceneSubj(const SceneSubj&) = default;
    SceneSubj& operator=(const SceneSubj&) = delete;
};

// The project's subjects in list order. Owns them; TheProject::cleanUp deletes them.
extern std::vector<SceneSubj*> sceneSubjects;
