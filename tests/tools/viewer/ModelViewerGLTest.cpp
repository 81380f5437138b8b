// The viewer on the shared GL context, with model files in a folder outside the app folder: the load and
// its framing, reloads when a file it read changes (the camera kept), files gone and back, include
// cycles watched once, and the snapshot's picture.
#include <gtest/gtest.h>

#include <stb/stb_image.h>  // reading the snapshot back

#include <stdlib.h>  // mkdtemp

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/Camera.h"
#include "app/Random.h"
#include "app/SceneSubj.h"
#include "app/TheProject.h"
#include "data/FileLoader.h"
#include "render/DepthMap.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ShippedShadersGLTest.h"
#include "tools/viewer/ModelViewer.h"

namespace {

const char* const redMaterial = "<mt_type=phong uColor=#ff0000/>\n";
const char* const cube = "<vs=box whl=2,2,2/>\n<a=front,back,left,right,top,bottom/>\n";
const char* const secondCube = "<vs=box whl=2,2,2/>\n<a=front,back,left,right,top,bottom px=4/>\n";

class ModelViewerGL : public ShippedShadersGLTest {
protected:
    void SetUp() override {
        ShippedShadersGLTest::SetUp();
        if (!hasContext())
            return;
        char pattern[] = "/tmp/kestrova-viewer-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        mainCamera = Camera();
        TheProject::setScreenSize(640, 480);
    }
    void TearDown() override {
        if (!hasContext())
            return;
        releaseViewedModel(&viewer);
        filesReadList.clear();
        forgetRandomSeed();
        std::filesystem::remove_all(folder);
    }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(folder + "/" + name, std::ios::binary) << text;
    }
    // Loads the file of the folder as the program would: a path on disk, messages kept for the test.
    int load(const std::string& name) {
        ViewerOptions options;
        options.modelPath = folder + "/" + name;
        setUpViewer(&viewer, options);
        return loadViewedModel(&viewer, nullptr);
    }
    // One step of the program's loop when the watched files are due for a look.
    void stepWhenDue() { stepViewer(&viewer, viewer.lastPollMillis + watchIntervalMillis); }
    // Whether the file of the folder is watched, however its path is spelled; it may be missing.
    bool watches(const std::string& name) const {
        std::filesystem::path wanted = std::filesystem::weakly_canonical(folder + "/" + name);
        for (const WatchedFile& file : viewer.watchedFiles)
            if (std::filesystem::weakly_canonical(file.fullPath) == wanted)
                return true;
        return false;
    }

    std::string folder;
    ModelViewer viewer;
    LogCapture log;
};

}  // namespace

TEST_F(ModelViewerGL, diskFileLoadsWithItsIncludeAndIsFramed) {
    write("car.txt", std::string(redMaterial) + "<include=\"part.txt\"/>\n");
    write("part.txt", cube);
    ASSERT_EQ(load("car.txt"), 1) << log.text();
    EXPECT_GT(viewer.verticesN, 0);
    EXPECT_EQ(viewer.messagesN, 0) << log.text();
    EXPECT_EQ(viewer.watchedFiles.size(), 2u);
    EXPECT_TRUE(watches("car.txt"));
    EXPECT_TRUE(watches("part.txt"));
    EXPECT_FLOAT_EQ(viewer.box.bbSize[0], 1);
    EXPECT_FLOAT_EQ(viewer.box.bbCenter[1], 0);
    // framed: the box's corners all in view and in the depth range, apart in depth (a near plane at the eye
    // would put them all at 1), what they cover centred and filling most of the window
    float low[3] = {1, 1, 1};
    float high[3] = {-1, -1, -1};
    for (int cornerN = 0; cornerN < 8; cornerN++) {
        float corner[4] = {(cornerN & 1) ? 1.0f : -1.0f, (cornerN & 2) ? 1.0f : -1.0f, (cornerN & 4) ? 1.0f : -1.0f, 1};
        float clip[4];
        multiplyMatrixByVector(clip, mainCamera.mViewProjection, corner, 1);
        for (int i = 0; i < 3; i++) {
            low[i] = std::min(low[i], clip[i] / clip[3]);
            high[i] = std::max(high[i], clip[i] / clip[3]);
        }
    }
    for (int i = 0; i < 3; i++) {
        EXPECT_GT(low[i], -1);
        EXPECT_LT(high[i], 1);
    }
    EXPECT_NEAR(low[0] + high[0], 0, 0.02f);
    EXPECT_NEAR(low[1] + high[1], 0, 0.02f);
    EXPECT_GT(high[2] - low[2], 0.1f);
    EXPECT_GT(std::max(high[0] - low[0], high[1] - low[1]), 1.6f);
}

TEST_F(ModelViewerGL, changedIncludeReloadsTheModelAndKeepsTheCamera) {
    write("car.txt", std::string(redMaterial) + "<include=\"part.txt\"/>\n");
    write("part.txt", cube);
    ASSERT_EQ(load("car.txt"), 1);
    int cubeVerticesN = viewer.verticesN;
    // the author turns, zooms and moves the view
    orbitView(&viewer, 40, 25);
    zoomView(&viewer, 2);
    panView(&viewer, 30, -12);
    stepWhenDue();
    Camera before = mainCamera;
    write("part.txt", std::string(cube) + secondCube);
    stepWhenDue();
    EXPECT_EQ(viewer.verticesN, 2 * cubeVerticesN);
    EXPECT_EQ(viewer.loadsN, 2);
    EXPECT_TRUE(log.contains(folder + "/part.txt changed\n"));
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(mainCamera.ownCoords.pos[i], before.ownCoords.pos[i]);
        EXPECT_EQ(mainCamera.lookAtPoint[i], before.lookAtPoint[i]);
    }
    EXPECT_EQ(mainCamera.stageSize[0], before.stageSize[0]);
    EXPECT_GE(depthMapTexN, 0) << "the reload makes the depth map again";
}

// The colour the variant script of the model's root gave bodyColor; 0 when it gave none.
static unsigned int bodyColorOfRoot(const ModelViewer& viewer) {
    if (viewer.rootN < 0 || sceneSubjects[viewer.rootN]->customColors == nullptr)
        return 0;
    for (const NamedColor* pColor : *sceneSubjects[viewer.rootN]->customColors)
        if (std::string(pColor->colorName) == "bodyColor")
            return pColor->rgbaPacked;
    return 0;
}

TEST_F(ModelViewerGL, reloadKeepsTheRandomPaintsAndANewSeedPicksOthers) {
    write("car.txt", std::string("<elementProps onDeploy=\"paint.txt\"/>\n") + redMaterial + cube);
    write("paint.txt", "<setColor=bodyColor pickOneOf=\"random\"/>\n");
    ASSERT_EQ(load("car.txt"), 1);
    unsigned int paint = bodyColorOfRoot(viewer);
    ASSERT_NE(paint, 0u) << log.text();
    unsigned int seed = viewer.seed;
    reloadViewedModel(&viewer);
    EXPECT_EQ(bodyColorOfRoot(viewer), paint);
    EXPECT_EQ(viewer.seed, seed);
    // a new seed from the clock: another colour of any hue, but for one chance in sixteen million
    pickNewSeed(&viewer);
    viewer.seed = seed + 1;  // the clock may not have moved on; any other seed will do
    stepViewer(&viewer, viewer.lastPollMillis);
    EXPECT_EQ(viewer.loadsN, 3);
    EXPECT_NE(bodyColorOfRoot(viewer), paint);
}

TEST_F(ModelViewerGL, messagesOfEachLoadAreCountedAndPassedOnAgain) {
    write("car.txt", std::string(redMaterial) + cube + "<wheelz/>\n<include=\"part.txt\"/>\n");
    write("part.txt", secondCube);
    EXPECT_EQ(load("car.txt"), 1);
    EXPECT_EQ(viewer.messagesN, 1) << log.text();
    EXPECT_TRUE(log.contains("unhandled tag <wheelz/>"));
    write("part.txt", std::string(secondCube) + "<include=\"hub.txt\"/>\n");
    log.messages.clear();
    stepWhenDue();
    EXPECT_EQ(viewer.messagesN, 2) << log.text();
    EXPECT_TRUE(log.contains("unhandled tag <wheelz/>"));
    EXPECT_TRUE(log.contains("ERROR loading "));
    EXPECT_EQ(viewer.verticesN, 48) << "what could be built is still shown";
    EXPECT_EQ(viewer.shownTitle, "car.txt - 2 messages - seed " + std::to_string(viewer.seed) + " - kestrova_view");
    EXPECT_TRUE(watches("hub.txt")) << "a file asked for and missing may be written later";
}

TEST_F(ModelViewerGL, deletedIncludeIsSaidStillWatchedAndReloadsWhenBack) {
    write("car.txt", std::string(redMaterial) + cube + "<include=\"part.txt\"/>\n");
    write("part.txt", secondCube);
    ASSERT_EQ(load("car.txt"), 1);
    int fullVerticesN = viewer.verticesN;
    std::filesystem::remove(folder + "/part.txt");
    stepWhenDue();
    EXPECT_TRUE(log.contains(folder + "/part.txt is gone; still watching it\n"));
    EXPECT_EQ(viewer.loadsN, 2);
    EXPECT_EQ(viewer.verticesN, fullVerticesN / 2) << "the rest of the model is still shown";
    EXPECT_GE(viewer.messagesN, 1);
    EXPECT_TRUE(watches("car.txt"));
    ASSERT_EQ(viewer.watchedFiles.size(), 2u);
    write("part.txt", secondCube);
    stepWhenDue();
    EXPECT_EQ(viewer.loadsN, 3);
    EXPECT_EQ(viewer.verticesN, fullVerticesN);
    EXPECT_EQ(viewer.messagesN, 0);
}

TEST_F(ModelViewerGL, deletedModelFileIsWatchedUntilItComesBack) {
    write("car.txt", std::string(redMaterial) + cube);
    ASSERT_EQ(load("car.txt"), 1);
    std::filesystem::remove(folder + "/car.txt");
    stepWhenDue();
    EXPECT_EQ(viewer.verticesN, 0);
    EXPECT_TRUE(log.contains("ERROR loading"));
    stepWhenDue();
    EXPECT_EQ(viewer.loadsN, 2) << "nothing changed since";
    write("car.txt", std::string(redMaterial) + cube);
    stepWhenDue();
    EXPECT_EQ(viewer.loadsN, 3);
    EXPECT_GT(viewer.verticesN, 0);
}

TEST_F(ModelViewerGL, includeCyclesAreWatchedOnceAFile) {
    const struct {
        const char* what;
        const char* aText;
        const char* bText;
        size_t watchedN;
    } cases[] = {
        {"a file includes itself", "<include=\"a.txt\"/>\n", nullptr, 1},
        {"a file includes itself by another spelling", "<include=\"./a.txt\"/>\n", nullptr, 1},
        {"two files include each other", "<include=\"b.txt\"/>\n", "<include=\"a.txt\"/>\n", 2},
        {"a cycle through a link", "<include=\"b.txt\"/>\n", "<include=\"link/a.txt\"/>\n", 2},
    };
    std::filesystem::create_directory_symlink(folder, folder + "/link");
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        write("a.txt", std::string(redMaterial) + cube + testCase.aText);
        if (testCase.bText != nullptr)
            write("b.txt", testCase.bText);
        EXPECT_EQ(load("a.txt"), 1);
        EXPECT_EQ(viewer.watchedFiles.size(), testCase.watchedN);
        EXPECT_TRUE(watches("a.txt"));
        std::filesystem::remove(folder + "/b.txt");
        releaseViewedModel(&viewer);
        viewer = ModelViewer();
    }
}

TEST_F(ModelViewerGL, snapshotShowsTheModelsColourInTheMiddleAndTheBackgroundAround) {
    write("box.txt", std::string(redMaterial) + cube);
    ASSERT_EQ(load("box.txt"), 1);
    dirToMainLight[0] = -1;
    dirToMainLight[1] = 1;
    dirToMainLight[2] = 0.5f;
    normalizeVector3(dirToMainLight);
    setUpDepthMap();
    TheProject::drawScene();
    std::string pngPath = folder + "/snapshot.png";
    ASSERT_EQ(writeSnapshot(pngPath, 640, 480), 1);
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> pixels(stbi_load(pngPath.c_str(), &width, &height, &channels, 3),
                                                           stbi_image_free);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 480);
    auto pixelAt = [&](int x, int y) { return pixels.get() + (static_cast<size_t>(y) * width + x) * 3; };
    const unsigned char* middle = pixelAt(320, 240);
    EXPECT_GT(middle[0], 60);
    EXPECT_LT(middle[1], middle[0] / 3);
    EXPECT_LT(middle[2], middle[0] / 3);
    for (const auto& corner : {std::make_pair(2, 2), std::make_pair(637, 2), std::make_pair(2, 477), std::make_pair(637, 477)})
        for (int c = 0; c < 3; c++)
            EXPECT_EQ(pixelAt(corner.first, corner.second)[c], 0) << "corner " << corner.first << "," << corner.second;
    int colouredN = 0;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            colouredN += pixelAt(x, y)[0] > 30 ? 1 : 0;
    EXPECT_GT(colouredN, width * height / 10) << "a framed box fills a good part of the picture";
}

TEST_F(ModelViewerGL, snapshotToAFolderThatIsNotThereIsLogged) {
    TheProject::drawScene();
    EXPECT_EQ(writeSnapshot(folder + "/no/such/folder/out.png", 64, 48), -1);
    EXPECT_TRUE(log.contains("ERROR in writeSnapshot: can't write " + folder + "/no/such/folder/out.png\n"));
}
