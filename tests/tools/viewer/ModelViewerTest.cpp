// The viewer's command line, its orbit, zoom and title, and the watch of the files a load read; no GL needed.
#include <gtest/gtest.h>

#include <fcntl.h>     // AT_FDCWD
#include <stdlib.h>    // mkdtemp
#include <sys/stat.h>  // utimensat

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/Camera.h"
#include "data/FileLoader.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempAppRoot.h"
#include "tools/viewer/ModelViewer.h"

// Each row pairs arguments with a whole ViewerOptions built by position, and fields left off the
// end of the braces keep the struct's defaults. A row therefore spells values out only as far as
// the field its option changes, and a field inserted in the middle of ViewerOptions would shift
// what the rows mean.
TEST(ModelViewerOptions, goodCommandLinesAreReadWhole) {
    const struct {
        std::vector<std::string> args;
        ViewerOptions expected;
    } cases[] = {
        {{"/dt/models/a.txt"}, {"/dt/models/a.txt", "", "", 150, 25, 640, 480}},
        {{"car.txt", "--class", "CarWheel"}, {"car.txt", "CarWheel", "", 150, 25, 640, 480}},
        {{"--snapshot", "out.png", "--yaw", "-30.5", "--pitch", "-89", "--size", "320x200", "m/car.txt"},
         {"m/car.txt", "", "out.png", -30.5f, -89, 320, 200}},
        {{"car.txt", "--pitch", "89", "--size", "4096x16", "--yaw", "720"}, {"car.txt", "", "", 720, 89, 4096, 16}},
        {{"--no-warnings", "car.txt"}, {"car.txt", "", "", 150, 25, 640, 480, false}},
        {{"car.txt", "--seed", "4294967295"}, {"car.txt", "", "", 150, 25, 640, 480, true, false, true, 4294967295u}},
        {{"car.txt", "--no-grid"}, {"car.txt", "", "", 150, 25, 640, 480, true, false, false, 0, false}},
        {{"--lines-as-quads", "car.txt"}, {"car.txt", "", "", 150, 25, 640, 480, true, false, false, 0, true, true}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.args.back());
        ViewerOptions options;
        std::string error;
        // ASSERT leaves the whole test at the first refused row, since its options would have
        // nothing worth comparing.
        ASSERT_EQ(parseViewerOptions(testCase.args, &options, &error), 1) << error;
        EXPECT_EQ(options.modelPath, testCase.expected.modelPath);
        EXPECT_EQ(options.className, testCase.expected.className);
        EXPECT_EQ(options.snapshotPath, testCase.expected.snapshotPath);
        EXPECT_EQ(options.yaw, testCase.expected.yaw);
        EXPECT_EQ(options.pitch, testCase.expected.pitch);
        EXPECT_EQ(options.width, testCase.expected.width);
        EXPECT_EQ(options.height, testCase.expected.height);
        EXPECT_EQ(options.warnings, testCase.expected.warnings);
        // A seed of 0 is also the value when none is given, so this flag alone tells the two
        // apart.
        EXPECT_EQ(options.seedGiven, testCase.expected.seedGiven);
        EXPECT_EQ(options.seed, testCase.expected.seed);
        EXPECT_EQ(options.grid, testCase.expected.grid);
        EXPECT_EQ(options.linesAsQuads, testCase.expected.linesAsQuads);
    }
}

// A refused command line has to return -1, explain itself and leave the caller's options as they
// were. Rows give only the start of the message, which lets the usage text follow it.
TEST(ModelViewerOptions, badCommandLinesSayWhy) {
    // The shared texts end just after an opening quote; each row adds the refused value and the
    // closing quote.
    const std::string sizeWants = "--size wants WIDTHxHEIGHT in pixels, each from 16 to 4096, not \"";
    const std::string pitchWants = "--pitch wants degrees from -89 to 89, not \"";
    const std::string yawWants = "--yaw wants a number of degrees, not \"";
    const struct {
        std::vector<std::string> args;
        std::string errorStart;
    } cases[] = {
        {{}, "no model file given\nusage: kestrova_view FILE"},
        {{"--class", "CarWheel"}, "no model file given"},
        {{"a.txt", "b.txt"}, "one model file only, not both a.txt and b.txt"},
        {{"a.txt", "--colour", "red"}, "unknown option --colour"},
        {{"a.txt", "--snapshot"}, "--snapshot needs a value"},
        {{"a.txt", "--size", "640x"}, sizeWants + "640x\""},
        {{"a.txt", "--size", "x480"}, sizeWants + "x480\""},
        {{"a.txt", "--size", "640*480"}, sizeWants + "640*480\""},
        {{"a.txt", "--size", "640x480x2"}, sizeWants + "640x480x2\""},
        {{"a.txt", "--size", "-640x480"}, sizeWants + "-640x480\""},
        {{"a.txt", "--size", "15x480"}, sizeWants + "15x480\""},
        {{"a.txt", "--size", "640x4097"}, sizeWants + "640x4097\""},
        {{"a.txt", "--size", "99999999999x480"}, sizeWants + "99999999999x480\""},
        {{"a.txt", "--size", " 640x480"}, sizeWants + " 640x480\""},
        {{"a.txt", "--yaw", "left"}, yawWants + "left\""},
        {{"a.txt", "--yaw", "30deg"}, yawWants + "30deg\""},
        {{"a.txt", "--yaw", ""}, yawWants + "\""},
        {{"a.txt", "--yaw", "nan"}, yawWants + "nan\""},
        {{"a.txt", "--yaw", "1e40"}, yawWants + "1e40\""},
        {{"a.txt", "--pitch", "90"}, pitchWants + "90\""},
        {{"a.txt", "--pitch", "-89.01"}, pitchWants + "-89.01\""},
        {{"a.txt", "--pitch", "inf"}, pitchWants + "inf\""},
        {{"a.txt", "--seed", "-1"}, "--seed wants a number from 0 to 4294967295, not \"-1\""},
        {{"a.txt", "--seed", "4294967296"}, "--seed wants a number from 0 to 4294967295, not \"4294967296\""},
        {{"a.txt", "--seed", "12ab"}, "--seed wants a number from 0 to 4294967295, not \"12ab\""},
    };
    for (const auto& testCase : cases) {
        // The arguments are joined for the trace because the first row has none, and back() on an
        // empty vector is undefined.
        std::string joined;
        for (const std::string& arg : testCase.args)
            joined += arg + " ";
        SCOPED_TRACE(joined);
        ViewerOptions options;
        // A marker to show that nothing is written on failure, even in rows where a valid model
        // path comes before the bad option.
        options.modelPath = "untouched";
        std::string error;
        EXPECT_EQ(parseViewerOptions(testCase.args, &options, &error), -1);
        // Compares just the first errorStart.size() characters; an error shorter than that
        // compares unequal instead of reading past its end.
        EXPECT_EQ(error.compare(0, testCase.errorStart.size(), testCase.errorStart), 0) << error;
        EXPECT_EQ(options.modelPath, "untouched");
    }
}

// A pixel of vertical drag is worth 0.4 degrees: 25 moved by 10 gives 29, while 80 moved by 100
// would give 120 and stops at 89.
TEST(ModelViewerCamera, orbitKeepsPitchShortOfStraightUpOrDown) {
    const struct {
        float pitch;
        float dyPixels;
        float expected;
    } cases[] = {
        {25, 10, 29}, {25, -10, 21}, {80, 100, 89}, {-80, -100, -89}, {89, 1, 89}, {0, 1000000, 89}, {-89, -1, -89},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testing::Message() << "pitch " << testCase.pitch << " moved by " << testCase.dyPixels);
        // A new viewer for each row, so a yaw or pitch from the row before can't leak in.
        ModelViewer viewer;
        viewer.pitch = testCase.pitch;
        orbitView(&viewer, 0, testCase.dyPixels);
        EXPECT_FLOAT_EQ(viewer.pitch, testCase.expected);
    }
    EXPECT_EQ(clampViewerPitch(-1000), -maxViewerPitch);
}

// Yaw falls by 0.4 degrees for each pixel to the right: 10 - 50 * 0.4 = -10.
TEST(ModelViewerCamera, orbitTurnsTheYawAgainstTheCursorWithinOneTurn) {
    ModelViewer viewer;
    viewer.yaw = 10;
    orbitView(&viewer, 50, 0);
    EXPECT_FLOAT_EQ(viewer.yaw, -10);
    // 2250 pixels are 900 degrees, two and a half turns. Without wrapping the yaw would reach
    // -910, so the next check shows that whole turns are taken off.
    orbitView(&viewer, 900 * 2.5f, 0);
    EXPECT_GT(viewer.yaw, -360);
    // The sideways drags had a vertical part of 0, so the pitch is still the 25 the viewer starts
    // with.
    EXPECT_FLOAT_EQ(viewer.pitch, 25);
}

// Each wheel step multiplies the zoom by 0.9 and a step back divides by it, so 0.9 followed by two
// steps back is 1 / 0.9, about 1.11. The result is held between 0.05 and 20.
TEST(ModelViewerCamera, wheelZoomsByStepsWithinItsBounds) {
    ModelViewer viewer;
    zoomView(&viewer, 1);
    EXPECT_FLOAT_EQ(viewer.zoom, 0.9f);
    zoomView(&viewer, -2);
    EXPECT_NEAR(viewer.zoom, 1 / 0.9f, 1e-5f);
    zoomView(&viewer, 1000);
    EXPECT_FLOAT_EQ(viewer.zoom, 0.05f);
    // Starts from the lower bound, and 0.9 to the power -1000 is beyond the largest float, so the
    // upper bound has to hold for a huge factor too.
    zoomView(&viewer, -1000);
    EXPECT_FLOAT_EQ(viewer.zoom, 20);
}

// The title is built from the viewer's state at each call: the path's last part, the message count
// with its singular, the seed, and the grid cell when there is one to show.
TEST(ModelViewerTitle, namesTheFileCountsTheMessagesAndShowsTheSeed) {
    ModelViewer viewer;
    viewer.options.modelPath = "/dt/models/cars/root01.txt";
    EXPECT_EQ(viewerTitle(&viewer), "root01.txt - 0 messages - seed 0 - kestrova_view");
    viewer.messagesN = 1;
    EXPECT_EQ(viewerTitle(&viewer), "root01.txt - 1 message - seed 0 - kestrova_view");
    viewer.options.modelPath = "car.txt";
    viewer.messagesN = 12;
    // The largest 32-bit seed, which would come out as -1 if it were printed as signed.
    viewer.seed = 4294967295u;
    EXPECT_EQ(viewerTitle(&viewer), "car.txt - 12 messages - seed 4294967295 - kestrova_view");
    // the floor's cell, while it shows
    viewer.gridCell = 0.2f;
    EXPECT_EQ(viewerTitle(&viewer), "car.txt - 12 messages - seed 4294967295 - grid 0.2 - kestrova_view");
    // Hiding the grid has to take its part out of the title again.
    toggleGrid(&viewer);
    EXPECT_EQ(viewerTitle(&viewer), "car.txt - 12 messages - seed 4294967295 - kestrova_view");
}

// Cells come from the series 1, 2, 5 times a power of ten, rounded up to the first that is large
// enough: a radius of 5 still fits 0.5, while 5.1 needs 1.0. A radius of zero or less gets a cell
// of 1.
TEST(ModelViewerFloor, cellsAreRoundSizesThatLeaveTwiceTheRadiusToTheEdges) {
    const std::pair<float, float> cases[] = {
        {1.0f, 0.1f}, {1.1f, 0.2f}, {3.0f, 0.5f}, {5.0f, 0.5f}, {5.1f, 1.0f}, {20.0f, 2.0f},
        {0.01f, 0.001f}, {450.0f, 50.0f}, {0.0f, 1.0f}, {-3.0f, 1.0f},
    };
    for (const auto& [radius, cell] : cases) {
        EXPECT_FLOAT_EQ(floorCellSize(radius), cell) << "radius " << radius;
        // Half the floor's width must cover twice the radius. Rows such as 5 and 0.5 meet that
        // limit exactly, so the factor 0.9999 leaves room for float rounding.
        if (radius > 0)
            EXPECT_GE(floorCellSize(radius) * floorCellsAcross / 2, radius * 2 * 0.9999f) << "radius " << radius;
    }
}

// A data path, or a full path inside the app folder, comes back unchanged. A file elsewhere on
// disk is renamed as a climb out of the app folder, so that putting the root path in front reaches
// it.
TEST(ModelViewerPaths, dataPathsStayAndDiskPathsAreNamedFromTheAppFolder) {
    TempAppRoot root;
    root.writeFile("/dt/models/a.txt", "<x/>");
    EXPECT_EQ(dataPathOfGivenPath("/dt/models/a.txt"), "/dt/models/a.txt");
    EXPECT_EQ(dataPathOfGivenPath(root.rootPath + "/dt/models/a.txt"), root.rootPath + "/dt/models/a.txt");
    std::string diskPath = std::filesystem::temp_directory_path().string() + "/kestrova-viewer-disk.txt";
    // The unnamed stream closes at the end of this statement, so the file is on disk before its
    // path is looked up.
    std::ofstream(diskPath) << "<y/>";
    std::string dataPath = dataPathOfGivenPath(diskPath);
    EXPECT_EQ(dataPath.compare(0, 3, "/.."), 0) << dataPath;
    // Compares the files themselves and not their spelling, so the ".." parts don't matter.
    EXPECT_TRUE(std::filesystem::equivalent(root.rootPath + dataPath, diskPath));
    std::filesystem::remove(diskPath);
}

// A folder of the test's own with a file in it, watched as a load would leave it.
class ModelViewerWatch : public ::testing::Test {
protected:
    // The watch entry starts with only a path; the first poll records how the file stands, and the
    // tests then see only what changed after that.
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/kestrova-watch-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        write("a.txt", "<first/>");
        viewer.watchedFiles.push_back(WatchedFile{folder + "/a.txt"});
        // Takes whatever the first poll logs and ends with SetUp, before a test starts its own
        // capture.
        LogCapture quiet;
        pollWatchedFiles(&viewer);  // takes the file as it stands
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    // Replaces the file's whole text, and closes it before returning so that the next poll sees
    // the final size.
    void write(const std::string& name, const std::string& text) { std::ofstream(folder + "/" + name) << text; }

    std::string folder;
    ModelViewer viewer;
};

TEST_F(ModelViewerWatch, unchangedFileIsNoChange) {
    LogCapture capture;
    EXPECT_EQ(pollWatchedFiles(&viewer), 0);
    EXPECT_TRUE(capture.messages.empty());
}

TEST_F(ModelViewerWatch, rewrittenFileIsAChange) {
    // 20 characters instead of 8, so the change shows by size even if both writes get the same
    // file time.
    write("a.txt", "<second and longer/>");
    LogCapture capture;
    EXPECT_EQ(pollWatchedFiles(&viewer), 1);
    EXPECT_EQ(capture.text(), "kestrova_view: " + folder + "/a.txt changed\n");
    // The poll that reports a change also takes the new state, so one rewrite is reported once.
    EXPECT_EQ(pollWatchedFiles(&viewer), 0);
}

TEST_F(ModelViewerWatch, sameSizeWrittenLaterIsAChange) {
    // The access time is left alone and the modification time becomes 12345 seconds after the
    // epoch, with size and text untouched. That is older than the recorded time, so a poll must
    // look for a different time, not a newer one.
    struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (folder + "/a.txt").c_str(), times, 0), 0);
    LogCapture capture;
    EXPECT_EQ(pollWatchedFiles(&viewer), 1);
}

// Going missing and coming back are each reported by one poll, and the entry stays in the list in
// between.
TEST_F(ModelViewerWatch, deletedFileIsSaidAndWatchedUntilItIsBack) {
    std::filesystem::remove(folder + "/a.txt");
    LogCapture capture;
    EXPECT_EQ(pollWatchedFiles(&viewer), 1);
    EXPECT_EQ(capture.text(), "kestrova_view: " + folder + "/a.txt is gone; still watching it\n");
    EXPECT_EQ(pollWatchedFiles(&viewer), 0);
    // The same text as before the removal: the return itself is the change, whatever the content.
    write("a.txt", "<first/>");
    EXPECT_EQ(pollWatchedFiles(&viewer), 1);
    EXPECT_TRUE(capture.contains(folder + "/a.txt is back\n"));
    ASSERT_EQ(viewer.watchedFiles.size(), 1u);
    EXPECT_EQ(viewer.watchedFiles[0].exists, 1);
}

// A viewer framed on a box of 4 about (1, 2, 3) in a 640 x 480 window; where a world point lands on screen.
class ModelViewerDrag : public ::testing::Test {
protected:
    // mainCamera is global, so it is reset to drop what an earlier test left. The window's size
    // and shape are set before the model is framed in it.
    void SetUp() override {
        mainCamera = Camera();
        mainCamera.screenWidth = 640;
        mainCamera.screenHeight = 480;
        mainCamera.aspectRatio = 640.0f / 480;
        // bbSize holds half an edge: 2 here, with the box running from (-1, 0, 1) to (3, 4, 5).
        for (int i = 0; i < 3; i++) {
            viewer.box.bbCenter[i] = static_cast<float>(i + 1);
            viewer.box.bbSize[i] = 2;
            viewer.box.bbMin[i] = viewer.box.bbCenter[i] - 2;
            viewer.box.bbMax[i] = viewer.box.bbCenter[i] + 2;
        }
        ASSERT_EQ(frameViewedModel(&viewer), 1);
    }
    // The point's place on screen, in window halves.
    static void project(float* onScreen, const float* point) {
        // Dividing by the clip w gives -1 to 1 across the window, y upwards, so 1 is half the
        // window.
        float clip[4];
        multiplyMatrixByVector(clip, mainCamera.mViewProjection, point, 1);
        onScreen[0] = clip[0] / clip[3];
        onScreen[1] = clip[1] / clip[3];
    }

    ModelViewer viewer;
};

TEST_F(ModelViewerDrag, orbitTurnsTheModelWithTheCursor) {
    // the point of the model on the camera's side of its centre goes the way the cursor goes
    float towardsEye[3];
    // Starts at the box's centre and goes a fifth of the way along the line from the look-at point
    // to the eye.
    for (int i = 0; i < 3; i++)
        towardsEye[i] = viewer.box.bbCenter[i] + (mainCamera.ownCoords.pos[i] - viewer.lookAtPoint[i]) * 0.2f;
    float before[2];
    project(before, towardsEye);
    orbitView(&viewer, 20, 0);
    // project() reads mainCamera, so the viewer's new angles must be carried into it before
    // measuring.
    aimViewerCamera(&viewer);
    float after[2];
    project(after, towardsEye);
    EXPECT_GT(after[0], before[0] + 0.01f);
    orbitView(&viewer, 0, 20);
    aimViewerCamera(&viewer);
    // The array is reused: "before" now holds the place after the downward drag, and "after" the
    // one preceding it.
    project(before, towardsEye);
    EXPECT_LT(before[1], after[1] - 0.01f) << "dragging down tips the near side down";
}

TEST_F(ModelViewerDrag, panMovesTheModelWithTheCursor) {
    float centre[3] = {1, 2, 3};
    float before[2];
    project(before, centre);
    // The window spans 2 in project()'s units, so a tenth of it is 0.2. Cursor y grows downwards,
    // so -48 has to raise the model.
    panView(&viewer, 64, -48);  // a tenth of the window right and up
    aimViewerCamera(&viewer);
    float after[2];
    project(after, centre);
    // near the cursor's own speed: the camera's clip w leaves out world height, so it is not exact
    EXPECT_NEAR(after[0] - before[0], 0.2f, 0.03f);
    EXPECT_NEAR(after[1] - before[1], 0.2f, 0.03f);
}

TEST_F(ModelViewerDrag, zoomInBringsTheCameraNearerAndKeepsDepthInFront) {
    float distance = mainCamera.focusDistance;
    // Enough steps to reach the closest zoom, 0.05, where a depth range kept from the framed
    // distance would reach behind the eye.
    zoomView(&viewer, 1000);
    aimViewerCamera(&viewer);
    EXPECT_LT(mainCamera.focusDistance, distance * 0.1f);
    EXPECT_GT(mainCamera.depthReach, 0);
    EXPECT_LT(mainCamera.depthReach, mainCamera.focusDistance) << "the near plane stays in front of the eye";
}
