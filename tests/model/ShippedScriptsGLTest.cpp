// The variant scripts shipped beside the models, run against the models that name them, as the programs
// do at every deploy (the programs discard the messages, so a wrong name in a script shows nowhere else):
// every run of every script is silent, every name a script sets reaches a colour or a material of its
// model, every element it names exists, and the paints vary from deploy to deploy.
// GL tests: the models are loaded with the programs' shaders, their draw jobs built.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/SceneSubj.h"
#include "data/FileLoader.h"
#include "data/TextUtils.h"
#include "data/XMLparser.h"
#include "model/Material.h"
#include "model/ModelLoader.h"
#include "render/DrawJob.h"
#include "tests/support/AppListsGuard.h"
#include "tests/support/LoadListsGLTest.h"
#include "tests/support/LogCapture.h"

namespace {

// Deploys per model: with choices of two to eight pieces in each script, every branch is taken with
// a chance of failing to be far below one in a million.
const int deploysPerModel = 200;

// What a loaded model offers its script: the colour names of its draw jobs' materials, their material
// names, and the names of its subjects.
struct ModelNames {
    std::set<std::string> colorNames;
    std::set<std::string> materialNames;
    std::set<std::string> elementNames;
};

// The data paths of the shipped root files, sorted.
std::vector<std::string> shippedRootFiles() {
    namespace fs = std::filesystem;
    std::vector<std::string> dataPaths;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(appRootPath + "/dt/models")) {
        std::string fileName = entry.path().filename().string();
        if (entry.is_regular_file() && fileName.rfind("root", 0) == 0 && entry.path().extension() == ".txt")
            dataPaths.push_back(entry.path().string().substr(appRootPath.size()));
    }
    std::sort(dataPaths.begin(), dataPaths.end());
    return dataPaths;
}

// The values a script gives the attribute named as the tag, over all its tags of that name.
std::set<std::string> namesInScript(const std::string& scriptPath, const std::string& tag) {
    std::set<std::string> names;
    XMLparser script(scriptPath);
    while (script.nextTag())
        if (script.tagName == tag)
            names.insert(XMLparser::getStringValue(tag, script.currentTag));
    return names;
}

class ShippedScriptsGL : public LoadListsGLTest {
protected:
    // Loads the root file and gives the model its root; the model's root subject.
    SceneSubj* loadModel(const std::string& dataPath) {
        int rootN = ModelLoader::loadModel(&subjs, &jobs, &buffers, dataPath, "", nullptr, nullptr);
        SceneSubj* pRoot = subjs.at(static_cast<size_t>(rootN));
        SceneSubj::assignRoot(pRoot);
        return pRoot;
    }
    // The names the model of that root offers.
    ModelNames namesOf(const SceneSubj* pRoot) {
        ModelNames names;
        for (int subjN = pRoot->nInSubjs; subjN < pRoot->nInSubjs + pRoot->totalElements; subjN++) {
            const SceneSubj* pSubj = subjs.at(static_cast<size_t>(subjN));
            names.elementNames.insert(fieldText(pSubj->name, sizeof(pSubj->name)));
            for (int jobN = pSubj->djStartN; jobN < pSubj->djStartN + pSubj->djTotalN; jobN++) {
                const Material& mt = jobs.at(static_cast<size_t>(jobN))->mt;
                names.materialNames.insert(fieldText(mt.materialName, sizeof(mt.materialName)));
                for (const NamedColor* pColor : {&mt.uColor, &mt.uColor1, &mt.uColor2})
                    if (pColor->colorName[0] != 0)
                        names.colorNames.insert(fieldText(pColor->colorName, sizeof(pColor->colorName)));
            }
        }
        return names;
    }
    AppListsGuard appLists;
};

TEST_F(ShippedScriptsGL, everyShippedScriptRunsSilentlyAndReachesItsModel) {
    int scriptedModelsN = 0;
    for (const std::string& dataPath : shippedRootFiles()) {
        SCOPED_TRACE(dataPath);
        SceneSubj* pRoot = loadModel(dataPath);
        if (pRoot->onDeployScript[0] == 0)
            continue;
        scriptedModelsN++;
        std::string scriptPath = fieldText(pRoot->onDeployScript, sizeof(pRoot->onDeployScript));
        ModelNames names = namesOf(pRoot);
        for (const std::string& elementName : namesInScript(scriptPath, "element"))
            EXPECT_EQ(names.elementNames.count(elementName), 1u) << "the script names no element " << elementName;

        std::set<unsigned int> paints;
        std::set<std::string> hiddenSeen;
        std::set<std::string> shownSeen;
        for (int deployN = 0; deployN < deploysPerModel; deployN++) {
            LogCapture log;
            ASSERT_EQ(pRoot->onDeploy(), 1);
            ASSERT_EQ(log.text(), "");
            ASSERT_NE(pRoot->customColors, nullptr) << "a run sets no colour";
            for (const NamedColor* pColor : *pRoot->customColors) {
                std::string colorName = fieldText(pColor->colorName, sizeof(pColor->colorName));
                EXPECT_EQ(names.colorNames.count(colorName), 1u) << "no material takes the colour " << colorName;
                if (colorName == "bodyColor")
                    paints.insert(pColor->rgbaPacked);
            }
            if (pRoot->customMaterials != nullptr)
                for (const MaterialAdjust* pAdjust : *pRoot->customMaterials) {
                    std::string materialName = fieldText(pAdjust->materialName, sizeof(pAdjust->materialName));
                    EXPECT_EQ(names.materialNames.count(materialName), 1u) << "no material is named " << materialName;
                }
            for (int subjN = pRoot->nInSubjs + 1; subjN < pRoot->nInSubjs + pRoot->totalElements; subjN++) {
                const SceneSubj* pElement = subjs.at(static_cast<size_t>(subjN));
                (pElement->hidden > 0 ? hiddenSeen : shownSeen).insert(fieldText(pElement->name, sizeof(pElement->name)));
            }
        }
        EXPECT_GE(paints.size(), 5u) << "the paint should change from deploy to deploy";
        for (const std::string& elementName : namesInScript(scriptPath, "element")) {
            EXPECT_EQ(hiddenSeen.count(elementName), 1u) << elementName << " is never hidden";
            EXPECT_EQ(shownSeen.count(elementName), 1u) << elementName << " is never shown";
        }
    }
    EXPECT_GE(scriptedModelsN, 2) << "both cars name a script";
}

}  // namespace
