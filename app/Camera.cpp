// Camera: distance from the stage, the view matrix, and the perspective or parallel projection.
// Leans on Math3D for the matrix products and lookAt.
#include "app/Camera.h"

#include <algorithm>
#include <cmath>

Camera mainCamera;
Camera shadowCamera;

// out = perspective projection with vertical view angle (degrees) and depth range [nearDist, farDist].
static void buildPerspective(float* out, float viewAngle, float aspectRatio, float nearDist, float farDist) {
    float f = 1 / std::tan(viewAngle * degreesToRadians * 0.5f);
    std::fill(out, out + 16, 0.0f);
    out[0] = f / aspectRatio;
    out[5] = f;
    out[10] = -(farDist + nearDist) / (farDist - nearDist);
    out[11] = -1;
    out[14] = -2 * farDist * nearDist / (farDist - nearDist);
}

// out = parallel projection of x in [-halfWidth, halfWidth] and the matching height onto [-1, 1].
static void buildOrthographic(float* out, float halfWidth, float aspectRatio, float nearDist, float farDist) {
    float halfHeight = halfWidth / aspectRatio;
    std::fill(out, out + 16, 0.0f);
    out[0] = 1 / halfWidth;
    out[5] = 1 / halfHeight;
    out[10] = -2 / (farDist - nearDist);
    out[14] = -(farDist + nearDist) / (farDist - nearDist);
    out[15] = 1;
}

// A window of no width (aspect 0) or a stage of no size would put the eye at no distance or an
// infinite one, and the matrices would fill with NaN: the camera then keeps its last good placement.
int Camera::focusOnStage(Camera* pCam) {
    // A parallel camera is distanced as if it had a 30-degree view.
    float angle = (pCam->viewAngle == 0) ? 30 : pCam->viewAngle;
    float k = 1 / std::tan(angle * degreesToRadians * 0.5f);
    float heightFits = pCam->stageSize[1] * 0.5f * k;
    float widthFits = pCam->stageSize[0] * 0.5f * k / pCam->aspectRatio;
    float focusDistance = std::max(heightFits, widthFits);
    if (!(pCam->aspectRatio > 0) || !std::isfinite(focusDistance) || !(focusDistance > 0))
        return -1;
    pCam->focusDistance = focusDistance;
    float back[3] = {0, 0, -pCam->focusDistance};
    float* pos = pCam->ownCoords.pos;
    multiplyMatrixByVector(pos, pCam->ownCoords.rotationMatrix, back, 1);
    for (int i = 0; i < 3; i++)
        pos[i] += pCam->lookAtPoint[i];
    buildLookAtMatrix(pCam);
    buildViewProjection(pCam);
    return 1;
}

int Camera::buildLookAtMatrix(Camera* pCam) {
    const float* up = &pCam->ownCoords.rotationMatrix[4];
    lookAt(pCam->lookAtMatrix, pCam->ownCoords.pos, pCam->lookAtPoint, up);
    return 1;
}

int Camera::buildViewProjection(Camera* pCam) {
    // The depth range comes from the stage width in both modes, unless the caller knows how deep the scene is
    // (a small model, whose stage would put the near plane at the eye and leave no depth to test).
    float depthMargin = (pCam->depthReach > 0) ? pCam->depthReach : pCam->stageSize[0] * 0.5f + 5;
    float farDist = pCam->focusDistance + std::max(depthMargin, pCam->farReach);
    float nearDist = std::max(pCam->focusDistance - depthMargin, 0.0f);
    float projection[16];
    if (pCam->viewAngle != 0) {
        buildPerspective(projection, pCam->viewAngle, pCam->aspectRatio, nearDist, farDist);
        multiplyMatrices(pCam->mViewProjection, projection, pCam->lookAtMatrix);
        // Clip w must not depend on world height, so vertical edges stay vertical however the camera tilts.
        pCam->mViewProjection[1 * 4 + 3] = 0;
    } else {
        buildOrthographic(projection, pCam->stageSize[0] * 0.5f + 10, pCam->aspectRatio, nearDist, farDist);
        multiplyMatrices(pCam->mViewProjection, projection, pCam->lookAtMatrix);
    }
    return 1;
}
