// Camera: looks at a fixed point from a fixed direction, standing just far enough back that the
// stage rectangle fits the window. Holds the view and view-projection matrices every subject uses.
#pragma once

#include "app/Math3D.h"

struct Camera {
    Coords ownCoords;                 // orientation and position
    float lookAtMatrix[16] = {0};     // view
    float mViewProjection[16] = {0};  // projection x view
    float lookAtPoint[3] = {0, 0, 0};
    float focusDistance = 100;        // from ownCoords.pos to lookAtPoint
    float viewAngle = 30;             // vertical field of view in degrees; 0 for a parallel projection
    float stageSize[2] = {500, 375};  // width and height that must fit in view
    float screenWidth = 10;           // framebuffer size in pixels
    float screenHeight = 10;
    float aspectRatio = 1;            // screenWidth / screenHeight
    float depthReach = 0;             // half the depth range about lookAtPoint; 0: the stage's half width + 5
    float farReach = 0;               // how far beyond lookAtPoint the range goes when more; 0: as depthReach

    // Works out focusDistance and the position from the orientation, the stage and the window,
    // then rebuilds both matrices. Returns 1; -1 when the aspect or the stage leaves no sound distance
    // (a window of no width, a stage of no size), and the camera is left as it was.
    static int focusOnStage(Camera* pCam);
    // Rebuilds lookAtMatrix from the position, lookAtPoint and the orientation's up axis. Returns 1.
    static int buildLookAtMatrix(Camera* pCam);
    // Rebuilds mViewProjection from lookAtMatrix, with depth range focusDistance +- depthReach, or without one
    // +- (half stage width + 5), its far end farReach beyond the point when that is larger; a near plane that
    // would come behind the eye is put at the eye. Returns 1.
    static int buildViewProjection(Camera* pCam);
};

// The scene camera; the window check keeps its screen fields up to date.
extern Camera mainCamera;
// The light's camera for the shadow depth map.
extern Camera shadowCamera;
