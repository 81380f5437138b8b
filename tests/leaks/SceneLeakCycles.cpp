// Leak cycles: one program's own scene set-up (linked in from app/, one test program per program) set up
// and cleaned up a hundred times in one process on the null GL driver, so that the leak checker of the
// sanitizer build sees every allocation a set-up makes (the real driver's threads upset it).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ProgramEntry.h"
#include "app/Random.h"
#include "app/SceneSubj.h"
#include "app/TheProject.h"
#include "model/Material.h"
#include "render/DrawJob.h"
#include "tests/nullgl/HeadlessProgram.h"
#include "tests/nullgl/NullGL.h"
#include "tests/support/TempAppRoot.h"

static const int cyclesN = 100;

// Each cycle: the entry's start, the project's set-up with the program's scene, one frame, the clean-up.
// After every clean-up each program-wide list is empty and no GL object is left; the load itself
// raised no GL error and gave the scene subjects and draw jobs.
TEST(SceneLeakCycles, everyCleanUpReleasesWhatItsSetUpMade) {
    // The set-up writes the progress-bar file: into a folder of the test's own, with the shipped data linked.
    TempAppRoot root;
    std::string shipped = executableFolder() + "/dt";
    root.linkFolder("/dt/models", shipped + "/models");
    root.linkFolder("/dt/shaders", shipped + "/shaders");
    for (int cycleN = 0; cycleN < cyclesN; cycleN++) {
        ASSERT_EQ(startHeadlessProgram(), 1);
        TheProject::init();
        TheProject::drawScene();
        size_t subjectsN = sceneSubjects.size();
        size_t drawJobsN = drawJobs.size();
        ASSERT_EQ(nullGLerrorsN(), 0) << "cycle " << cycleN << ": " << nullGLlastError();
        TheProject::cleanUp();
        ASSERT_GT(subjectsN, 1u) << "cycle " << cycleN << ": the scene loaded no model";
        ASSERT_GT(drawJobsN, 1u) << "cycle " << cycleN << ": the scene made no draw jobs";
        ASSERT_EQ(leftAfterCleanUp(), "") << "cycle " << cycleN;
    }
}

// What the scene set-up chose at random: each subject's file, and the colours its variant script set.
static std::string sceneChoices() {
    std::string choices;
    for (const SceneSubj* pSubj : sceneSubjects) {
        choices += std::string(pSubj->source) + ":";
        if (pSubj->customColors != nullptr)
            for (const NamedColor* pColor : *pSubj->customColors)
                choices += " " + std::string(pColor->colorName) + "=" + std::to_string(pColor->rgbaPacked);
        choices += "\n";
    }
    return choices;
}

// KESTROVA_SEED makes the programs set the seed before the scene: the same seed gives the same scene, and
// the seed is what decides it.
TEST(SceneLeakCycles, sameSeedGivesTheSameChoicesTwice) {
    TempAppRoot root;
    std::string shipped = executableFolder() + "/dt";
    root.linkFolder("/dt/models", shipped + "/models");
    root.linkFolder("/dt/shaders", shipped + "/shaders");
    // the seed twice, then others: one of these picks other paints (the choices are few, so one may not)
    const unsigned int seeds[] = {20270104, 20270104, 1, 2, 3, 4, 5};
    std::vector<std::string> runs;
    for (unsigned int seed : seeds) {
        ASSERT_EQ(startHeadlessProgram(), 1);
        setRandomSeed(seed);
        TheProject::init();
        runs.push_back(sceneChoices());
        TheProject::cleanUp();
    }
    forgetRandomSeed();
    EXPECT_NE(runs[0].find("Color="), std::string::npos) << runs[0];
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_NE(std::count(runs.begin(), runs.end(), runs[0]), static_cast<long>(runs.size()))
        << "no seed chose otherwise";
}
