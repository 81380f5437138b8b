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
#include "app/GLplatform.h"
#include "app/Random.h"
#include "app/SceneSubj.h"
#include "app/TheProject.h"
#include "data/FileLoader.h"
#include "model/AuthorWarnings.h"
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
    int load(const std::string& name, bool grid = true) {
        ViewerOptions options;
        options.modelPath = folder + "/" + name;
        options.grid = grid;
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

// What a page asks for when an author drops a folder: the same model file again is reloaded with the view
// kept; another one is loaded and framed.
TEST_F(ModelViewerGL, viewingTheModelShownReloadsWithTheViewKeptAndAnotherIsFramed) {
    write("car.txt", std::string(redMaterial) + cube);
    write("cars.txt", std::string(redMaterial) + cube + secondCube);
    ASSERT_EQ(load("car.txt"), 1);
    orbitView(&viewer, 40, 25);
    zoomView(&viewer, 2);
    stepWhenDue();
    Camera before = mainCamera;
    viewModelFile(&viewer, folder + "/car.txt");
    stepWhenDue();
    EXPECT_EQ(viewer.loadsN, 2);
    EXPECT_EQ(mainCamera.stageSize[0], before.stageSize[0]);
    EXPECT_NE(viewer.zoom, 1);
    viewModelFile(&viewer, folder + "/cars.txt");
    stepWhenDue();
    EXPECT_EQ(viewer.loadsN, 3);
    EXPECT_EQ(viewer.options.modelPath, folder + "/cars.txt");
    EXPECT_GT(viewer.box.bbSize[0], 1) << "the two cubes' box";
    EXPECT_EQ(viewer.zoom, 1) << "framed afresh";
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
    EXPECT_EQ(viewer.shownTitle,
              "car.txt - 2 messages - seed " + std::to_string(viewer.seed) + " - grid 0.5 - kestrova_view");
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
    ASSERT_EQ(load("box.txt", false), 1);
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

// The red of the window's pixel where the world point falls through mainCamera; -1 outside the window.
static int redAtWorldPoint(const float* point, int width, int height) {
    float world[4] = {point[0], point[1], point[2], 1};
    float clip[4];
    multiplyMatrixByVector(clip, mainCamera.mViewProjection, world, 1);
    int x = static_cast<int>((clip[0] / clip[3] + 1) * 0.5f * width);
    int y = static_cast<int>((clip[1] / clip[3] + 1) * 0.5f * height);
    if (!(clip[3] > 0) || x < 0 || y < 0 || x >= width || y >= height)
        return -1;
    unsigned char rgba[4] = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return rgba[0];
}

TEST_F(ModelViewerGL, floorLiesUnderTheModelTakesItsShadowAndGHidesIt) {
    // a pole 4 high from y = -1: its bounding radius, 2.02, asks for cells of 0.5
    write("pole.txt", std::string(redMaterial) + "<vs=box whl=0.4,4,0.4/>\n<a=front,back,left,right,top,bottom py=1/>\n");
    ASSERT_EQ(load("pole.txt", false), 1);
    const int bareVerticesN = viewer.verticesN;
    releaseViewedModel(&viewer);
    viewer = ModelViewer();
    // the floor's file loads without a message or a warning: the viewer's own line is all that is said
    authorWarningsOn = true;
    log.clear();
    ASSERT_EQ(load("pole.txt"), 1);
    authorWarningsOn = false;
    EXPECT_EQ(viewer.verticesN, bareVerticesN) << "the floor is no part of the model";
    EXPECT_FLOAT_EQ(viewer.box.bbMin[1], -1) << "nor of its box";
    EXPECT_EQ(viewer.messagesN, 0);
    ASSERT_EQ(log.messages.size(), 1u) << log.text();
    EXPECT_EQ(log.messages[0].rfind("kestrova_view: ", 0), 0u) << log.text();
    ASSERT_GE(viewer.floorN, 0);
    const SceneSubj* pFloor = sceneSubjects[viewer.floorN];
    EXPECT_FLOAT_EQ(viewer.gridCell, 0.5f);
    EXPECT_FLOAT_EQ(pFloor->scale[0], 0.5f);
    EXPECT_NEAR(pFloor->ownCoords.pos[1], -1, 0.01f);
    EXPECT_LT(pFloor->ownCoords.pos[1], -1) << "just below the lowest point";
    // the floor's corners in front of the eye are short of the far plane too
    for (float x : {-10.0f, 10.0f})
        for (float z : {-10.0f, 10.0f}) {
            float corner[4] = {x, -1, z, 1};
            float clip[4];
            multiplyMatrixByVector(clip, mainCamera.mViewProjection, corner, 1);
            if (clip[3] > 0)
                EXPECT_LT(clip[2], clip[3]) << "corner " << x << "," << z;
        }

    // seen from above, with the light of the programs: the pole's shadow falls along +x and -z
    dirToMainLight[0] = -1;
    dirToMainLight[1] = 1;
    dirToMainLight[2] = 0.5f;
    normalizeVector3(dirToMainLight);
    setUpDepthMap();
    viewer.pitch = 89;
    viewer.zoom = 8;
    aimViewerCamera(&viewer);
    TheProject::drawScene();
    const float inShadow[3] = {2.25f, -1, -1.125f};  // where the pole's point 1.25 high falls along the light
    const float litFacing[3] = {-2.25f, -1, 1.125f};
    const float litBeside[3] = {2.25f, -1, 1.125f};
    int shadowRed = redAtWorldPoint(inShadow, 640, 480);
    int litRed = redAtWorldPoint(litFacing, 640, 480);
    ASSERT_GT(shadowRed, 0) << "the floor is drawn there";
    EXPECT_LT(shadowRed * 4, litRed * 3);
    EXPECT_LT(shadowRed * 4, redAtWorldPoint(litBeside, 640, 480) * 3);

    // G hides it: the background shows where it was, and G again brings it back
    toggleGrid(&viewer);
    TheProject::drawScene();
    EXPECT_EQ(redAtWorldPoint(litFacing, 640, 480), 0);
    toggleGrid(&viewer);
    TheProject::drawScene();
    EXPECT_EQ(redAtWorldPoint(litFacing, 640, 480), litRed);
}

TEST_F(ModelViewerGL, snapshotToAFolderThatIsNotThereIsLogged) {
    TheProject::drawScene();
    EXPECT_EQ(writeSnapshot(folder + "/no/such/folder/out.png", 64, 48), -1);
    EXPECT_TRUE(log.contains("ERROR in writeSnapshot: can't write " + folder + "/no/such/folder/out.png\n"));
}
