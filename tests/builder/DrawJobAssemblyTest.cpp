// DrawJobAssemblyTest: the paths of buildDrawJobs that end before anything reaches GL: what is counted and
// the draw-job ranges the subjects get.
#include <gtest/gtest.h>

#include <vector>

#include "app/SceneSubj.h"
#include "builder/ModelBuilder.h"
#include "model/Material.h"

TEST(DrawJobAssemblyPaths, modelWithoutMaterialBuildsNothingAndGetsTheNoSubjectNumber) {
    ModelBuilder builder;
    builder.addVertex(0, 0, 0, 0, 0, 1);
    SceneSubj subj;
    // Nonzero starting values make it visible below that the subject's range is left alone on this
    // path.
    subj.djStartN = 5;
    subj.djTotalN = 5;
    std::vector<SceneSubj*> subjs = {&subj};
    std::vector<DrawJob*> jobs;
    std::vector<unsigned int> buffers;

    EXPECT_EQ(builder.buildDrawJobs(&subjs, &jobs, &buffers), 0);

    EXPECT_EQ(builder.subjNumbersList, std::vector<int>{-1});
    EXPECT_TRUE(jobs.empty());
    EXPECT_TRUE(buffers.empty());
    EXPECT_EQ(subj.djStartN, 5);
    EXPECT_EQ(subj.djTotalN, 5);
}

// Materials that are not rendered stop each job before GL, so the counting and the subject ranges show
// alone; subject numbers past the list and null entries are passed over.
TEST(DrawJobAssemblyPaths, everyAttemptCountsAndEverySubjectInTheListGetsItsRange) {
    ModelBuilder builder;
    Material hidden;
    hidden.dontRender = 1;
    Material otherHidden = hidden;
    // A difference in one field gives the second material an entry of its own, so that the
    // material numbers 0 and 1 used below both exist.
    otherHidden.uAmbient = 0.1f;
    findOrAddMaterial(&builder.materialsList, hidden);
    findOrAddMaterial(&builder.materialsList, otherHidden);
    // Against the two-entry list built below, 0 is a real subject, 1 a null entry, 7 lies past the
    // end and -1 stands before the start.
    const int subjNumbers[] = {0, 1, 7, -1};
    for (int subjN : subjNumbers) {
        builder.useSubjN(subjN);
        for (int mtN = 0; mtN < 2; mtN++) {
            builder.usingMaterialN = mtN;
            builder.addVertex(0, 0, 0, 0, 0, 1);
            builder.addVertex(1, 0, 0, 0, 0, 1);
            builder.addVertex(0, 1, 0, 0, 0, 1);
            // The triangle names the three vertices just added, counted back from the end of the
            // builder's whole list.
            builder.addTriangle(static_cast<int>(builder.vertices.size()) - 3,
                                static_cast<int>(builder.vertices.size()) - 2,
                                static_cast<int>(builder.vertices.size()) - 1);
        }
    }
    SceneSubj subj;
    subj.djStartN = 9;
    subj.djTotalN = 9;
    std::vector<SceneSubj*> subjs = {&subj, nullptr};
    std::vector<DrawJob*> jobs;
    std::vector<unsigned int> buffers;

    // The result counts the attempts and not the jobs made, which is why it is 8 while the job
    // list stays empty.
    EXPECT_EQ(builder.buildDrawJobs(&subjs, &jobs, &buffers), 8) << "four subjects, two materials each";

    EXPECT_TRUE(jobs.empty());
    EXPECT_TRUE(buffers.empty());
    // The range was overwritten, unlike in the test above: the subject starts at the beginning of
    // the empty job list and owns no jobs.
    EXPECT_EQ(subj.djStartN, 0);
    EXPECT_EQ(subj.djTotalN, 0);
}
