// DepthMapGLTest: shadows in a rendered picture. A block above a lit floor, both from a model file, drawn
// through the frame's shadow pass and the programs' shaders: the floor under the block, seen along the
// light, is darker than the open floor, unless the block is an element that casts no shadow.
#include <gtest/gtest.h>

#include <string>

#include "app/Camera.h"
#include "app/GLplatform.h"
#include "app/Math3D.h"
#include "app/SceneSubj.h"
#include "app/TheProject.h"
#include "model/ModelLoader.h"
#include "render/DepthMap.h"
#include "render/Texture.h"
#include "tests/support/LoadListsGLTest.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempAppRoot.h"

namespace {

// The point of the floor the block's shadow falls on, and one of the open floor.
const float shadedPoint[3] = {0, 0, 0};
const float openPoint[3] = {12, 0, -8};

// A pale floor 60 wide whose top is at y = 0, and a block 10 units from the shaded point towards the light.
std::string floorAndBlock(const std::string& blockAttributes) {
    return "<mt_type=phong uColor=#c0c0c0 />\n<vs=box whl=60,1,60 />\n<a=top py=-0.5 />\n"
           "<element name=block " + blockAttributes + ">\n"
           "<a=front,back,left,right,top,bottom whl=6,6,6 pxyz=-6.667,6.667,3.333 />\n</element>\n";
}

class DepthMapGL : public LoadListsGLTest {
protected:
    void SetUp() override {
        LoadListsGLTest::SetUp();
        if (!hasContext())
            return;
        TheProject::setScreenSize(640, 480);
        TheProject::aimMainCamera(0, 0, 0);
        dirToMainLight[0] = -1;
        dirToMainLight[1] = 1;
        dirToMainLight[2] = 0.5f;
        normalizeVector3(dirToMainLight);
        if (depthMapTexN < 0 || depthMapTexN >= static_cast<int>(textures.size()) ||
            textures[depthMapTexN]->source != "depthMap")
            setUpDepthMap();
    }

    // Loads the model, draws one frame of it as the programs do (without the swap) and returns the
    // brightness (red + green + blue) of the window pixel where the point of the floor is seen.
    int brightnessAt(const std::string& model, const float* point) {
        root.writeFile("/dt/models/x/a.txt", model);
        {
            LogCapture quiet;
            EXPECT_EQ(ModelLoader::loadModel(&subjs, &jobs, &buffers, "/dt/models/x/a.txt", "", nullptr, nullptr), 0);
        }
        for (SceneSubj* pSubj : subjs) {
            pSubj->frameUpdate();
            if (pSubj->djTotalN >= 1 && pSubj->castsShadow != 0)
                shadowCasters.push_back(pSubj);
        }
        renderShadowPass();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        float towardsViewer[3] = {0, 0, 1};
        for (SceneSubj* pSubj : subjs)
            pSubj->render(&mainCamera, dirToMainLight, towardsViewer, 0);
        int x = 0;
        int y = 0;
        windowPixelOf(point, &x, &y);
        unsigned char rgba[4] = {0, 0, 0, 0};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        release();
        return rgba[0] + rgba[1] + rgba[2];
    }

    // Where the main camera shows the point, in window pixels from the lower left.
    static void windowPixelOf(const float* point, int* pX, int* pY) {
        float clip[4];
        multiplyMatrixByVector(clip, mainCamera.mViewProjection, point, 1);
        *pX = static_cast<int>((clip[0] / clip[3] + 1) * 0.5f * 640);
        *pY = static_cast<int>((clip[1] / clip[3] + 1) * 0.5f * 480);
    }

    TempAppRoot root;
};

TEST_F(DepthMapGL, floorUnderABlockIsDarkerThanTheOpenFloor) {
    int shaded = brightnessAt(floorAndBlock(""), shadedPoint);
    int open = brightnessAt(floorAndBlock(""), openPoint);
    EXPECT_GT(open, 0) << "the floor is drawn and lit";
    EXPECT_LT(shaded, open * 9 / 10) << "the block's shadow darkens the floor";
}

TEST_F(DepthMapGL, blockThatCastsNoShadowLeavesTheFloorLit) {
    int unshaded = brightnessAt(floorAndBlock("noShadow"), shadedPoint);
    int open = brightnessAt(floorAndBlock("noShadow"), openPoint);
    EXPECT_GT(open, 0);
    EXPECT_GE(unshaded, open * 97 / 100) << "no shadow where the block would cast one";
}

}  // namespace
