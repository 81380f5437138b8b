// kestrova_view run as its own process with --snapshot: a shipped model and a file on disk make pictures
// of the asked size with the model in them, bad options exit 2 saying why, and no display exits 1.
#include <gtest/gtest.h>

#include <stb/stb_image.h>  // reading the snapshots back

#include <stdlib.h>  // mkdtemp

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/ToolRun.h"

namespace {

// Generous: a sanitizer build on a loaded machine starts slowly.
const int runMillis = 60000;

// A folder of the test's own for the pictures, the fixtures and the run's output.
class ViewerRun : public ::testing::Test {
protected:
    // Each test gets a new, empty folder; the checks that no picture was written depend on that.
    void SetUp() override {
        char pattern[] = "/tmp/kestrova-view-run-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    // The prefix goes before the program's path, so a command such as env can start the viewer
    // with a changed environment. Arguments stay separate list items.
    ToolRun runViewer(const std::vector<std::string>& args, const std::vector<std::string>& prefix = {}) {
        std::vector<std::string> command = prefix;
        command.push_back(testBinaryFolder() + "/kestrova_view");
        command.insert(command.end(), args.begin(), args.end());
        return runTool(command, folder, runMillis);
    }
    // The share of the picture's pixels that are not the black background; -1 when it is not width x height.
    static float modelShare(const std::string& pngPath, int width, int height) {
        int w = 0, h = 0, channels = 0;
        // Asks for 3 channels whatever the file holds, which is why pixels are 3 bytes apart
        // below. The deleter returns the memory to stb on every way out.
        std::unique_ptr<unsigned char, void (*)(void*)> pixels(stbi_load(pngPath.c_str(), &w, &h, &channels, 3),
                                                               stbi_image_free);
        // The -1 is below any share a test asks for, so an unreadable or wrongly sized picture
        // fails the same comparison as an empty one.
        if (pixels == nullptr || w != width || h != height)
            return -1;
        int drawnN = 0;
        for (int i = 0; i < w * h; i++) {
            const unsigned char* rgb = pixels.get() + i * 3;
            // The three channels must add up to more than 30, so a nearly black (10, 10, 10) still
            // counts as background.
            drawnN += (rgb[0] + rgb[1] + rgb[2] > 30) ? 1 : 0;
        }
        return static_cast<float>(drawnN) / (w * h);
    }

    std::string folder;
};

}  // namespace

TEST_F(ViewerRun, snapshotOfAShippedModelHasTheAskedSizeAndTheModelInIt) {
    std::string pngPath = folder + "/pack.png";
    ToolRun run = runViewer(
        {"/dt/models/misc/999_brennick01red/root01.txt", "--snapshot", pngPath, "--size", "320x200", "--yaw", "120"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // 0.15 of 320 x 200 is 9600 pixels that must be drawn.
    EXPECT_GT(modelShare(pngPath, 320, 200), 0.15f);
    EXPECT_NE(run.out.find("0 messages"), std::string::npos) << run.out;
}

TEST_F(ViewerRun, snapshotOfAFileOnDiskUsesTheProgramsShaders) {
    // The include names faces.txt without a folder, so it has to be found beside box.txt. Both
    // files then count in the "2 files watched" expected below.
    std::ofstream(folder + "/box.txt") << "<mt_type=phong uColor=#00ff00/>\n<include=\"faces.txt\"/>\n";
    std::ofstream(folder + "/faces.txt") << "<vs=box whl=3,1,2/>\n<a=front,back,left,right,top,bottom/>\n";
    std::string pngPath = folder + "/box.png";
    ToolRun run = runViewer({folder + "/box.txt", "--snapshot", pngPath, "--pitch", "-20"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // No --size was given, so the picture must have the default 640 x 480.
    EXPECT_GT(modelShare(pngPath, 640, 480), 0.2f);
    EXPECT_NE(run.out.find("0 messages, 2 files watched"), std::string::npos) << run.out;
}

// Bad options end the run with 2, apart from the 1 used when a model or display fails. The value
// "$(reboot)" must come back letter for letter in the message, as no shell is meant to expand it.
TEST_F(ViewerRun, badOptionsExitWithCode2AndSayWhy) {
    const struct {
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {{}, "kestrova_view: no model file given\nusage: kestrova_view FILE"},
        {{"a.txt", "--snapshot", "a.png", "--size", "640x0"}, "kestrova_view: --size wants WIDTHxHEIGHT"},
        {{"a.txt", "--snapshot", "a.png", "--pitch", "95"}, "kestrova_view: --pitch wants degrees from -89 to 89"},
        {{"a.txt", "--snapshot", "a.png", "--yaw", "$(reboot)"}, "kestrova_view: --yaw wants a number of degrees, not \"$(reboot)\""},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.said);
        ToolRun run = runViewer(testCase.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err.compare(0, testCase.said.size(), testCase.said), 0) << run.err;
        EXPECT_FALSE(std::filesystem::exists(folder + "/a.png"));
    }
}

// The options are good here, so the code is 1. The missing file still counts as watched and gives
// one message, while the reason for writing no picture goes to the error output.
TEST_F(ViewerRun, snapshotOfAModelThatCannotBeReadExitsWithCode1AndWritesNothing) {
    std::string pngPath = folder + "/gone.png";
    ToolRun run = runViewer({"/dt/models/x/gone.txt", "--snapshot", pngPath});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("0 vertices, 1 message, 1 file watched"), std::string::npos) << run.out;
    // Compared whole, so any further line on the error output fails the test.
    EXPECT_EQ(run.err, "kestrova_view: can't read the model /dt/models/x/gone.txt, no snapshot written\n");
    EXPECT_FALSE(std::filesystem::exists(pngPath));
}

TEST_F(ViewerRun, snapshotWithoutADisplayExitsWithCode1AndSaysSo) {
    std::string pngPath = folder + "/none.png";
    // The same model as in the first snapshot test, with env removing both display variables for
    // the child alone, so the missing display is what makes the run fail.
    ToolRun run = runViewer({"/dt/models/misc/999_brennick01red/root01.txt", "--snapshot", pngPath},
                            {"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("kestrova_view: no display to open the snapshot's hidden window on"), std::string::npos)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(pngPath));
}
