// The element tag through loadModel with real draw jobs, on the shared GL context: each subject draws
// the jobs of its own geometry, and an element that makes no subject leaves its geometry to the current one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/SceneSubj.h"
#include "model/ModelLoader.h"
#include "render/DrawJob.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LoadListsGLTest.h"
#include "tests/support/TempAppRoot.h"

namespace {

const char* const modelPath = "/dt/models/x/a.txt";

// Lists of the test's own, emptied after each test; the programs' shaders for the draw jobs.
class ElementTagGL : public LoadListsGLTest {
protected:
    int loadModel() { return ModelLoader::loadModel(&subjs, &jobs, &buffers, modelPath, "", nullptr, nullptr); }

    TempAppRoot root;
    LogCapture log;
};

TEST_F(ElementTagGL, eachSubjectDrawsTheJobsOfItsOwnGeometry) {
    root.writeFile("/dt/models/x/w.txt", "<short p0=0,0,0 p1=2,0,0 mt_type=phong uColor=#00ff00/>\n");
    root.writeFile(modelPath, "<short p0=0,0,0 p1=1,0,0 mt_type=phong uColor=#ff0000/>\n"
                              "<element name=door px=2>\n"
                              "  <short p0=0,0,0 p1=0,1,0 mt_type=phong uColor=#ff0000/>\n"
                              "</element>\n"
                              "<element name=lamp/>\n"
                              "<element=\"w.txt\" name=wheel/>\n"
                              "<short p0=0,0,0 p1=0,0,1 mt_type=phong uColor=#ff0000/>\n");
    ASSERT_EQ(loadModel(), 0);
    ASSERT_EQ(subjs.size(), 4u);
    EXPECT_EQ(subjs[0]->totalElements, 4);
    // The sub-model's builder is done first, while its tag is read; the model's own at the end.
    ASSERT_EQ(jobs.size(), 3u);
    struct Range {
        int djStartN;
        int djTotalN;
        int pointsN;  // of the one job, when there is one
    };
    const Range ranges[] = {{1, 1, 4}, {2, 1, 2}, {0, 0, 0}, {0, 1, 2}};
    for (int subjN = 0; subjN < 4; subjN++) {
        SCOPED_TRACE(subjs[subjN]->name);
        EXPECT_EQ(subjs[subjN]->djTotalN, ranges[subjN].djTotalN);
        if (ranges[subjN].djTotalN == 0)
            continue;
        EXPECT_EQ(subjs[subjN]->djStartN, ranges[subjN].djStartN);
        EXPECT_EQ(jobs[subjs[subjN]->djStartN]->pointsN, ranges[subjN].pointsN);
    }
    EXPECT_FLOAT_EQ(subjs[0]->gabarit.bbMax[0], 1);  // the root's box holds only its own job
    EXPECT_EQ(log.text(), "");
}

TEST_F(ElementTagGL, geometryOfAnElementWithoutSubjectIsDrawnWithTheCurrentSubject) {
    root.writeFile(modelPath, "<short p0=0,0,0 p1=1,0,0 mt_type=phong uColor=#ff0000/>\n"
                              "<element class=Truck>\n"
                              "  <short p0=0,0,0 p1=0,1,0 mt_type=phong uColor=#ff0000/>\n"
                              "</element>\n");
    ASSERT_EQ(loadModel(), 0);
    ASSERT_EQ(subjs.size(), 1u);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(subjs[0]->djTotalN, 1);
    EXPECT_EQ(jobs[0]->pointsN, 4);
    EXPECT_TRUE(log.contains("no subject made, element skipped"));
}

}  // namespace
