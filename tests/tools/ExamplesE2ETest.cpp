// The model language's examples (dt/models/examples/, shown by docs/model-language.md) run as their readers
// run them: every model file, the sub-models of parts/ included, loads in modelcheck without a message or a
// warning; every model that names a variant script is shown by kestrova_view, which runs the script, without
// a message; and between them the model files use every tag of the language.
// The rule for what is a model file: every .txt file under the folder except the variant scripts, which are
// named *_deploy.txt (they are commands, not models, and modelcheck would call each command unhandled).
#include <gtest/gtest.h>

#include <stdlib.h>  // mkdtemp

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "model/ModelLoader.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ToolRun.h"

namespace {

// Generous: a sanitizer build on a loaded machine starts slowly.
const int runMillis = 60000;
const std::string examplesFolder = "/dt/models/examples";

bool isVariantScript(const std::filesystem::path& path) {
    std::string name = path.filename().string();
    const std::string suffix = "_deploy.txt";
    return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The data paths of the example model files, found under the tools' own dt/ (the build copies it there).
std::vector<std::string> exampleModels() {
    std::string dataFolder = testBinaryFolder();
    std::vector<std::string> dataPaths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dataFolder + examplesFolder))
        if (entry.is_regular_file() && entry.path().extension() == ".txt" && !isVariantScript(entry.path()))
            dataPaths.push_back(entry.path().string().substr(dataFolder.size()));
    std::sort(dataPaths.begin(), dataPaths.end());
    return dataPaths;
}

std::string readWhole(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The text without its comments (line and block comments; the examples use no others), so that a tag quoted
// in a comment does not count as used.
std::string withoutComments(const std::string& text) {
    std::string cut = std::regex_replace(text, std::regex("/\\*[\\s\\S]*?\\*/"), "");
    return std::regex_replace(cut, std::regex("//[^\\n]*"), "");
}

// A folder of the test's own for the runs' output and the viewer's pictures.
class Examples : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kestrova-examples-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    ToolRun runBuilt(const std::string& program, const std::vector<std::string>& args) {
        std::vector<std::string> command = {testBinaryFolder() + "/" + program};
        command.insert(command.end(), args.begin(), args.end());
        return runTool(command, folder, runMillis);
    }

    std::string folder;
};

}  // namespace

TEST_F(Examples, everyExampleModelLoadsWithoutAMessage) {
    std::vector<std::string> models = exampleModels();
    // the tutorial's steps, the reference's examples and the sub-models of parts/ are all found
    ASSERT_GE(models.size(), 12u) << "examples under " << testBinaryFolder() << examplesFolder;
    EXPECT_NE(std::find(models.begin(), models.end(), examplesFolder + "/parts/vase01.txt"), models.end());
    for (const std::string& dataPath : models) {
        SCOPED_TRACE(dataPath);
        ToolRun run = runBuilt("modelcheck", {dataPath});
        EXPECT_EQ(run.exitCode, 0) << run.out;
        EXPECT_EQ(run.out.rfind(dataPath + ": ", 0), 0u) << run.out;
        EXPECT_TRUE(onlyReportLines(run.out)) << run.out;
        EXPECT_EQ(run.err, "");
    }
}

TEST_F(Examples, everyVariantScriptRunsWithoutAMessage) {
    // modelcheck runs no script: the viewer shows the model as a program does, deploying it, and counts
    // the messages of the load and of its script together
    int scriptedN = 0;
    for (const std::string& dataPath : exampleModels()) {
        if (withoutComments(readWhole(testBinaryFolder() + dataPath)).find("onDeploy") == std::string::npos)
            continue;
        SCOPED_TRACE(dataPath);
        scriptedN++;
        ToolRun run = runBuilt("kestrova_view", {dataPath, "--snapshot", folder + "/snapshot.png", "--size", "64x48"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("kestrova_view: " + dataPath + ": "), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(" 0 messages, "), std::string::npos) << run.out;
    }
    // the tutorial's last step and the elements' example
    EXPECT_GE(scriptedN, 2);
}

TEST_F(Examples, theExampleModelsUseEveryTagOfTheLanguage) {
    std::set<std::string> used;
    const std::regex tagStart("<\\s*(/?[A-Za-z_0-9]+)");
    for (const std::string& dataPath : exampleModels()) {
        std::string text = withoutComments(readWhole(testBinaryFolder() + dataPath));
        for (std::sregex_iterator it(text.begin(), text.end(), tagStart), end; it != end; ++it)
            used.insert((*it)[1].str());
    }
    // every tag of the loader's table, closing tags included
    std::vector<std::string> languageTags = ModelLoader::tagNames();
    ASSERT_GE(languageTags.size(), 30u);
    for (const std::string& tag : languageTags)
        EXPECT_EQ(used.count(tag), 1u) << "no example model uses the tag " << tag;
    // and the actions of "do" that are no placement
    std::string all;
    for (const std::string& dataPath : exampleModels())
        all += withoutComments(readWhole(testBinaryFolder() + dataPath));
    for (const char* action : {"calc_normals", "merge_normals", "set_normals", "normalsTo", "normalsFrom",
                               "normalsD", "reflect", "points2mesh"})
        EXPECT_NE(all.find(std::string("<do=") + action), std::string::npos) << "no example does " << action;
}
