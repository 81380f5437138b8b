// DepthMapGLTest: shadows in a rendered picture. A block above a lit floor, both from a model file, drawn
// through the frame's shadow pass and the programs' shaders: the floor under the block, seen along the
// light, is darker than the open floor, unless the block is an element that casts no shadow; and the
// depth map packed into RGBA8 (for devices without float colour targets) shadows as the float one does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/Camera.h"
#include "app/GLplatform.h"
#include "app/Math3D.h"
#include "app/ProgramEntry.h"
#include "app/SceneSubj.h"
#include "app/TheProject.h"
#include "model/ModelLoader.h"
#include "render/DepthMap.h"
#include "render/Shader.h"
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
        lightSceneAsThePrograms(windowWidth, windowHeight);
    }

    // Loads the model, draws one frame of it as the programs do (without the swap) and returns the
    // brightness (red + green + blue) of the window pixel where the point of the floor is seen.
    int brightnessAt(const std::string& model, const float* point) {
        return brightnessAt(windowPicture(model), point);
    }

    // Loads the model, draws one frame of it as the programs do (without the swap) and returns the
    // window's pixels, red, green, blue and alpha, rows from the bottom.
    std::vector<unsigned char> windowPicture(const std::string& model) {
        root.writeFile("/dt/models/x/a.txt", model);
        {
            LogCapture quiet;
            EXPECT_EQ(ModelLoader::loadModel(&subjs, &jobs, &buffers, "/dt/models/x/a.txt", "", nullptr, nullptr), 0);
        }
        std::vector<unsigned char> picture = drawLitFrame(windowWidth, windowHeight);
        release();
        return picture;
    }

    // Red + green + blue of the picture's pixel where the point is seen.
    static int brightnessAt(const std::vector<unsigned char>& picture, const float* point) {
        int x = 0;
        int y = 0;
        windowPixelOf(point, &x, &y);
        const unsigned char* pRgba = &picture[(y * windowWidth + x) * 4];
        return pRgba[0] + pRgba[1] + pRgba[2];
    }

    // Builds the programs, as the suite did, and the depth map again, the depth packed or not.
    static void rebuildWithPackedDepth(int packed) {
        forcePackedDepthMap = packed;
        LogCapture quiet;
        cleanUpShaders();
        loadFlatShaders();
        Shader::buildShaderObjectFromFiles("z-buffer", "/dt/shaders/flat_utex_v.txt",
                                           "/dt/shaders/flat_depthmap_f.txt");
        loadSceneShaders(nullptr);
        setUpDepthMap();
    }

    // Where the main camera shows the point, in window pixels from the lower left.
    static void windowPixelOf(const float* point, int* pX, int* pY) {
        float clip[4];
        multiplyMatrixByVector(clip, mainCamera.mViewProjection, point, 1);
        *pX = static_cast<int>((clip[0] / clip[3] + 1) * 0.5f * windowWidth);
        *pY = static_cast<int>((clip[1] / clip[3] + 1) * 0.5f * windowHeight);
    }

    static const int windowWidth = 640;
    static const int windowHeight = 480;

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

// Where float colour does not render, the depth is packed into RGBA8: the shadow falls where it falls
// with the float map, the cleared map (every byte 255) leaves the open floor lit, and the two pictures
// differ at most in a few pixels along the shadow's edge.
TEST_F(DepthMapGL, packedDepthMapShadowsAsTheFloatMapDoes) {
    ASSERT_EQ(depthMapPacksDepth(), 0) << "the desktop renders the float map";
    root.linkFolder("/dt/shaders", executableFolder() + "/dt/shaders");  // the programs are built again
    std::vector<unsigned char> floatPicture = windowPicture(floorAndBlock(""));
    rebuildWithPackedDepth(1);
    EXPECT_EQ(depthMapPacksDepth(), 1);
    std::vector<unsigned char> packedPicture = windowPicture(floorAndBlock(""));
    rebuildWithPackedDepth(0);
    int shaded = brightnessAt(packedPicture, shadedPoint);
    int open = brightnessAt(packedPicture, openPoint);
    EXPECT_GT(open, 0);
    EXPECT_LT(shaded, open * 9 / 10) << "the block's shadow darkens the floor";
    EXPECT_NEAR(shaded, brightnessAt(floatPicture, shadedPoint), 6);
    EXPECT_NEAR(open, brightnessAt(floatPicture, openPoint), 6);
    int differentN = 0;
    for (size_t byteN = 0; byteN < floatPicture.size(); byteN++)
        differentN += std::abs(floatPicture[byteN] - packedPicture[byteN]) > 2;
    EXPECT_LT(differentN, windowWidth * windowHeight / 1000) << "bytes that differ by more than 2";
}

}  // namespace
