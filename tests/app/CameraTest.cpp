// CameraTest: the distance that fits the stage, the camera's position, and what the view-projection
// does to points: centre, depth range, vertical edges, the parallel projection and the near clamp.
#include "app/Camera.h"

#include <gtest/gtest.h>

#include <cmath>

// Projects a world point through mViewProjection to normalised device coordinates (3 floats).
static void projectToNdc(float* ndc, const Camera& camera, float x, float y, float z) {
    float point[3] = {x, y, z};
    float clip[4];
    multiplyMatrixByVector(clip, camera.mViewProjection, point, 1);
    for (int i = 0; i < 3; i++)
        ndc[i] = clip[i] / clip[3];
}

// Row r of the view matrix: 0 the camera's right, 1 its up, 2 backwards (minus the view direction).
static void viewAxis(float* out, const Camera& camera, int r) {
    for (int c = 0; c < 3; c++)
        out[c] = camera.lookAtMatrix[c * 4 + r];
}

// Places the camera as the single-car scene does, in a window of the given size.
static void placeLikeTheScene(Camera* pCam, float width, float height) {
    pCam->ownCoords.setDegrees(30, 180, 0);
    pCam->viewAngle = 20;
    pCam->stageSize[0] = 85;
    pCam->stageSize[1] = 55;
    pCam->lookAtPoint[0] = 0;
    pCam->lookAtPoint[1] = 4;
    pCam->lookAtPoint[2] = 0;
    pCam->screenWidth = width;
    pCam->screenHeight = height;
    pCam->aspectRatio = width / height;
    Camera::focusOnStage(pCam);
}

class SceneCamera : public testing::Test {
protected:
    void SetUp() override { placeLikeTheScene(&camera, 640, 480); }

    // Projects the point at the given view depth that lies on the ground (world height 0), where the
    // clip w is the true depth. Returns its NDC z.
    float ndcDepthOnGround(float depth) {
        float backwards[3];
        float up[3];
        viewAxis(backwards, camera, 2);
        viewAxis(up, camera, 1);
        const float* eye = camera.ownCoords.pos;
        float alongUp = -(eye[1] - depth * backwards[1]) / up[1];
        float p[3];
        for (int i = 0; i < 3; i++)
            p[i] = eye[i] - depth * backwards[i] + alongUp * up[i];
        float ndc[3];
        projectToNdc(ndc, camera, p[0], p[1], p[2]);
        return ndc[2];
    }

    Camera camera;
};

TEST_F(SceneCamera, standsBehindAndAboveTheLookAtPoint) {
    EXPECT_NEAR(camera.focusDistance, 180.77f, 0.01f);
    EXPECT_NEAR(camera.ownCoords.pos[0], 0, 1e-3);
    EXPECT_NEAR(camera.ownCoords.pos[1], 94.39f, 0.01f);
    EXPECT_NEAR(camera.ownCoords.pos[2], 156.55f, 0.01f);
    EXPECT_EQ(camera.ownCoords.pos[3], 1);
}

TEST_F(SceneCamera, depthRangeRunsFromNearToFar) {
    EXPECT_NEAR(ndcDepthOnGround(133.27f), -1, 1e-3);
    EXPECT_NEAR(ndcDepthOnGround(228.27f), 1, 1e-3);
    EXPECT_NEAR(ndcDepthOnGround(camera.focusDistance - 47.5f), -1, 1e-5);
    EXPECT_NEAR(ndcDepthOnGround(camera.focusDistance + 47.5f), 1, 1e-5);
}

TEST_F(SceneCamera, lookAtPointProjectsToScreenCentre) {
    float ndc[3];
    projectToNdc(ndc, camera, 0, 4, 0);
    EXPECT_NEAR(ndc[0], 0, 1e-5);
    EXPECT_NEAR(ndc[1], 0, 1e-5);
    EXPECT_GT(ndc[2], -1);
    EXPECT_LT(ndc[2], 1);
}

TEST_F(SceneCamera, verticalSegmentStaysVertical) {
    float bottom[3];
    float top[3];
    projectToNdc(bottom, camera, 30, 0, -20);
    projectToNdc(top, camera, 30, 25, -20);
    EXPECT_GT(std::fabs(bottom[0]), 0.1f);
    EXPECT_NEAR(top[0], bottom[0], 1e-5);
    EXPECT_GT(top[1], bottom[1] + 0.1f);
}

// The stage must fit both ways; the term that needs the larger distance decides.
TEST(CameraFocusOnStage, largerOfWidthAndHeightTermsDecides) {
    struct Case {
        float width;
        float height;
        float focusDistance;
    };
    const Case cases[] = {
        {640, 480, 180.77f},   // width term; the height term is 155.96
        {480, 480, 241.03f},   // square window: the width term grows
        {1600, 480, 155.96f},  // very wide window: the height term decides
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "window " << c.width << "x" << c.height);
        Camera camera;
        placeLikeTheScene(&camera, c.width, c.height);
        EXPECT_NEAR(camera.focusDistance, c.focusDistance, 0.01f);
        float d[3];
        for (int i = 0; i < 3; i++)
            d[i] = camera.ownCoords.pos[i] - camera.lookAtPoint[i];
        EXPECT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), c.focusDistance, 0.01f);
    }
}

// With a level camera the stage's side and top edges land inside the screen, one pair exactly on it.
TEST(CameraFocusOnStage, stageJustFitsTheWindow) {
    const float windows[][2] = {{640, 480}, {480, 480}, {1600, 480}, {480, 800}};
    for (const auto& window : windows) {
        SCOPED_TRACE(testing::Message() << "window " << window[0] << "x" << window[1]);
        Camera camera;
        placeLikeTheScene(&camera, window[0], window[1]);
        camera.ownCoords.setDegrees(0, 180, 0);
        Camera::focusOnStage(&camera);
        float side[3];
        float top[3];
        projectToNdc(side, camera, 42.5f, 4, 0);
        projectToNdc(top, camera, 0, 4 + 27.5f, 0);
        float widest = std::fmax(std::fabs(side[0]), std::fabs(top[1]));
        EXPECT_NEAR(widest, 1, 1e-5);
        EXPECT_LE(std::fabs(side[0]), 1 + 1e-5);
        EXPECT_LE(std::fabs(top[1]), 1 + 1e-5);
    }
}

TEST(CameraFocusOnStage, freshCameraStandsOnMinusZLookingAtOrigin) {
    Camera camera;
    EXPECT_EQ(Camera::focusOnStage(&camera), 1);
    EXPECT_NEAR(camera.focusDistance, 933.01f, 0.01f);
    EXPECT_NEAR(camera.ownCoords.pos[0], 0, 1e-4);
    EXPECT_NEAR(camera.ownCoords.pos[1], 0, 1e-4);
    EXPECT_NEAR(camera.ownCoords.pos[2], -933.01f, 0.01f);
    float ndc[3];
    projectToNdc(ndc, camera, 0, 0, 0);
    EXPECT_NEAR(ndc[0], 0, 1e-6);
    EXPECT_NEAR(ndc[1], 0, 1e-6);
}

// viewAngle 0: half-width = stage half-width + 10, distance as for a 30-degree view, no perspective.
TEST(CameraOrthographic, parallelProjectionFramesStagePlusMargin) {
    Camera camera;
    placeLikeTheScene(&camera, 640, 480);
    camera.viewAngle = 0;
    Camera::focusOnStage(&camera);
    EXPECT_NEAR(camera.focusDistance, 118.96f, 0.01f);

    float right[3];
    float up[3];
    float backwards[3];
    viewAxis(right, camera, 0);
    viewAxis(up, camera, 1);
    viewAxis(backwards, camera, 2);
    const float* centre = camera.lookAtPoint;
    float ndc[3];
    projectToNdc(ndc, camera, centre[0] + 52.5f * right[0], centre[1] + 52.5f * right[1],
                 centre[2] + 52.5f * right[2]);
    EXPECT_NEAR(ndc[0], 1, 1e-5);
    EXPECT_NEAR(ndc[1], 0, 1e-5);
    projectToNdc(ndc, camera, centre[0] + 39.375f * up[0], centre[1] + 39.375f * up[1],
                 centre[2] + 39.375f * up[2]);
    EXPECT_NEAR(ndc[0], 0, 1e-5);
    EXPECT_NEAR(ndc[1], 1, 1e-5);

    // A point moved along the view direction keeps its place on screen.
    float nearer[3];
    float farther[3];
    projectToNdc(nearer, camera, 30 + 20 * backwards[0], 10 + 20 * backwards[1], 5 + 20 * backwards[2]);
    projectToNdc(farther, camera, 30 - 20 * backwards[0], 10 - 20 * backwards[1], 5 - 20 * backwards[2]);
    EXPECT_NEAR(nearer[0], farther[0], 1e-5);
    EXPECT_NEAR(nearer[1], farther[1], 1e-5);
    EXPECT_LT(nearer[2], farther[2]);

    // Depth still runs over focusDistance +- (half stage width + 5).
    const float* eye = camera.ownCoords.pos;
    const float depths[][2] = {{118.96f - 47.5f, -1}, {118.96f + 47.5f, 1}};
    for (const auto& depth : depths) {
        projectToNdc(ndc, camera, eye[0] - depth[0] * backwards[0], eye[1] - depth[0] * backwards[1],
                     eye[2] - depth[0] * backwards[2]);
        EXPECT_NEAR(ndc[2], depth[1], 1e-3) << "depth " << depth[0];
    }
}

// A 90-degree camera on a stage 400 wide and 10 high, focused at 150, told how deep the scene is.
static Camera cameraOnAWideStage(float depthReach) {
    Camera camera;
    camera.viewAngle = 90;
    camera.stageSize[0] = 400;
    camera.stageSize[1] = 10;
    camera.aspectRatio = 640.0f / 480;
    camera.depthReach = depthReach;
    Camera::focusOnStage(&camera);
    return camera;
}

// Half the stage width plus 5 reaches past the camera: near is raised to 0, which puts every point
// in front of the camera at depth 1 (a negative near would spread them below 1).
TEST(CameraViewProjection, stageWiderThanTheDistanceGivesNearZero) {
    Camera camera = cameraOnAWideStage(0);
    ASSERT_NEAR(camera.focusDistance, 150, 1e-3);
    const float depths[] = {20, 150, 300};
    for (float depth : depths) {
        float ndc[3];
        projectToNdc(ndc, camera, 0, 0, camera.ownCoords.pos[2] + depth);
        EXPECT_NEAR(ndc[2], 1, 1e-6) << "depth " << depth;
    }
}

// The same camera told how deep its scene is: depth runs over focusDistance +- depthReach, and the near
// plane that the stage would have put at the eye stands in front of it.
TEST(CameraViewProjection, depthReachSetsTheDepthRangeInsteadOfTheStage) {
    Camera camera = cameraOnAWideStage(100);
    ASSERT_NEAR(camera.focusDistance, 150, 1e-3);
    const float depths[][2] = {{50, -1}, {150, 2.0f / 3}, {250, 1}};  // perspective depth: 1.5 - 125 / depth
    for (const auto& depth : depths) {
        float ndc[3];
        projectToNdc(ndc, camera, 0, 0, camera.ownCoords.pos[2] + depth[0]);
        EXPECT_NEAR(ndc[2], depth[1], 1e-4) << "depth " << depth[0];
    }
}

// A far reach beyond the depth reach moves only the far plane: near 50 and far 350 give a perspective depth
// of 4/3 - 350 / (3 depth); a smaller one leaves the range as depthReach makes it.
TEST(CameraViewProjection, farReachMovesOnlyTheFarPlane) {
    const struct {
        float farReach;
        float depths[3][2];
    } cases[] = {
        {200, {{50, -1}, {150, 4.0f / 3 - 350.0f / 450}, {350, 1}}},
        {50, {{50, -1}, {150, 2.0f / 3}, {250, 1}}},
    };
    for (const auto& c : cases) {
        Camera camera = cameraOnAWideStage(100);
        camera.farReach = c.farReach;
        Camera::buildViewProjection(&camera);
        for (const auto& depth : c.depths) {
            float ndc[3];
            projectToNdc(ndc, camera, 0, 0, camera.ownCoords.pos[2] + depth[0]);
            EXPECT_NEAR(ndc[2], depth[1], 1e-4) << "far reach " << c.farReach << ", depth " << depth[0];
        }
    }
}

// A window of no width gives an aspect of 0, a stage of no size no distance at all: either would fill
// the matrices with NaN, so the camera keeps the placement it had.
TEST(CameraFocusOnStage, noWidthOrNoStageKeepsTheLastPlacement) {
    struct Case {
        const char* name;
        float aspectRatio;
        float stageWidth;
        float stageHeight;
        float viewAngle;
    };
    const Case cases[] = {
        {"window of no width", 0, 85, 55, 20},
        {"negative aspect", -1, 85, 55, 20},
        {"NaN aspect", std::nanf(""), 85, 55, 20},
        {"stage of no size", 640.0f / 480, 0, 0, 20},
        {"stage of no size, parallel", 640.0f / 480, 0, 0, 0},
        {"infinite stage", 640.0f / 480, INFINITY, 55, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Camera camera;
        placeLikeTheScene(&camera, 640, 480);
        ASSERT_EQ(Camera::focusOnStage(&camera), 1);
        Camera before = camera;
        camera.aspectRatio = c.aspectRatio;
        camera.stageSize[0] = c.stageWidth;
        camera.stageSize[1] = c.stageHeight;
        camera.viewAngle = c.viewAngle;
        EXPECT_EQ(Camera::focusOnStage(&camera), -1);
        EXPECT_EQ(camera.focusDistance, before.focusDistance);
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(camera.ownCoords.pos[i], before.ownCoords.pos[i]);
        for (int i = 0; i < 16; i++)
            EXPECT_EQ(camera.mViewProjection[i], before.mViewProjection[i]) << "element " << i;
    }
}
