// Which subjects a frame draws and in which order: opaque nearest first, transparent farthest
// first, mixed subjects in both passes, subjects out of view or hidden not at all.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/Camera.h"
#include "app/SceneSubj.h"
#include "app/TheProject.h"
#include "render/DrawJob.h"
#include "tests/support/GLTestFixture.h"

namespace {

// A subject that notes each render call (itself and the pass) instead of drawing.
class RecordingSubj : public SceneSubj {
public:
    explicit RecordingSubj(std::vector<std::pair<const SceneSubj*, int>>* pRenders) : pRenders(pRenders) {}
    // Notes the call instead of drawing, so the list holds the calls in the order renderScene made
    // them.
    int render(Camera*, const float*, const float*, int renderPass) override {
        pRenders->push_back({this, renderPass});
        return 1;
    }
    std::vector<std::pair<const SceneSubj*, int>>* pRenders;
};

class SceneRenderGL : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // Without a context nothing below is set up, so TearDown makes the same check before it
        // cleans.
        if (!hasContext())
            return;
        mainCamera = Camera();
        TheProject::aimMainCamera(0, 4, 0);
        TheProject::setScreenSize(640, 480);
    }
    void TearDown() override {
        if (!hasContext())
            return;
        // A null entry, as one test adds, is fine here: delete accepts it.
        for (SceneSubj* pSubj : sceneSubjects)
            delete pSubj;
        sceneSubjects.clear();
        cleanUpDrawJobs();
    }

    // A subject with a 2 x 2 x 2 box at the position whose jobs are blended or not, one flag each.
    SceneSubj* addSubject(float x, float z, std::vector<int> blendedJobs) {
        RecordingSubj* pSubj = new RecordingSubj(&renders);
        // The subject's number is its index in sceneSubjects, so the size is read before the push.
        pSubj->nInSubjs = static_cast<int>(sceneSubjects.size());
        pSubj->pSubjs = &sceneSubjects;
        sceneSubjects.push_back(pSubj);
        pSubj->ownCoords.pos[0] = x;
        pSubj->ownCoords.pos[2] = z;
        for (float& half : pSubj->gabarit.bbSize)
            half = 1;
        // Taken before the jobs are made, so it names the first of them: with 3 jobs already in
        // drawJobs, the flags {0, 1} give start 3 and total 2. This counts on each new DrawJob
        // going to the end of drawJobs.
        pSubj->djStartN = static_cast<int>(drawJobs.size());
        pSubj->djTotalN = static_cast<int>(blendedJobs.size());
        for (int blended : blendedJobs)
            (new DrawJob(nullptr))->mt.uAlphaBlending = blended;
        pSubj->buildModelMatrix();
        return pSubj;
    }

    std::vector<std::pair<const SceneSubj*, int>> renders;
};

}  // namespace

TEST_F(SceneRenderGL, opaqueNearestFirstThenTransparentFarthestFirst) {
    // the camera stands on +z, so a larger z is nearer
    SceneSubj* pFarOpaque = addSubject(0, -20, {0});
    SceneSubj* pNearOpaque = addSubject(0, 20, {0});
    SceneSubj* pMidOpaque = addSubject(0, 0, {0});
    SceneSubj* pNearGlass = addSubject(5, 15, {1});
    SceneSubj* pFarGlass = addSubject(5, -15, {1});
    // Drawing in list order would fail here: the opaque subjects go in with z -20, 20, 0 and must
    // come out as 20, 0, -20, followed by the glass at -15 before the glass at 15.
    TheProject::renderScene(sceneSubjects.size());
    std::vector<std::pair<const SceneSubj*, int>> expected = {
        {pNearOpaque, 0}, {pMidOpaque, 0}, {pFarOpaque, 0}, {pFarGlass, 1}, {pNearGlass, 1}};
    EXPECT_EQ(renders, expected);
    EXPECT_EQ(pFarGlass->transparencyKind, 1);
    EXPECT_EQ(pMidOpaque->transparencyKind, 0);
}

TEST_F(SceneRenderGL, mixedSubjectIsDrawnInBothPasses) {
    SceneSubj* pMixed = addSubject(0, 0, {0, 1});
    TheProject::renderScene(sceneSubjects.size());
    std::vector<std::pair<const SceneSubj*, int>> expected = {{pMixed, 0}, {pMixed, 1}};
    EXPECT_EQ(renders, expected);
    EXPECT_EQ(pMixed->transparencyKind, 2);
}

TEST_F(SceneRenderGL, subjectMarkedOpaqueDrawsOnlyInTheOpaquePass) {
    SceneSubj* pOpaqueGlass = addSubject(0, 0, {1});
    // A kind set before the first frame is kept: the only job is blended, yet renderScene does not
    // turn the kind into 1.
    pOpaqueGlass->transparencyKind = 0;
    TheProject::renderScene(sceneSubjects.size());
    std::vector<std::pair<const SceneSubj*, int>> expected = {{pOpaqueGlass, 0}};
    EXPECT_EQ(renders, expected);
}

TEST_F(SceneRenderGL, outOfViewHiddenAndEmptySubjectsAreNotDrawn) {
    // Each subject but pShown has one reason to be left out: too far aside, too far away, hidden,
    // or without jobs. The null entry added last must be passed over too.
    SceneSubj* pAside = addSubject(500, 0, {0});
    SceneSubj* pBeyondFar = addSubject(0, -400, {0});
    SceneSubj* pHidden = addSubject(0, 0, {0});
    pHidden->hidden = 1;
    addSubject(0, 0, {});
    SceneSubj* pShown = addSubject(0, 5, {0});
    sceneSubjects.push_back(nullptr);
    TheProject::renderScene(sceneSubjects.size());
    std::vector<std::pair<const SceneSubj*, int>> expected = {{pShown, 0}};
    EXPECT_EQ(renders, expected);
    EXPECT_EQ(pAside->inViewState, -1);
    EXPECT_EQ(pBeyondFar->inViewState, -1);
    EXPECT_EQ(pShown->inViewState, 1);
}

TEST_F(SceneRenderGL, onlySubjectsPresentAtTheFrameStartTakePart) {
    addSubject(0, 0, {0});
    addSubject(0, 5, {0});
    // The argument limits the frame to the first subject of the list; the second is nearer and
    // still takes no part.
    TheProject::renderScene(1);
    ASSERT_EQ(renders.size(), 1u);
    EXPECT_EQ(renders[0].first, sceneSubjects[0]);
}
