// The model language's reference (docs/model-language.md) names everything the loader reads: every tag of
// the loader's table, and every attribute name a tag's handler looks up while the examples load (the
// examples use every tag; the names come from the handlers as they run, not from a list kept by hand).
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/ProgramEntry.h"
#include "app/SceneSubj.h"
#include "app/TheProject.h"
#include "model/AuthorWarnings.h"
#include "model/ModelLoader.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ShippedShadersGLTest.h"

namespace {

class ModelLanguageReference : public ShippedShadersGLTest {};

std::string readText(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool isNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// True when the word stands in the text on its own, not as a part of a longer name.
bool holdsWord(const std::string& text, const std::string& word) {
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        bool startsAlone = at == 0 || !isNameCharacter(text[at - 1]);
        bool endsAlone = at + word.size() >= text.size() || !isNameCharacter(text[at + word.size()]);
        if (startsAlone && endsAlone)
            return true;
    }
    return false;
}

// The data paths of the example model files; the variant scripts (*_deploy.txt) are commands, not models.
std::vector<std::string> exampleModels() {
    std::string dataFolder = executableFolder();
    std::vector<std::string> dataPaths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dataFolder + "/dt/models/examples")) {
        std::string name = entry.path().filename().string();
        bool script = name.size() > 11 && name.compare(name.size() - 11, 11, "_deploy.txt") == 0;
        if (entry.is_regular_file() && entry.path().extension() == ".txt" && !script)
            dataPaths.push_back(entry.path().string().substr(dataFolder.size()));
    }
    return dataPaths;
}

TEST_F(ModelLanguageReference, namesEveryTagAndEveryAttributeTheLoaderReads) {
    std::string reference = readText(KESTROVA_SOURCE_DIR "/docs/model-language.md");
    ASSERT_FALSE(reference.empty()) << "docs/model-language.md";
    std::map<std::string, std::set<std::string>> namesByTag;
    std::vector<std::string> models = exampleModels();
    ASSERT_FALSE(models.empty());
    {
        LogCapture log;
        authorWarningsOn = true;
        pNamesReadByTag = &namesByTag;
        for (const std::string& dataPath : models) {
            ModelLoader::loadModel(&sceneSubjects, nullptr, nullptr, dataPath, "", nullptr, nullptr);
            TheProject::releaseLoadedModels();
        }
        pNamesReadByTag = nullptr;
        authorWarningsOn = false;
        EXPECT_EQ(log.text(), "") << "the examples load without a message";
    }
    ASSERT_TRUE(namesByTag["a"].count("pxyz") > 0) << "the handlers' names were not recorded";
    for (const std::string& tagName : ModelLoader::tagNames()) {
        EXPECT_NE(reference.find("<" + tagName), std::string::npos) << "the tag <" << tagName << "> is not shown";
        EXPECT_TRUE(namesByTag.count(tagName) > 0) << "no example uses <" << tagName << ">";
    }
    for (const auto& [tagName, names] : namesByTag)
        for (const std::string& name : names)
            EXPECT_TRUE(holdsWord(reference, name)) <<
                "<" << tagName << "> reads \"" << name << "\", not in the reference";
}

}  // namespace
