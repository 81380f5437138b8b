// ModelFileTest: the fixture of the loader's tag tests. A builder with its root group open, as loadModel
// makes it, one subject (number 0) to build for, and model files of a few lines written into a
// temporary data folder and run tag by tag against the builder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/ModelBuilder.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempAppRoot.h"

class SceneSubj;

class ModelFileTest : public ::testing::Test {
public:
    static constexpr const char* modelPath = "/dt/models/x/a.txt";  // the file load(text) writes

protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the file and runs all its tags against the builder (the fixture's when none is given).
    void load(const std::string& dataPath, const std::string& text, int subjN = 0, ModelBuilder* pMB = nullptr);
    void load(const std::string& text) { load(modelPath, text); }

    // The full path of a data path, as the loader names its file in messages.
    std::string full(const std::string& dataPath) const { return root.rootPath + dataPath; }

    // The message a handler logs when it skips its tag.
    std::string skipped(const std::string& handler, const std::string& what, const std::string& tag,
                        const std::string& dataPath = modelPath) const;

    // Expects the vertex's position within 1e-5.
    void expectPosition(int vN, float x, float y, float z) const;

    TempAppRoot root;
    LogCapture log;
    std::vector<SceneSubj*> subjs;
    ModelBuilder builder;
    Group* pRootGroup = nullptr;
};
