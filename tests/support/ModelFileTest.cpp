// ModelFileTest: the loader's tag tests' fixture (see the header).
#include "tests/support/ModelFileTest.h"

#include "app/SceneSubj.h"
#include "app/TheProject.h"
#include "model/ModelLoader.h"

// Opens the builder's root group and makes subject 0 before each test, so that load can write a
// model file and run its tags against that state; the subjects are deleted afterwards. The other
// helpers check a vertex in the builder or spell out the log text a skipped tag should give.
void ModelFileTest::SetUp() {
    builder.lockGroup();
    pRootGroup = builder.pCurGroup;
    TheProject::newSceneSubj("", "", &subjs, nullptr);
}

void ModelFileTest::TearDown() {
    for (SceneSubj* pSubj : subjs)
        delete pSubj;
}

void ModelFileTest::load(const std::string& dataPath, const std::string& text, int subjN, ModelBuilder* pMB) {
    root.writeFile(dataPath, text);
    ModelLoader loader(&subjs, nullptr, nullptr, subjN, nullptr, pMB != nullptr ? pMB : &builder, dataPath, nullptr);
    while (loader.nextTag())
        loader.processTag();
}

std::string ModelFileTest::skipped(const std::string& handler, const std::string& what, const std::string& tag,
                                   const std::string& dataPath) const {
    return "ERROR in ModelLoader::" + handler + ": " + what + ", tag " + tag + "\n   file " + full(dataPath) + "\n";
}

void ModelFileTest::expectPosition(int vN, float x, float y, float z) const {
    SCOPED_TRACE("vertex " + std::to_string(vN));
    // A failed ASSERT leaves this helper but not the calling test; it is here to keep a vN beyond
    // the list from being indexed.
    ASSERT_LT(vN, static_cast<int>(builder.vertices.size()));
    const float* pos = builder.vertices[vN]->aPos;
    EXPECT_NEAR(pos[0], x, 1e-5f);
    EXPECT_NEAR(pos[1], y, 1e-5f);
    EXPECT_NEAR(pos[2], z, 1e-5f);
}
