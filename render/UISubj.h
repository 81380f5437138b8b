// UISubj: flat rectangles placed in window pixels and drawn over the scene with the UI's own
// parallel projection; initUI makes the coloured unit quad they draw with.
// UI coordinates: pixels, origin at the window centre, x to the right, y upwards.
#pragma once

#include <vector>

#include "model/Material.h"

class UISubj {
public:
    // A subject with default placement, appended to uiSubjects.
    UISubj();
    virtual ~UISubj() = default;
    UISubj(const UISubj&) = delete;
    UISubj& operator=(const UISubj&) = delete;

    // Draws the subject's draw jobs at its placement. Returns 1.
    virtual int render();

    // Stores position, size and alignment ("left"/"right", "top"/"bottom" anywhere in the text) and
    // rebuilds the placement at once. Returns 1.
    int setPlacement(float x, float y, float width, float height, const char* alignment);
    // Rebuilds placementMatrix when it is out of date. Returns 1.
    int buildPlacementMatrix();

    // Refits the UI projection to a framebuffer size and marks every placement out of date. A size
    // with no area (a minimised window) keeps the last projection. Returns 1.
    static int onScreenResize(int width, int height);
    // Deletes every UI subject and empties uiSubjects. Returns 1.
    static int cleanUp();

    float pos[2] = {0, 0};
    float angleDg = 0;
    char align[32] = "";
    float usedPlacement[3] = {0, 0, 0};  // x, y and angle the matrix was built from
    float size[3] = {1, 1, 1};
    float placementMatrix[16] = {};
    bool placementReady = false;
    int djStartN = 0;
    int djTotalN = 1;
    Material mt;  // the look of the first draw job
    std::vector<UISubj*>* pUISubjs = nullptr;
    int nInUISubjs = 0;
};

// NOTE: the list owns its subjects; UISubj::cleanUp deletes them.
extern std::vector<UISubj*> uiSubjects;

// Number in drawJobs of the UI's coloured unit quad; -1 before initUI.
extern int uiDrawJobN;

extern float uiScreenWidth;
extern float uiScreenHeight;
extern float uiViewProjection[16];

// Makes the UI's coloured unit quad and the "z-buffer" program. Needs the "flat" shaders. Returns 1.
int initUI();
