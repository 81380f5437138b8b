// loadModel with real draw jobs, on the shared GL context: the root's box is the union of its draw jobs'
// boxes, and a copy shares the draw jobs and advances the progress bar once; mergeBoundingBoxes on ranges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/SceneSubj.h"
#include "model/ModelLoader.h"
#include "render/DrawJob.h"
#include "render/ProgressBar.h"
#include "render/Shader.h"
#include "render/UISubj.h"
#include "tests/support/LoadListsGLTest.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempAppRoot.h"

namespace {

const char* const modelPath = "/dt/models/x/a.txt";

// Lists of the test's own, emptied after each test; the programs' shaders for the draw jobs.
class ModelLoaderGL : public LoadListsGLTest {
protected:

    // Appends a draw job whose box spans the two corners.
    void addJob(float x0, float y0, float z0, float x1, float y1, float z1) {
        DrawJob* pJob = new DrawJob(&jobs);
        const float corners[2][3] = {{x0, y0, z0}, {x1, y1, z1}};
        for (int i = 0; i < 3; i++) {
            pJob->gabarit.bbMin[i] = corners[0][i];
            pJob->gabarit.bbMax[i] = corners[1][i];
        }
    }
    int loadModel(ProgressBar* pProgressBar) {
        return ModelLoader::loadModel(&subjs, &jobs, &buffers, modelPath, "", pProgressBar, nullptr);
    }
    static void expectTriple(const float* values, float x, float y, float z) {
        EXPECT_FLOAT_EQ(values[0], x);
        EXPECT_FLOAT_EQ(values[1], y);
        EXPECT_FLOAT_EQ(values[2], z);
    }

    TempAppRoot root;
};

TEST_F(ModelLoaderGL, mergedBoxIsTheUnionOfTheRangeWithCentreAndHalfSize) {
    addJob(0, 0, 0, 1, 1, 1);
    addJob(-2, 0, 1, 0, 4, 2);
    addJob(1, -1, 0, 2, 0, 6);
    Gabarit box;
    EXPECT_EQ(ModelLoader::mergeBoundingBoxes(&box, &jobs, 1, 2), 1);
    expectTriple(box.bbMin, -2, -1, 0);
    expectTriple(box.bbMax, 2, 4, 6);
    expectTriple(box.bbCenter, 0, 1.5f, 3);
    expectTriple(box.bbSize, 2, 2.5f, 3);
}

TEST_F(ModelLoaderGL, mergedBoxSkipsWhatLiesOutsideTheList) {
    addJob(0, 0, 0, 1, 1, 1);
    addJob(2, 2, 2, 4, 4, 4);
    Gabarit box;
    EXPECT_EQ(ModelLoader::mergeBoundingBoxes(&box, &jobs, 0, 0), 0);
    expectTriple(box.bbMax, 0, 0, 0);
    EXPECT_EQ(ModelLoader::mergeBoundingBoxes(&box, &jobs, 3, 1), 0);
    EXPECT_EQ(ModelLoader::mergeBoundingBoxes(&box, &jobs, 1, 5), 1);
    expectTriple(box.bbCenter, 3, 3, 3);
    expectTriple(box.bbSize, 1, 1, 1);
}

TEST_F(ModelLoaderGL, loadedRootGetsTheBoxOfItsDrawJobs) {
    root.writeFile(modelPath, "<short p0=0,0,0 p1=2,4,6 mt_type=phong uColor=#ff0000/>\n"
                              "<short p0=-2,0,0 p1=0,0,0 mt_type=phong uColor=#00ff00/>\n");
    int rootN = loadModel(nullptr);
    ASSERT_EQ(rootN, 0);
    const SceneSubj* pRoot = subjs[0];
    EXPECT_EQ(pRoot->djStartN, 0);
    ASSERT_EQ(pRoot->djTotalN, 2);
    expectTriple(pRoot->gabarit.bbMin, -2, 0, 0);
    expectTriple(pRoot->gabarit.bbMax, 2, 4, 6);
    expectTriple(pRoot->gabarit.bbCenter, 0, 2, 3);
    expectTriple(pRoot->gabarit.bbSize, 2, 2, 3);
}

TEST_F(ModelLoaderGL, copySharesTheDrawJobsAndAdvancesTheBarOnce) {
    root.writeFile(modelPath, "<short p0=0,0,0 p1=2,4,6 mt_type=phong uColor=#ff0000/>\n");
    ProgressBar bar("");
    ASSERT_EQ(loadModel(&bar), 0);
    EXPECT_EQ(bar.stepN, 1);
    size_t jobsN = jobs.size();
    ASSERT_EQ(loadModel(&bar), 1);
    EXPECT_EQ(bar.stepN, 2);
    EXPECT_EQ(jobs.size(), jobsN);
    EXPECT_EQ(subjs[1]->djStartN, subjs[0]->djStartN);
    EXPECT_EQ(subjs[1]->djTotalN, 1);
    EXPECT_FLOAT_EQ(subjs[1]->gabarit.bbSize[2], 3);
}

}  // namespace
