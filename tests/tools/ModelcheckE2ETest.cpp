// modelcheck run as its own process: the shipped model files load without a message, bad usage and a
// missing display have their exit codes, a broken file exits 1 with its message, and small fixtures
// (written into a temporary data root beside links to the shipped shaders) report exact counts.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempAppRoot.h"
#include "tests/support/ToolRun.h"

namespace {

// Generous: a sanitizer build on a loaded machine starts slowly.
const int runMillis = 60000;
const char* const usageLine = "usage: modelcheck [--root FOLDER] DATA_PATH...  (e.g. /dt/models/cars/x/root01.txt)\n";
// Run before modelcheck so that it cannot open a window: the display variables unset.
const std::vector<std::string> withoutDisplay = {"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"};

// Runs modelcheck of this build with the arguments, its output caught in files of the folder, through the
// command words of the prefix when there are some.
ToolRun runModelcheck(const std::vector<std::string>& args, const std::string& outFolder,
                      const std::vector<std::string>& prefix = {}) {
    std::vector<std::string> command = prefix;
    command.push_back(testBinaryFolder() + "/modelcheck");
    command.insert(command.end(), args.begin(), args.end());
    return runTool(command, outFolder, runMillis);
}

// A data root of the test's own: the shipped shaders linked in, model files written by the test.
class Modelcheck : public ::testing::Test {
protected:
    void SetUp() override { root.linkFolder("/dt/shaders", testBinaryFolder() + "/dt/shaders"); }

    // Writes the file into the root and checks it with modelcheck.
    ToolRun check(const std::string& dataPath, const std::string& text) {
        root.writeFile(dataPath, text);
        return runModelcheck({"--root", root.rootPath, dataPath}, root.rootPath);
    }
    // The last line of the output: the counts of the last file checked.
    static std::string lastLine(const std::string& out) {
        std::string text = out.substr(0, out.find_last_not_of('\n') + 1);
        return text.substr(text.rfind('\n') + 1);  // the whole text when it is one line (npos + 1 is 0)
    }

    TempAppRoot root;
};

// The data paths of the shipped models' root files, found under the tool's own dt/models.
std::vector<std::string> shippedRootModels() {
    std::string dataFolder = testBinaryFolder();
    std::vector<std::string> dataPaths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dataFolder + "/dt/models")) {
        std::string fileName = entry.path().filename().string();
        if (entry.is_regular_file() && fileName.rfind("root", 0) == 0 && entry.path().extension() == ".txt")
            dataPaths.push_back(entry.path().string().substr(dataFolder.size()));
    }
    return dataPaths;
}

// True when every line of the output belongs to the report of a file: nothing else was logged.
bool onlyReportLines(const std::string& out) {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        bool report = line.rfind("/dt/", 0) == 0 || line.rfind("  subject ", 0) == 0 ||
                      line.rfind("  draw job ", 0) == 0 || line.rfind("  before merging: ", 0) == 0;
        if (!report)
            return false;
    }
    return true;
}

TEST_F(Modelcheck, everyShippedModelLoadsWithoutAMessage) {
    std::vector<std::string> models = shippedRootModels();
    ASSERT_FALSE(models.empty()) << "no root*.txt under " << testBinaryFolder() << "/dt/models";
    for (const std::string& dataPath : models) {
        SCOPED_TRACE(dataPath);
        ToolRun run = runModelcheck({dataPath}, root.rootPath);
        EXPECT_EQ(run.exitCode, 0) << run.out;
        EXPECT_EQ(run.out.rfind(dataPath + ": ", 0), 0u) << run.out;
        EXPECT_TRUE(onlyReportLines(run.out)) << run.out;
        EXPECT_EQ(run.err, "");
    }
}

TEST_F(Modelcheck, badUsageExitsWithCodeTwo) {
    struct Case {
        std::vector<std::string> args;
        const char* fault;
    };
    const std::string noShaders = root.rootPath + "/plain";
    std::filesystem::create_directories(noShaders);
    const Case cases[] = {
        {{}, "no data path"},
        {{"--root"}, "--root needs a folder"},
        {{"--verbose", "/dt/models/x/a.txt"}, "unknown option"},
        {{"dt/models/x/a.txt"}, "a data path begins with /"},
        {{"--root", noShaders, "/dt/models/x/a.txt"}, "the data root holds no dt/shaders folder"},
        {{"--root", root.rootPath + "/missing", "/dt/models/x/a.txt"}, "the data root holds no dt/shaders folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        ToolRun run = runModelcheck(c.args, root.rootPath);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, std::string("modelcheck: ") + c.fault + "\n" + usageLine);
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(Modelcheck, withoutDisplayExitsWithCodeThree) {
    ToolRun run = runModelcheck({"/dt/models/x/a.txt"}, root.rootPath, withoutDisplay);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.err, "modelcheck: no display for a GL context (try scripts/with_display.sh)\n");
}

TEST_F(Modelcheck, brokenFileExitsWithCodeOneAfterItsMessage) {
    struct Case {
        const char* name;
        const char* dataPath;
        const char* text;  // null: the file is not written
        std::string message;
    };
    const Case cases[] = {
        {"unknown tag", "/dt/models/x/broken.txt", "<model>\n<wheel r=1/>\n</model>\n",
         "ERROR in ModelLoader::processTag, unhandled tag <wheel r=1/>, file " + root.rootPath +
             "/dt/models/x/broken.txt\n"},
        {"missing file", "/dt/models/x/missing.txt", nullptr,
         "ERROR loading " + root.rootPath + "/dt/models/x/missing.txt\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.text != nullptr)
            root.writeFile(c.dataPath, c.text);
        ToolRun run = runModelcheck({"--root", root.rootPath, c.dataPath}, root.rootPath);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out.substr(0, c.message.size()), c.message);
        EXPECT_EQ(run.out.substr(c.message.size()).rfind(std::string(c.dataPath) + ": 1 subjects, 0 draw jobs", 0), 0u)
            << run.out;
    }
}

TEST_F(Modelcheck, countsOfTheMeshBeforeAndAfterMerging) {
    struct Case {
        const char* name;
        const char* model;
        const char* subModel;  // w.txt beside the model, or null
        const char* counts;
    };
    const Case cases[] = {
        {"a ring in a line", "<mt_type=phong uColor=#ff0000/>\n<line><ring sectR=4 whl=2,2,0/></line>\n", nullptr,
         "  before merging: 5 vertices, 0 triangles; after merging: 5 vertices, 0 indices"},
        {"points of no material are built but not drawn", "<ring sectR=3 whl=2/>\n", nullptr,
         "  before merging: 4 vertices, 0 triangles; after merging: 0 vertices, 0 indices"},
        {"two segments and a sub-model loaded twice, built once",
         "<mt_type=phong uColor=#ff0000/>\n<short p0=0,0,0 p1=1,0,0/>\n<short dy=1/>\n"
         "<element=\"w.txt\"/>\n<element=\"w.txt\"/>\n",
         "<mt_type=phong uColor=#00ff00/>\n<line><ring sectR=2 whl=2,2,0/></line>\n",
         "  before merging: 7 vertices, 0 triangles; after merging: 7 vertices, 0 indices"},
        {"a box: four corners a face, none shared, since each face has its own normal",
         "<mt_type=phong uColor=#ff0000/>\n<vs=box whl=2,1,4/>\n<a=front,back,left,right,top,bottom/>\n", nullptr,
         "  before merging: 24 vertices, 12 triangles; after merging: 24 vertices, 36 indices"},
        {"a cylinder wall without texture: its seam's two columns merge",
         "<mt_type=phong uColor=#ff0000/>\n<vs=cylinder whl=2,2,3 sectR=4/>\n<a=wrap/>\n", nullptr,
         "  before merging: 10 vertices, 8 triangles; after merging: 8 vertices, 24 indices"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.subModel != nullptr)
            root.writeFile("/dt/models/x/w.txt", c.subModel);
        ToolRun run = check("/dt/models/x/a.txt", c.model);
        EXPECT_EQ(run.exitCode, 0) << run.out;
        EXPECT_EQ(lastLine(run.out), c.counts) << run.out;
    }
}

TEST_F(Modelcheck, reportListsTheSubjectsAndTheirDrawJobs) {
    root.writeFile("/dt/models/x/w.txt", "<mt_type=wire uColor=#00ff00/>\n<short p0=0,0,0 p1=1,0,0/>\n");
    ToolRun run = check("/dt/models/x/a.txt", "<mt_type=phong uColor=#ff0000/>\n"
                                              "<line><ring sectR=4 whl=2,2,0/></line>\n"
                                              "<element name=door px=2 ay=90>\n"
                                              "  <short p0=0,0,0 p1=0,1,0/>\n"
                                              "</element>\n"
                                              "<element name=lamp attachTo=nothing/>\n"
                                              "<element=\"w.txt\" name=wheel attachTo=door scale=2/>\n"
                                              "<element=\"w.txt\" name=spare pz=-1/>\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out,
              "/dt/models/x/a.txt: 5 subjects, 3 draw jobs; box from (-1.00, -1.00, 0.00) to (1.00, 1.00, 0.00)\n"
              "  subject 0 \"\": class \"\", root, at (0.00, 0.00, 0.00), angles (0.00, 0.00, 0.00), scale 1.00, "
              "draw job 1\n"
              "  subject 1 \"door\": class \"\", parent 0, at (2.00, 0.00, 0.00), angles (0.00, 90.00, 0.00), "
              "scale 1.00, draw job 2\n"
              "  subject 2 \"lamp\": class \"\", no parent, at (0.00, 0.00, 0.00), angles (0.00, 0.00, 0.00), "
              "scale 1.00, no draw jobs\n"
              "  subject 3 \"wheel\": class \"\", parent 1, at (0.00, 0.00, 0.00), angles (0.00, 0.00, 0.00), "
              "scale 2.00, draw job 0\n"
              "  subject 4 \"spare\": class \"\", parent 0, at (0.00, 0.00, -1.00), angles (0.00, 0.00, 0.00), "
              "scale 1.00, draw job 0\n"
              "  draw job 0 of subject 3: wire lines, 2 vertices, 0 indices\n"
              "  draw job 1 of subject 0: phong line strip, 5 vertices, 0 indices\n"
              "  draw job 2 of subject 1: phong lines, 2 vertices, 0 indices\n"
              "  before merging: 9 vertices, 0 triangles; after merging: 9 vertices, 0 indices\n");
    EXPECT_EQ(run.err, "");
}

}  // namespace
