// Leak cycles: one program's own scene set-up (linked in from app/, one test program per program) set up
// and cleaned up a hundred times in one process on the null GL driver, so that the leak checker of the
// sanitizer build sees every allocation a set-up makes (the real driver's threads upset it).
#include <gtest/gtest.h>

#include <string>

#include "app/ProgramEntry.h"
#include "app/SceneSubj.h"
#include "app/TheProject.h"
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
