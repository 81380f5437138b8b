// The layer check run for real: on trees of one or two files, and on the repository itself.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TempAppRoot.h"
#include "tests/support/ToolRun.h"

namespace {

const int runMillis = 30000;

// Runs the script of the source folder on whichever tree is given. KESTROVA_SOURCE_DIR has to be a
// string literal, since the compiler joins it to the text after it.
ToolRun checkLayers(const std::string& tree, const std::string& outFolder) {
    return runTool({"/bin/bash", KESTROVA_SOURCE_DIR "/scripts/check_layers.sh", tree}, outFolder, runMillis);
}

struct LayerCase {
    const char* what;
    const char* file;
    const char* text;
    int exitCode;
    const char* reported;  // the line that names the include, "" when none goes up
};

// The app folder is split between two layers: Math3D.cpp and Diagnostics.h count as base,
// TheProject.h and Camera.h as project. Kept links belong to one including file, so Draw.h may
// have one while Draw.cpp is reported. Line numbers start at 1 and count blank lines, hence
// Reader.cpp:3. A failing row needs exactly one bad include, because the test expects a total of
// 1.
const LayerCase layerCases[] = {
    {"down to the base and data", "/render/Draw.cpp",
     "#include \"render/Draw.h\"\n#include \"app/Diagnostics.h\"\n#include \"data/FileLoader.h\"\n", 0, ""},
    {"up from data to model", "/data/Reader.cpp",
     "#include \"data/Reader.h\"\n\n#include \"model/Loader.h\"\n", 1,
     "data/Reader.cpp:3: includes model/Loader.h (model) from data\n"},
    {"from the base to the project", "/app/Math3D.cpp", "  #  include \"app/TheProject.h\"\n", 1,
     "app/Math3D.cpp:1: includes app/TheProject.h (project) from base\n"},
    {"engine to a test's file", "/model/Tags.cpp", "#include \"tests/support/LogCapture.h\"\n", 1,
     "model/Tags.cpp:1: includes tests/support/LogCapture.h (outside) from model\n"},
    {"a link the design keeps", "/render/Draw.h", "#include \"model/Material.h\"\n", 0, ""},
    {"a kept link from another file", "/render/Draw.cpp", "#include \"app/Camera.h\"\n", 1,
     "render/Draw.cpp:1: includes app/Camera.h (project) from render\n"},
    {"programs over everything", "/tools/viewer/View.cpp",
     "#include \"app/TheProject.h\"\n#include \"model/ModelLoader.h\"\n", 0, ""},
};

TEST(CheckLayers, namesEveryIncludeThatGoesUpTheOrder) {
    for (const LayerCase& layerCase : layerCases) {
        SCOPED_TRACE(layerCase.what);
        // A new tree per case keeps the file of an earlier row from adding to the count.
        TempAppRoot tree;
        tree.writeFile(layerCase.file, layerCase.text);
        ToolRun run = checkLayers(tree.rootPath, tree.rootPath);
        EXPECT_EQ(run.exitCode, layerCase.exitCode) << run.out << run.err;
        // Failing cases compare the whole output, so an extra reported include fails too; passing
        // cases check the exit code alone.
        if (layerCase.exitCode != 0)
            EXPECT_EQ(run.out,
                      std::string(layerCase.reported) + "check_layers: includes that go up the order of layers: 1\n");
    }
}

TEST(CheckLayers, theEngineKeepsItsOrder) {
    TempAppRoot outFolder;
    ToolRun run = checkLayers(KESTROVA_SOURCE_DIR, outFolder.rootPath);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "check_layers: every include goes down the order of layers\n");
}

}  // namespace
