// SceneSubjTest: a subject's turn and a wheel's spin, matrices and scale, the walks over the list (hidden
// flag, roots, scaling), the class factory, clones, the variant script run on deploy, the screen box, and
// the custom material and colour overrides, which must leave the materials they start from as they were.
#include "app/SceneSubj.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "app/CarWheel.h"
#include "app/TheProject.h"
#include "data/TextUtils.h"
#include "render/Shader.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempAppRoot.h"

// Brings an angle in degrees into (-180, 180].
static float wrapped(float angle) {
    // fmod keeps the sign of the angle, so the remainder lies strictly between -360 and 360 and
    // one correction by 360 is enough. For example, 400 becomes 40 and -190 becomes 170.
    angle = std::fmod(angle, 360.0f);
    // The comparison includes -180 itself, which becomes 180, so a half turn has a single
    // spelling. This is the same range the turning test demands of eulerDg.
    if (angle <= -180)
        angle += 360;
    if (angle > 180)
        angle -= 360;
    return angle;
}

// EXPECT rather than ASSERT lets a failure list every differing element with its index. A
// tolerance of 0 asks for exactly equal values, as the test of unusable parent indexes does.
static void expectMatrixNear(const float* actual, const float* expected, float tolerance) {
    for (int i = 0; i < 16; i++)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

// The rotation matrix of the Euler angles (degrees), as Coords makes it.
static void rotation(float* out, float ax, float ay, float az) {
    // setDegrees fills the rotation matrix from the angles, so expected matrices follow the same
    // axis order as the subjects. The caller's array must hold sixteen floats.
    Coords coords;
    coords.setDegrees(ax, ay, az);
    std::memcpy(out, coords.rotationMatrix, sizeof(coords.rotationMatrix));
}

// out = a translation by (x, y, z).
static void translation(float* out, float x, float y, float z) {
    // Matrices are stored column by column: elements 12 to 14 are the top of the fourth column,
    // which holds the translation.
    setIdentityMatrix(out);
    out[12] = x;
    out[13] = y;
    out[14] = z;
}

// A list of subjects made by the factory and deleted at the end; frames are counted from 0.
class SceneSubjList : public ::testing::Test {
protected:
    // frameN is a global that subjects copy into matrixFrameN, so it must start from a known value
    // for the frame stamps checked below.
    void SetUp() override { frameN = 0; }
    // The list owns its subjects, so a test must not delete what add returned. Null entries are
    // harmless here because deleting a null pointer does nothing. The counter goes back to 0 so
    // that no other test sees a leftover frame number.
    void TearDown() override {
        for (SceneSubj* pSubj : subjs)
            delete pSubj;
        frameN = 0;
    }

    // Appends a subject of the class whose parent lies d2parent entries back (0 = none).
    SceneSubj* add(int d2parent, const std::string& className = "") {
        // The factory itself appends the subject to subjs and sets its nInSubjs, so only the
        // parent distance is left to fill in. An unknown class name would give null here, so tests
        // pass only known ones.
        SceneSubj* pSubj = TheProject::newSceneSubj(className, "", &subjs, nullptr);
        pSubj->d2parent = d2parent;
        return pSubj;
    }

    // The update stage of frames: every live subject in list order, then the frame count goes on.
    void runFrames(int framesN) {
        // List order matters: a parent stands before its children and is therefore already up to
        // date when they read it. A hidden subject is skipped and keeps its old matrix and frame
        // stamp. The count rises after the walk, so the first call stamps 0.
        for (int f = 0; f < framesN; f++) {
            size_t totalN = subjs.size();
            for (size_t n = 0; n < totalN; n++)
                if (subjs[n] != nullptr && subjs[n]->hidden <= 0)
                    subjs[n]->frameUpdate();
            frameN++;
        }
    }

    // Position in this vector is the subject's identity: d2parent is subtracted from it to find
    // the parent, and rootN is an index into it. Tests push null entries on purpose to imitate
    // removed subjects.
    std::vector<SceneSubj*> subjs;
};

// ---- turning ----

TEST_F(SceneSubjList, speedOfOneDegreeTurnsAboutTheVerticalEachFrame) {
    SceneSubj* pCar = add(0);
    pCar->ownSpeed.setDegrees(0, 1, 0);
    // 400 frames carry the angle past 180 and past a full circle, so both the jump to negative
    // angles and the return through 0 are covered.
    for (int frame = 1; frame <= 400; frame++) {
        runFrames(1);
        const float* angles = pCar->ownCoords.eulerDg;
        for (int axis = 0; axis < 3; axis++) {
            ASSERT_GT(angles[axis], -180) << "frame " << frame;
            ASSERT_LE(angles[axis], 180) << "frame " << frame;
        }
        // The difference is wrapped because the stored angle jumps: at frame 181 it is about -179,
        // and -179 - 181 = -360 wraps to 0.
        ASSERT_NEAR(wrapped(angles[1] - frame), 0, 0.05f) << "frame " << frame;
        ASSERT_NEAR(angles[0], 0, 1e-3f) << "frame " << frame;
        ASSERT_NEAR(angles[2], 0, 1e-3f) << "frame " << frame;
    }
    float expected[16];
    // 400 turns of one degree leave 400 - 360 = 40 degrees. The model matrix must agree with the
    // angles, with little drift after that many small steps.
    rotation(expected, 0, 40, 0);
    expectMatrixNear(pCar->ownModelMatrix, expected, 1e-3f);
}

// The order of the product is the point here: turn * tilt applies the 30 degree tilt first and
// then turns the tilted subject about the parent's vertical. With tilt * turn the subject would
// turn about its own leaning axis. Two steps of 10 degrees make the 20 used in the expected turn.
TEST_F(SceneSubjList, turnIsAppliedAboutTheParentsAxesAfterTheOwnOrientation) {
    SceneSubj* pSubj = add(0);
    pSubj->ownCoords.setDegrees(30, 0, 0);
    pSubj->ownSpeed.setDegrees(0, 10, 0);
    EXPECT_EQ(pSubj->moveSubj(), 1);
    EXPECT_EQ(pSubj->moveSubj(), 1);
    float turn[16];
    float tilt[16];
    float expected[16];
    rotation(turn, 0, 20, 0);
    rotation(tilt, 30, 0, 0);
    multiplyMatrices(expected, turn, tilt);
    expectMatrixNear(pSubj->ownCoords.rotationMatrix, expected, 1e-5f);
    // The angles are recomputed from the matrix after a turn, so a matrix rebuilt from them must
    // give the same orientation. Comparing matrices avoids depending on which of several equal
    // sets of angles was chosen.
    float fromAngles[16];
    rotation(fromAngles, pSubj->ownCoords.eulerDg[0], pSubj->ownCoords.eulerDg[1], pSubj->ownCoords.eulerDg[2]);
    expectMatrixNear(fromAngles, expected, 1e-5f);
}

TEST_F(SceneSubjList, subjectWithoutSpeedDoesNotTurn) {
    SceneSubj* pSubj = add(0);
    pSubj->ownCoords.setDegrees(10, 20, 30);
    // The whole structure is compared byte by byte, so even a rounding change from a needless
    // rebuild of the angles or the matrix would show.
    Coords before = pSubj->ownCoords;
    EXPECT_EQ(pSubj->moveSubj(), 0);
    EXPECT_EQ(std::memcmp(&before, &pSubj->ownCoords, sizeof(Coords)), 0);
}

TEST_F(SceneSubjList, wheelSpinsAboutItsParentsXAxisAndIsCarriedAlong) {
    SceneSubj* pCar = add(0);
    pCar->ownSpeed.setDegrees(0, 1, 0);
    // The wheel is the entry right after the car, hence a parent distance of 1. Being later in the
    // list, it reads the car's matrix of the same frame.
    SceneSubj* pWheel = add(1, "CarWheel");
    pWheel->ownCoords.pos[0] = 5;
    pWheel->ownSpeed.setDegrees(0, 7, 0);  // whatever it is given, a wheel spins 3 degrees about X
    for (int frame = 1; frame <= 100; frame++) {
        runFrames(1);
        float spin[16];
        // After 100 frames the spin is 300 degrees, which wraps to -60. The tolerance is looser
        // than in the single-step tests because rounding adds up over the frames.
        rotation(spin, wrapped(3.0f * frame), 0, 0);
        expectMatrixNear(pWheel->ownCoords.rotationMatrix, spin, 2e-3f);
        float turn[16];
        float offset[16];
        float expected[16];
        rotation(turn, 0, wrapped(static_cast<float>(frame)), 0);
        translation(offset, 5, 0, 0);
        // Read from the right, the wheel first spins in place, is then moved 5 units along X, and
        // is finally carried round by the car's turn. Swapping offset and spin would leave this
        // matrix unchanged for an offset along X, but swapping turn and offset would not.
        multiplyMatrices(expected, turn, offset);
        // The result is written over its own left operand, so this relies on multiplyMatrices
        // accepting an output that is also an input.
        multiplyMatrices(expected, expected, spin);
        expectMatrixNear(pWheel->ownModelMatrix, expected, 2e-3f);
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(pWheel->absCoords.pos[i], expected[12 + i], 2e-3f);
        // The checks above do not stop the test, so this ends it at the first bad frame instead of
        // repeating the same failure for the frames that follow.
        if (HasFailure())
            FAIL() << "frame " << frame;
    }
}

// ---- matrices and scale ----

TEST_F(SceneSubjList, unitScaleUsesTheUnscaledMatrixAsItIs) {
    SceneSubj* pSubj = add(0);
    pSubj->ownCoords.setDegrees(10, 20, 30);
    pSubj->ownCoords.pos[0] = 1;
    pSubj->ownCoords.pos[1] = 2;
    pSubj->ownCoords.pos[2] = 3;
    EXPECT_EQ(pSubj->buildModelMatrix(), 1);
    // With a scale of 1 on every axis the two matrices must be equal to the last bit, hence memcmp
    // instead of a tolerance.
    EXPECT_EQ(std::memcmp(pSubj->ownModelMatrix, pSubj->ownModelMatrixUnscaled, sizeof(pSubj->ownModelMatrix)), 0);
    EXPECT_EQ(pSubj->ownModelMatrix[12], 1);
    // buildModelMatrix stamps the current frame itself; frameUpdate is not needed for that.
    EXPECT_EQ(pSubj->matrixFrameN, frameN);
}

TEST_F(SceneSubjList, scaleStretchesTheOwnColumnsButNotTheChildren) {
    SceneSubj* pParent = add(0);
    pParent->ownCoords.setDegrees(0, 90, 0);
    pParent->ownCoords.pos[0] = 10;
    // Three different factors make a mix-up of axes visible, while the 90 degree turn separates
    // scaling the subject's own axes from scaling the parent's.
    pParent->scale[0] = 2;
    pParent->scale[1] = 3;
    pParent->scale[2] = 4;
    SceneSubj* pChild = add(1);
    pChild->ownCoords.pos[0] = 1;
    runFrames(1);
    for (int c = 0; c < 4; c++)
        for (int r = 0; r < 4; r++) {
            // Columns 0 to 2 are the subject's axes and take their factors. Column 3 is the
            // position, so the 10 on X must stay 10 and not become 20.
            float factor = (c < 3) ? pParent->scale[c] : 1;
            EXPECT_FLOAT_EQ(pParent->ownModelMatrix[c * 4 + r], pParent->ownModelMatrixUnscaled[c * 4 + r] * factor);
        }
    // The child is placed through the parent's unscaled matrix: its offset of 1 stays one unit
    // long instead of growing to 2. Enlarging children along with the parent is the work of
    // scaleMe.
    float offset[16];
    float expected[16];
    translation(offset, 1, 0, 0);
    multiplyMatrices(expected, pParent->ownModelMatrixUnscaled, offset);
    expectMatrixNear(pChild->ownModelMatrix, expected, 1e-6f);
    for (int i = 0; i < 3; i++)
        EXPECT_FLOAT_EQ(pChild->absCoords.pos[i], expected[12 + i]);
    // A subject without a parent has the same placement in its own and in world coordinates, and
    // its scale does not enter either of them.
    EXPECT_EQ(std::memcmp(&pParent->absCoords, &pParent->ownCoords, sizeof(Coords)), 0);
}

TEST_F(SceneSubjList, attachedSubjectIsPlacedInItsHostsUnscaledFrame) {
    SceneSubj* pPack = add(0);
    pPack->ownCoords.setDegrees(0, 90, 0);
    pPack->ownCoords.pos[1] = 5;
    pPack->scale[0] = pPack->scale[1] = pPack->scale[2] = 2;
    // The car is a root with distance 0 and is tied to its host only by pSubjAttachedTo. The host
    // stands earlier in the list, so its matrix is already built when the car needs it.
    SceneSubj* pCar = add(0);
    pCar->pSubjAttachedTo = pPack;
    pCar->ownCoords.pos[0] = 3;
    runFrames(1);
    float expected[16];
    multiplyMatrices(expected, pPack->ownModelMatrixUnscaled, pCar->localMatrix);
    expectMatrixNear(pCar->ownModelMatrix, expected, 1e-6f);
    // The host's turn about Y leaves heights alone, so the car sits at the host's height of 5. The
    // host's scale of 2 must not reach the car's offset of 3 either.
    EXPECT_NEAR(expected[13], 5, 1e-6f);
    for (int i = 0; i < 3; i++)
        EXPECT_FLOAT_EQ(pCar->absCoords.pos[i], expected[12 + i]) << "the line scale needs its world position";
}

TEST_F(SceneSubjList, parentIndexOutsideTheListIsNotUsed) {
    SceneSubj* pRoot = add(0);
    // The large offset makes a wrong fallback to entry 0 obvious, since it would shift the other
    // two subjects by 100.
    pRoot->ownCoords.pos[0] = 100;
    pRoot->rootN = 0;
    // This subject is entry 1, so a distance of 5 points to entry -4. The one added after the null
    // is entry 3 and its distance of 1 points to the empty entry 2.
    SceneSubj* pBeforeTheStart = add(5);
    subjs.push_back(nullptr);
    SceneSubj* pOfANullParent = add(1);
    for (SceneSubj* pSubj : {pBeforeTheStart, pOfANullParent}) {
        pSubj->ownCoords.pos[2] = 7;
        pSubj->rootN = 42;
    }
    runFrames(1);
    for (SceneSubj* pSubj : {pBeforeTheStart, pOfANullParent}) {
        // Without a usable parent the model matrix is just the local one, and rootN keeps its 42
        // because there is nobody to take a root from.
        expectMatrixNear(pSubj->ownModelMatrix, pSubj->localMatrix, 0);
        EXPECT_EQ(pSubj->rootN, 42);
    }
}

TEST_F(SceneSubjList, scaleMeScalesTheChildrenOffsetsAndThroughThemTheGrandchildren) {
    SceneSubj* pRoot = add(0);
    SceneSubj* pChild = add(1);
    SceneSubj* pGrandchild = add(1);
    // The second child is entry 3 and so reaches the root at 0 over the other branch. The walk
    // must therefore look at each entry's own parent and not stop at the first entry that is not a
    // direct child.
    SceneSubj* pSecondChild = add(3);
    subjs.push_back(nullptr);
    SceneSubj* pOtherRoot = add(0);
    // Attachment is not parenthood: scaleMe on the host must leave this subject's offset and scale
    // alone.
    SceneSubj* pAttached = add(0);
    pAttached->pSubjAttachedTo = pRoot;
    pChild->ownCoords.setDegrees(0, 90, 0);
    const float offsets[5][3] = {{1, 2, 3}, {0, 1, 0}, {4, 0, 0}, {7, 0, 0}, {1, 1, 1}};
    SceneSubj* placed[5] = {pChild, pGrandchild, pSecondChild, pOtherRoot, pAttached};
    for (int n = 0; n < 5; n++)
        std::memcpy(placed[n]->ownCoords.pos, offsets[n], sizeof(offsets[n]));
    // A frame has to run before the copy below, otherwise the grandchild's matrix would still be
    // the identity.
    runFrames(1);
    float grandchildBefore[3];
    std::memcpy(grandchildBefore, &pGrandchild->ownModelMatrix[12], sizeof(grandchildBefore));

    EXPECT_EQ(pRoot->scaleMe(2), 1);
    for (int n = 0; n < 5; n++) {
        // The first three placed subjects descend from the root and take the factor; the other
        // root and the attached subject keep theirs.
        float k = (n < 3) ? 2.0f : 1.0f;
        for (int i = 0; i < 3; i++) {
            EXPECT_FLOAT_EQ(placed[n]->ownCoords.pos[i], offsets[n][i] * k) << "subject " << n;
            EXPECT_FLOAT_EQ(placed[n]->scale[i], k) << "subject " << n;
        }
    }
    EXPECT_FLOAT_EQ(pRoot->scale[0], 2);
    runFrames(1);
    // Doubling the offsets while keeping the rotations doubles the world position, as the root is
    // at the origin. The child's (1, 2, 3) plus the grandchild's (0, 1, 0), which a turn about Y
    // leaves as it is, gives (1, 3, 3) before and (2, 6, 6) after.
    for (int i = 0; i < 3; i++)
        EXPECT_NEAR(pGrandchild->ownModelMatrix[12 + i], 2 * grandchildBefore[i], 1e-5f);
}

// One subject is the last entry, with nothing after it to walk over. The other has an index but no
// list at all. Both must still scale themselves and report 1.
TEST_F(SceneSubjList, scaleMeStaysInsideTheList) {
    SceneSubj* pLast = add(0);
    SceneSubj lone;
    lone.nInSubjs = 3;
    EXPECT_EQ(pLast->scaleMe(0.5f), 1);
    EXPECT_EQ(lone.scaleMe(0.5f), 1);
    EXPECT_FLOAT_EQ(pLast->scale[2], 0.5f);
    EXPECT_FLOAT_EQ(lone.scale[2], 0.5f);
}

// ---- the walks over the list ----

TEST_F(SceneSubjList, hiddenParentHidesItsDescendantsInTheSameFrame) {
    // The hidden root is not updated itself; its child reads the flag from it and passes it on to
    // the grandchild. List order makes this happen within one frame.
    SceneSubj* pRoot = add(0);
    pRoot->hidden = 1;
    SceneSubj* pChild = add(1);
    SceneSubj* pGrandchild = add(1);
    SceneSubj* pOther = add(0);
    runFrames(1);
    EXPECT_EQ(pChild->hidden, 1);
    EXPECT_EQ(pGrandchild->hidden, 1);
    EXPECT_EQ(pOther->hidden, 0);
    // -1 means that no matrix was built yet, which shows that the hidden root was really skipped.
    EXPECT_EQ(pRoot->matrixFrameN, -1);
    runFrames(1);
    // The descendants were still updated in frame 0, the frame in which they became hidden, and
    // are skipped from frame 1 on. The visible subject carries the stamp of the latest frame.
    EXPECT_EQ(pChild->matrixFrameN, 0);
    EXPECT_EQ(pGrandchild->matrixFrameN, 0);
    EXPECT_EQ(pOther->matrixFrameN, 1);
}

TEST_F(SceneSubjList, frameUpdateTakesTheRootFromTheParent) {
    SceneSubj* pRoot = add(0);
    SceneSubj* pChild = add(1);
    SceneSubj* pGrandchild = add(1);
    pRoot->nInSubjs = 0;
    // A root names itself as root, so the wrong 9 must be replaced by its own index 0 before the
    // child copies it and hands it on.
    pRoot->rootN = 9;
    runFrames(1);
    EXPECT_EQ(pRoot->rootN, 0);
    EXPECT_EQ(pChild->rootN, 0);
    EXPECT_EQ(pGrandchild->rootN, 0);
}

TEST_F(SceneSubjList, assignRootReachesEveryDescendantAndNothingElse) {
    SceneSubj* pBefore = add(0);
    SceneSubj* pRoot = add(0);
    SceneSubj* pChild = add(1);
    SceneSubj* pOtherRoot = add(0);
    // The grandchild is entry 4 and its parent entry 2, with an unrelated root between them. After
    // the null at 5, the second child at 6 reaches back to entry 1, and the last subject at 7
    // belongs to the other root at 3.
    SceneSubj* pGrandchild = add(2);
    subjs.push_back(nullptr);
    SceneSubj* pSecondChild = add(5);
    SceneSubj* pOfTheOther = add(4);
    // 99 matches no index in this list, so any subject that assignRoot touches can be told from
    // one it leaves alone.
    for (SceneSubj* pSubj : subjs)
        if (pSubj != nullptr)
            pSubj->rootN = 99;
    EXPECT_EQ(SceneSubj::assignRoot(pRoot), 1);
    for (SceneSubj* pSubj : {pRoot, pChild, pGrandchild, pSecondChild})
        EXPECT_EQ(pSubj->rootN, 1) << "subject " << pSubj->nInSubjs;
    for (SceneSubj* pSubj : {pBefore, pOtherRoot, pOfTheOther})
        EXPECT_EQ(pSubj->rootN, 99) << "subject " << pSubj->nInSubjs;
}

// With no list to walk, the subject's own index is still taken as its root number.
TEST(SceneSubjAssignRoot, subjectWithoutListIsItsOwnRoot) {
    SceneSubj lone;
    lone.nInSubjs = 3;
    EXPECT_EQ(SceneSubj::assignRoot(&lone), 1);
    EXPECT_EQ(lone.rootN, 3);
}

// ---- the factory, clones, deployment ----

struct ClassNameCase {
    const char* className;
    // Whether the factory returns a subject for this name; if not, it returns null and logs an
    // error.
    bool made;
    bool isWheel;
};

// The empty name stands for the plain subject. The last three are near misses, a prefix, a longer
// name and another case, so they show that names must match exactly.
static const ClassNameCase classNameCases[] = {
    {"", true, false},
    {"CarWheel", true, true},
    {"Car", false, false},
    {"CarWheelX", false, false},
    {"carwheel", false, false},
};

TEST_F(SceneSubjList, newSceneSubjKnowsThePlainSubjectAndTheWheelOnly) {
    std::vector<DrawJob*> jobs;
    for (const ClassNameCase& entry : classNameCases) {
        SCOPED_TRACE(entry.className);
        // The list is shared by the cases and grows only when a subject is made, so the size
        // before the call is both the expected index of a new subject and the expected size after
        // a failure.
        size_t sizeBefore = subjs.size();
        // A fresh capture for each case keeps the message of one failed name out of the checks of
        // the next.
        LogCapture log;
        SceneSubj* pSubj = TheProject::newSceneSubj(entry.className, "/dt/models/a.txt", &subjs, &jobs);
        if (!entry.made) {
            EXPECT_EQ(pSubj, nullptr);
            EXPECT_EQ(log.text(), "ERROR in TheProject::newSceneSubj. " + std::string(entry.className) +
                                      " class not found\n");
            EXPECT_EQ(subjs.size(), sizeBefore);
            continue;
        }
        // ASSERT stops the test here because the checks that follow read through the pointer.
        ASSERT_NE(pSubj, nullptr);
        EXPECT_TRUE(log.messages.empty());
        EXPECT_EQ(dynamic_cast<CarWheel*>(pSubj) != nullptr, entry.isWheel);
        EXPECT_STREQ(pSubj->className, entry.className);
        EXPECT_STREQ(pSubj->source, "/dt/models/a.txt");
        EXPECT_EQ(pSubj->nInSubjs, static_cast<int>(sizeBefore));
        EXPECT_EQ(pSubj->pSubjs, &subjs);
        EXPECT_EQ(pSubj->pDrawJobs, &jobs);
        ASSERT_EQ(subjs.size(), sizeBefore + 1);
        EXPECT_EQ(subjs.back(), pSubj);
    }
}

TEST(SceneSubjFactory, subjectWithoutListsStartsFromTheDefaults) {
    // Without a list nothing else owns the subject, so the test holds it itself.
    std::unique_ptr<SceneSubj> pSubj(TheProject::newSceneSubj("", "", nullptr, nullptr));
    ASSERT_NE(pSubj, nullptr);
    EXPECT_EQ(pSubj->pSubjs, nullptr);
    EXPECT_EQ(pSubj->pDrawJobs, nullptr);
    EXPECT_EQ(pSubj->nInSubjs, 0);
    EXPECT_EQ(pSubj->d2parent, 0);
    // -1 differs from every real frame number, which start at 0, so a new subject cannot pass for
    // one whose matrix was built in the first frame.
    EXPECT_EQ(pSubj->matrixFrameN, -1);
    EXPECT_EQ(pSubj->castsShadow, 1);
    EXPECT_EQ(pSubj->hidden, 0);
    EXPECT_EQ(pSubj->mtCacheReady, 0);
    EXPECT_EQ(pSubj->inViewState, 0);
    EXPECT_EQ(pSubj->transparencyKind, -1);
    float identity[16];
    setIdentityMatrix(identity);
    for (const float* matrix : {pSubj->ownModelMatrix, pSubj->ownModelMatrixUnscaled, pSubj->localMatrix})
        EXPECT_EQ(std::memcmp(matrix, identity, sizeof(identity)), 0);
    EXPECT_EQ(pSubj->scale[0] * pSubj->scale[1] * pSubj->scale[2], 1);
}

TEST_F(SceneSubjList, cloneCopiesEveryFieldIntoASubjectOfTheSameClass) {
    SceneSubj* pWheel = add(1, "CarWheel");
    // The fields get values that differ from the defaults, so a field that clone left out would
    // show up as a default in the checks.
    copyText(pWheel->name, sizeof(pWheel->name), "wheel_fl");
    pWheel->d2headTo = 2;
    pWheel->totalElements = 5;
    pWheel->djStartN = 4;
    pWheel->djTotalN = 3;
    pWheel->scale[1] = 0.5f;
    pWheel->ownCoords.setDegrees(10, 20, 30);
    pWheel->ownCoords.pos[2] = 8;
    pWheel->mtCache.uAmbient = 0.25f;
    pWheel->mtCacheReady = 1;
    pWheel->castsShadow = 0;
    pWheel->gabarit.bbSize[0] = 6;
    pWheel->transparencyKind = 2;
    pWheel->customColors = new std::vector<NamedColor*>{new NamedColor()};
    // Running one frame gives the matrices and the frame stamp real values to copy; it also spins
    // the wheel, so its orientation is compared with the wheel's current one and not with the
    // angles set above.
    runFrames(1);

    // The clone keeps the list pointer but is not appended to the list, so the fixture will not
    // delete it and the test must.
    std::unique_ptr<SceneSubj> pClone(pWheel->clone());
    ASSERT_NE(pClone.get(), pWheel);
    EXPECT_NE(dynamic_cast<CarWheel*>(pClone.get()), nullptr);
    EXPECT_STREQ(pClone->name, "wheel_fl");
    EXPECT_STREQ(pClone->className, "CarWheel");
    EXPECT_EQ(pClone->d2parent, 1);
    EXPECT_EQ(pClone->d2headTo, 2);
    EXPECT_EQ(pClone->totalElements, 5);
    EXPECT_EQ(pClone->djStartN, 4);
    EXPECT_EQ(pClone->djTotalN, 3);
    EXPECT_EQ(pClone->scale[1], 0.5f);
    EXPECT_EQ(std::memcmp(&pClone->ownCoords, &pWheel->ownCoords, sizeof(Coords)), 0);
    EXPECT_EQ(std::memcmp(pClone->ownModelMatrix, pWheel->ownModelMatrix, sizeof(pWheel->ownModelMatrix)), 0);
    EXPECT_EQ(pClone->matrixFrameN, 0);
    EXPECT_TRUE(pClone->mtCache == pWheel->mtCache);
    EXPECT_EQ(pClone->mtCacheReady, 1);
    EXPECT_EQ(pClone->castsShadow, 0);
    EXPECT_EQ(pClone->gabarit.bbSize[0], 6);
    EXPECT_EQ(pClone->transparencyKind, 2);
    EXPECT_EQ(pClone->pSubjs, &subjs);
    // Only the pointer is copied, so both subjects refer to one vector of colours. It must be
    // released by just one of them.
    EXPECT_EQ(pClone->customColors, pWheel->customColors);
    pClone->customColors = nullptr;  // shared with the original, which frees it

    std::unique_ptr<SceneSubj> pPlainClone(add(0)->clone());
    EXPECT_EQ(dynamic_cast<CarWheel*>(pPlainClone.get()), nullptr);
}

TEST(SceneSubjDeploy, withoutScriptThereIsNothingToDo) {
    SceneSubj subj;
    LogCapture log;
    // 0 means that no script is set. It differs from 1 for a script that ran and from -1 for one
    // that could not be read, and it is not an error, so nothing is logged.
    EXPECT_EQ(subj.onDeploy(), 0);
    EXPECT_TRUE(log.messages.empty());
}

TEST(SceneSubjDeploy, scriptRunsAgainstTheSubjectWhichKeepsWhatItStores) {
    TempAppRoot root;
    // the loader stores the script's full path
    std::string scriptPath = root.writeFile("/dt/models/cars/c/paint.txt", "<setColor=paint valueOf=#ff0000/>\n"
                                                                           "<setColor=trim valueOf=#0000ff/>\n");
    SceneSubj subj;
    copyText(subj.onDeployScript, sizeof(subj.onDeployScript), scriptPath);
    LogCapture log;
    EXPECT_EQ(subj.onDeploy(), 1);
    ASSERT_NE(subj.customColors, nullptr);
    ASSERT_EQ(subj.customColors->size(), 2u);
    EXPECT_STREQ(subj.customColors->at(0)->colorName, "paint");
    // The packed value holds red in the lowest byte and alpha in the highest. Blue #0000ff
    // therefore becomes FF in the third byte, with a full alpha added: 0xFFFF0000.
    EXPECT_EQ(subj.customColors->at(1)->rgbaPacked, 0xFFFF0000u);
    EXPECT_EQ(log.text(), "");
}

TEST(SceneSubjDeploy, scriptThatCannotBeReadIsReportedOnceAndNothingRuns) {
    TempAppRoot root;
    SceneSubj subj;
    // The folder root exists but the file was not written, so the path is well formed and only the
    // reading fails.
    copyText(subj.onDeployScript, sizeof(subj.onDeployScript), root.rootPath + "/dt/models/cars/c/paint.txt");
    LogCapture log;
    EXPECT_EQ(subj.onDeploy(), -1);
    // No colour list was created, which shows that no command ran after the failed load.
    EXPECT_EQ(subj.customColors, nullptr);
    EXPECT_EQ(log.text(), "ERROR loading " + root.rootPath + "/dt/models/cars/c/paint.txt\n");
}

// ---- the screen box ----

// A camera at the origin looking down -z: 90 degrees of view, square screen, depth from 1 to 100.
static void perspective(float* m) {
    // With m[11] = -1 the divisor w is the distance in front of the eye: a point at z = -10 gets w
    // = 10. Depth runs from -1 at z = -1 to 1 at z = -100; for the latter, (10100 - 200) / 99 =
    // 100, divided by w = 100.
    const float nearZ = 1;
    const float farZ = 100;
    std::fill(m, m + 16, 0.0f);
    m[0] = 1;
    m[5] = 1;
    m[10] = -(farZ + nearZ) / (farZ - nearZ);
    m[11] = -1;
    m[14] = -2 * farZ * nearZ / (farZ - nearZ);
}

struct ScreenBoxCase {
    const char* scenario;
    float subjectZ;  // the subject's own placement along the view
    float center[3];
    // Half the box's extent on each axis, measured from its centre; it is copied into
    // gabarit.bbSize.
    float half[3];
    // The return value is 1 if at least part of the box is in view and 0 if none is. inViewState
    // tells more: 1 for fully in, 0 for partly in, -1 for out.
    int result;
    int inViewState;
};

// At distance d the view reaches from -d to d. The box across the right edge has corners from
// 9/11, inside, to 11/9, outside; the one beside the view starts at 39/11. The box before the near
// plane spans distances 0.4 to 0.6, short of 1. The flat box has w = 0 at every corner, so there
// is nothing to divide by.
static const ScreenBoxCase screenBoxCases[] = {
    {"fully in view", -10, {0, 0, 0}, {1, 1, 1}, 1, 1},
    {"across the right edge", -10, {10, 0, 0}, {1, 1, 1}, 1, 0},
    {"beside the view", -10, {40, 0, 0}, {1, 1, 1}, 0, -1},
    {"across the far plane", -100, {0, 0, 0}, {1, 1, 1}, 1, 0},
    {"beyond the far plane", -200, {0, 0, 0}, {1, 1, 1}, 0, -1},
    {"between the eye and the near plane", 0, {0, 0, -0.5f}, {0.1f, 0.1f, 0.1f}, 0, -1},
    {"behind the camera", 0, {0, 0, 10}, {1, 1, 1}, 0, -1},
    {"across the eye plane", 0, {0, 0, 0}, {1, 1, 2}, 1, 0},
    {"flat on the eye plane", 0, {0, 0, 0}, {1, 1, 0}, 0, -1},
};

TEST(SceneSubjScreenBox, boxIsInPartlyInOrOutOfTheViewVolume) {
    float viewProjection[16];
    perspective(viewProjection);
    for (const ScreenBoxCase& entry : screenBoxCases) {
        SCOPED_TRACE(entry.scenario);
        SceneSubj subj;
        subj.ownCoords.pos[2] = entry.subjectZ;
        // The matrix has to be rebuilt after the position is set, or the box would still be at the
        // origin.
        subj.buildModelMatrix();
        std::memcpy(subj.gabarit.bbCenter, entry.center, sizeof(entry.center));
        std::memcpy(subj.gabarit.bbSize, entry.half, sizeof(entry.half));
        EXPECT_EQ(SceneSubj::computeScreenBox(&subj, viewProjection), entry.result);
        EXPECT_EQ(subj.inViewState, entry.inViewState);
        // The box must hold usable numbers even when it is out of view: dividing by a w of 0 would
        // give infinities or NaN, and limits left at their starting extremes would have min above
        // max.
        for (int axis = 0; axis < 3; axis++) {
            EXPECT_TRUE(std::isfinite(subj.screenBoxMin[axis])) << "axis " << axis;
            EXPECT_TRUE(std::isfinite(subj.screenBoxMax[axis])) << "axis " << axis;
            EXPECT_LE(subj.screenBoxMin[axis], subj.screenBoxMax[axis]) << "axis " << axis;
        }
    }
}

TEST(SceneSubjScreenBox, boxFullyInViewHoldsTheProjectedCorners) {
    float viewProjection[16];
    perspective(viewProjection);
    SceneSubj subj;
    subj.ownCoords.pos[2] = -10;
    subj.buildModelMatrix();
    subj.gabarit.bbCenter[0] = 2;
    subj.gabarit.bbSize[0] = 1;
    subj.gabarit.bbSize[1] = 1;
    subj.gabarit.bbSize[2] = 1;
    SceneSubj::computeScreenBox(&subj, viewProjection);
    // The box spans x from 1 to 3 and distances from 9 to 11. The smallest screen x is the small x
    // at the far side, 1/11, and the largest is the large x at the near side, 3/9.
    EXPECT_FLOAT_EQ(subj.screenBoxMin[0], 1.0f / 11);
    EXPECT_FLOAT_EQ(subj.screenBoxMax[0], 3.0f / 9);
    EXPECT_FLOAT_EQ(subj.screenBoxMax[1], 1.0f / 9);
    // The smallest depth belongs to the near side: clip z at distance 9 is 101/99 * 9 - 200/99,
    // about 7.16, and dividing by 9 gives about 0.796.
    EXPECT_NEAR(subj.screenBoxMin[2], (101.0f / 99 * 9 - 200.0f / 99) / 9, 1e-5f);
}

TEST(SceneSubjScreenBox, boxAcrossTheEyePlaneSortsNearest) {
    float viewProjection[16];
    perspective(viewProjection);
    SceneSubj subj;
    // No position is set and no matrix built: a new subject's matrix is the identity, so the box
    // surrounds the eye with z from -2 to 2.
    subj.gabarit.bbSize[0] = subj.gabarit.bbSize[1] = 1;
    subj.gabarit.bbSize[2] = 2;
    SceneSubj::computeScreenBox(&subj, viewProjection);
    // Corners behind the eye have a negative w and cannot be projected sensibly. The box must
    // instead count as at least as near as the near plane and as wide as the screen, so that it
    // sorts in front.
    EXPECT_LE(subj.screenBoxMin[2], -1);
    EXPECT_LE(subj.screenBoxMin[0], -1);
    EXPECT_GE(subj.screenBoxMax[0], 1);
}

// ---- material overrides ----

// A shader that counts as built and fits an untextured, coloured, shadowed material with normals of the
// type. Returns its number.
static int addFakeShader(const char* shaderType) {
    Shader* pShader = new Shader();
    // A nonzero GLid makes the shader count as built without a graphics context. Adding the list
    // size gives shaders made in turn different ids.
    pShader->GLid = 1000 + static_cast<int>(shaders.size());
    copyText(pShader->shaderType, sizeof(pShader->shaderType), shaderType);
    // -1 is the location OpenGL reports for a uniform a program does not have, so these four say
    // that the shader takes no textures.
    pShader->l_uTex0 = -1;
    pShader->l_uTex1mask = -1;
    pShader->l_uTex2nm = -1;
    pShader->l_uTexMod = -1;
    shaders.push_back(pShader);
    // A shader's number is its index in the global list, which is what shaderN of a material
    // refers to.
    return static_cast<int>(shaders.size()) - 1;
}

// A coloured material of the type with the name.
static Material coloredMaterial(const char* materialName, const char* shaderType, int shaderN) {
    Material mt;
    copyText(mt.materialName, sizeof(mt.materialName), materialName);
    copyText(mt.shaderType, sizeof(mt.shaderType), shaderType);
    mt.shaderN = shaderN;
    // The floats and the packed value describe one colour in two forms: the low byte 0x80 is red
    // at about 0.5 and the high byte 0xFF is full alpha.
    mt.uColor.rgba[0] = 0.5f;
    mt.uColor.rgba[3] = 1;
    mt.uColor.rgbaPacked = 0xFF000080;
    return mt;
}

// An adjustment of the name that imposes nothing yet.
static MaterialAdjust* newAdjust(const char* adjustName) {
    // An adjustment changes only the fields whose adjustFlags are set. A test must therefore set
    // both a value and its flag, or the value is ignored. Whichever list the record is put in
    // takes over deleting it.
    MaterialAdjust* pAdjust = new MaterialAdjust();
    copyText(pAdjust->materialName, sizeof(pAdjust->materialName), adjustName);
    return pAdjust;
}

// A colour record of the name with the packed value (the floats follow it).
static NamedColor* newColor(const char* colorName, unsigned int rgbaPacked) {
    NamedColor* pColor = new NamedColor();
    copyText(pColor->colorName, sizeof(pColor->colorName), colorName);
    pColor->rgbaPacked = rgbaPacked;
    // Byte i of the packed value is channel i. For 0xFF00FFFF this gives red 1, green 1, blue 0
    // and alpha 1.
    for (int i = 0; i < 4; i++)
        pColor->rgba[i] = ((rgbaPacked >> (i * 8)) & 0xFF) / 255.0f;
    return pColor;
}

// A car (its root and one part) drawing a base "body" with the second layer "chrome", the materials a
// draw job stores; two fake built shaders ("phong", "mirror") let every new pick be seen.
class SceneSubjMaterialOverrides : public SceneSubjList {
protected:
    void SetUp() override {
        SceneSubjList::SetUp();
        // Both lists are global and may already hold entries, so their sizes are noted before
        // anything is added; TearDown removes only what lies beyond them.
        firstShaderN = shaders.size();
        firstAppAdjustN = appMaterialAdjustsList.size();
        phongN = addFakeShader("phong");
        mirrorN = addFakeShader("mirror");
        // The root must be entry 0: the part's rootN is not set here, and the tests expect its
        // overrides to come from this subject.
        pRoot = add(0);
        pPart = add(1);
        base = coloredMaterial("body", "phong", 77);  // a stale number: a new pick must replace it
        copyText(base.layer2as, sizeof(base.layer2as), "chrome");
        // The colour names tie the material's slots to a car's custom colours: a record called
        // "paint" replaces uColor and one called "trim" replaces uColor1.
        copyText(base.uColor.colorName, sizeof(base.uColor.colorName), "paint");
        copyText(base.uColor1.colorName, sizeof(base.uColor1.colorName), "trim");
        layer2 = coloredMaterial("chrome", "mirror", mirrorN);
        // These copies are the reference for checking that resolving did not write into the stored
        // materials. A test that edits base afterwards must take the copy again.
        storedBase = base;
        storedLayer2 = layer2;
    }
    void TearDown() override {
        // The pointers are deleted before the lists are cut, because shrinking a vector of raw
        // pointers frees none of the objects behind them.
        for (size_t n = firstShaderN; n < shaders.size(); n++)
            delete shaders[n];
        shaders.resize(firstShaderN);
        for (size_t n = firstAppAdjustN; n < appMaterialAdjustsList.size(); n++)
            delete appMaterialAdjustsList[n];
        appMaterialAdjustsList.resize(firstAppAdjustN);
        SceneSubjList::TearDown();
    }

    // Resolves the stored materials for the subject; the copies are freed with the fixture.
    int resolve(SceneSubj* pSubj) {
        // Both pointers start from the stored materials on each call, since after an earlier call
        // they may point to copies that the resets below free.
        pBase = &base;
        pLayer2 = &layer2;
        Material* pNewBase = nullptr;
        Material* pNewLayer2 = nullptr;
        // resolveMaterials redirects pBase and pLayer2 when an override applies and hands out any
        // new material through the last arguments, which stay null if none was made. The caller
        // owns those. It returns 1 if something was replaced and 0 if not.
        int result = SceneSubj::resolveMaterials(&pBase, &pLayer2, &pNewBase, &pNewLayer2, pSubj);
        newBase.reset(pNewBase);
        newLayer2.reset(pNewLayer2);
        return result;
    }

    // Other subjects may draw with the same stored materials, so a write into them would carry one
    // car's look over to another.
    void expectStoredMaterialsUnchanged() {
        EXPECT_TRUE(base == storedBase);
        EXPECT_TRUE(layer2 == storedLayer2);
    }

    size_t firstShaderN = 0;
    size_t firstAppAdjustN = 0;
    int phongN = -1;
    int mirrorN = -1;
    SceneSubj* pRoot = nullptr;
    SceneSubj* pPart = nullptr;
    Material base;
    Material layer2;
    Material storedBase;
    Material storedLayer2;
    // The materials to draw with: either the stored ones or the copies below. They are valid only
    // until the next resolve.
    const Material* pBase = nullptr;
    const Material* pLayer2 = nullptr;
    std::unique_ptr<Material> newBase;
    std::unique_ptr<Material> newLayer2;
    LogCapture log;  // failed picks are reported; these tests look at the results
};

TEST_F(SceneSubjMaterialOverrides, customMaterialMakesANewBaseAndSwitchesTheSecondLayerOff) {
    MaterialAdjust* pMirror = newAdjust("body");
    copyText(pMirror->shaderType, sizeof(pMirror->shaderType), "mirror");
    // The flag for layer2as is set while its text stays empty, which differs from leaving the flag
    // clear: the base loses its "chrome" instead of keeping it.
    pMirror->adjustFlags.shaderType = 1;
    pMirror->adjustFlags.layer2as = 1;  // imposes an empty second layer name
    MaterialAdjust* pLaterBody = newAdjust("body");
    pLaterBody->uAmbient = 0.9f;
    pLaterBody->adjustFlags.uAmbient = 1;
    pRoot->customMaterials = new std::vector<MaterialAdjust*>{newAdjust("seat"), pMirror, pLaterBody};

    EXPECT_EQ(resolve(pPart), 1);
    ASSERT_NE(newBase, nullptr);
    EXPECT_EQ(pBase, newBase.get());
    EXPECT_STREQ(pBase->shaderType, "mirror");
    EXPECT_EQ(pBase->shaderN, mirrorN);
    EXPECT_EQ(pBase->uAmbient, storedBase.uAmbient);  // the first adjustment of the name counts
    // Switching the layer off also needs a new material: shaderN = -1 marks it as not drawn, and
    // writing that into the stored layer would switch it off for every user of it.
    ASSERT_NE(newLayer2, nullptr);
    EXPECT_EQ(pLayer2, newLayer2.get());
    EXPECT_EQ(pLayer2->shaderN, -1);
    expectStoredMaterialsUnchanged();
}

// The adjustment changes only the ambient value, so the new base still names "chrome", the name of
// the given second layer. That layer is therefore passed through as the same pointer, without a
// copy. The base itself gets a new shader pick, which replaces the stale 77.
TEST_F(SceneSubjMaterialOverrides, secondLayerNamedByTheNewBaseStaysAsGiven) {
    MaterialAdjust* pAmbient = newAdjust("body");
    pAmbient->uAmbient = 0.9f;
    pAmbient->adjustFlags.uAmbient = 1;
    pRoot->customMaterials = new std::vector<MaterialAdjust*>{pAmbient};

    EXPECT_EQ(resolve(pPart), 1);
    EXPECT_FLOAT_EQ(pBase->uAmbient, 0.9f);
    EXPECT_EQ(pBase->shaderN, phongN);
    EXPECT_EQ(pLayer2, &layer2);
    EXPECT_EQ(newLayer2, nullptr);
    expectStoredMaterialsUnchanged();
}

TEST_F(SceneSubjMaterialOverrides, newSecondLayerTakesTheProgramsAdjustmentsOfItsNameInOrder) {
    MaterialAdjust* pGold = newAdjust("body");
    copyText(pGold->layer2as, sizeof(pGold->layer2as), "gold");
    pGold->adjustFlags.layer2as = 1;
    pRoot->customMaterials = new std::vector<MaterialAdjust*>{pGold};
    MaterialAdjust* pFirstGold = newAdjust("gold");
    copyText(pFirstGold->shaderType, sizeof(pFirstGold->shaderType), "mirror");
    pFirstGold->adjustFlags.shaderType = 1;
    pFirstGold->uAmbient = 0.1f;
    pFirstGold->adjustFlags.uAmbient = 1;
    MaterialAdjust* pSilver = newAdjust("silver");
    pSilver->uBleach = 0.5f;
    pSilver->adjustFlags.uBleach = 1;
    MaterialAdjust* pSecondGold = newAdjust("gold");
    pSecondGold->uAmbient = 0.7f;
    pSecondGold->adjustFlags.uAmbient = 1;
    // From here on the global list holds the records, and TearDown deletes them.
    for (MaterialAdjust* pAdjust : {pFirstGold, pSilver, pSecondGold})
        appMaterialAdjustsList.push_back(pAdjust);

    // The base now names "gold", which differs from the given "chrome", so a second layer is built
    // from the program's list. Unlike a car's own list, where the first match counts, both "gold"
    // records apply in turn: the first gives the shader and an ambient of 0.1, the second raises
    // the ambient to 0.7 and leaves the shader alone.
    EXPECT_EQ(resolve(pPart), 1);
    ASSERT_NE(newLayer2, nullptr);
    EXPECT_EQ(pLayer2, newLayer2.get());
    EXPECT_STREQ(pLayer2->materialName, "gold");
    EXPECT_STREQ(pLayer2->shaderType, "mirror");
    EXPECT_EQ(pLayer2->shaderN, mirrorN);
    EXPECT_FLOAT_EQ(pLayer2->uAmbient, 0.7f);
    // The "silver" record between the two would have set 0.5, so a 0 shows that it was passed
    // over.
    EXPECT_EQ(pLayer2->uBleach, 0);
    // The new layer has no colour of its own in the list and takes over that of the new base.
    EXPECT_TRUE(pLayer2->uColor == pBase->uColor);
    expectStoredMaterialsUnchanged();
}

TEST_F(SceneSubjMaterialOverrides, newSecondLayerWithoutAdjustmentsHasNoShader) {
    MaterialAdjust* pGold = newAdjust("body");
    copyText(pGold->layer2as, sizeof(pGold->layer2as), "gold");
    pGold->adjustFlags.layer2as = 1;
    pRoot->customMaterials = new std::vector<MaterialAdjust*>{pGold};

    // The new layer gets its name from the base, but no adjustment gives it a shader type, so no
    // shader can be picked and the number stays -1. The call still returns 1 because the base was
    // replaced.
    EXPECT_EQ(resolve(pPart), 1);
    ASSERT_NE(newLayer2, nullptr);
    EXPECT_STREQ(pLayer2->materialName, "gold");
    EXPECT_EQ(pLayer2->shaderN, -1);
}

TEST_F(SceneSubjMaterialOverrides, customColoursReplaceTheRecordsOfTheirNames) {
    copyText(base.uColor2.colorName, sizeof(base.uColor2.colorName), "unlisted");
    base.uColor2.rgbaPacked = 0x11223344;
    // The reference copy is taken again because base was edited after SetUp; otherwise the final
    // comparison would fail without any write by the resolver.
    storedBase = base;
    NamedColor* pPaint = newColor("paint", 0xFF00FFFF);
    NamedColor* pTrim = newColor("trim", 0xFF0000FF);
    // The list also holds a record without a name and a second "paint". The first "paint" is the
    // one expected in uColor, so a later duplicate must not override it.
    pRoot->customColors = new std::vector<NamedColor*>{newColor("", 0xFFFFFFFF), pPaint, pTrim,
                                                        newColor("paint", 0xFF00FF00)};

    EXPECT_EQ(resolve(pPart), 1);
    ASSERT_NE(newBase, nullptr);
    EXPECT_TRUE(pBase->uColor == *pPaint);
    EXPECT_TRUE(pBase->uColor1 == *pTrim);
    // No record is called "unlisted", so this slot keeps its stored colour.
    EXPECT_TRUE(pBase->uColor2 == storedBase.uColor2);
    EXPECT_EQ(pBase->shaderN, 77);  // a colour alone picks no shader
    EXPECT_EQ(pLayer2, &layer2);
    EXPECT_EQ(newLayer2, nullptr);
    expectStoredMaterialsUnchanged();
}

TEST_F(SceneSubjMaterialOverrides, customMaterialAndColoursTogetherColourTheNewBase) {
    MaterialAdjust* pMirror = newAdjust("body");
    copyText(pMirror->shaderType, sizeof(pMirror->shaderType), "mirror");
    pMirror->adjustFlags.shaderType = 1;
    pRoot->customMaterials = new std::vector<MaterialAdjust*>{pMirror};
    NamedColor* pPaint = newColor("paint", 0xFF00FFFF);
    pRoot->customColors = new std::vector<NamedColor*>{pPaint};

    EXPECT_EQ(resolve(pPart), 1);
    // One copy carries both changes: the colour goes into the base made by the custom material.
    // Colouring the stored base instead would lose the new shader or alter the shared material.
    EXPECT_EQ(pBase, newBase.get());
    EXPECT_STREQ(pBase->shaderType, "mirror");
    EXPECT_TRUE(pBase->uColor == *pPaint);
    expectStoredMaterialsUnchanged();
}

TEST_F(SceneSubjMaterialOverrides, onlyTheRootsListsCount) {
    // Both lists would match the stored base by name, so a result of 0 comes only from their being
    // on the part instead of on its root.
    pPart->customColors = new std::vector<NamedColor*>{newColor("paint", 0xFF00FFFF)};
    pPart->customMaterials = new std::vector<MaterialAdjust*>{newAdjust("body")};
    EXPECT_EQ(resolve(pPart), 0);
    EXPECT_EQ(pBase, &base);
    EXPECT_EQ(pLayer2, &layer2);
    EXPECT_EQ(newBase, nullptr);
    EXPECT_EQ(newLayer2, nullptr);
}

TEST_F(SceneSubjMaterialOverrides, rootOutsideTheListIsSkipped) {
    pRoot->customColors = new std::vector<NamedColor*>{newColor("paint", 0xFF00FFFF)};
    subjs.push_back(nullptr);
    // The list holds the root at 0, the part at 1 and a null at 2. The values try an index before
    // the start, the empty entry, one just past the end and one far beyond it.
    for (int rootN : {-1, 2, 3, 50}) {
        SCOPED_TRACE(rootN);
        pPart->rootN = rootN;
        EXPECT_EQ(resolve(pPart), 0);
        EXPECT_EQ(pBase, &base);
        EXPECT_EQ(newBase, nullptr);
    }
    // This subject has no list in which its root could be looked up, so nothing is replaced
    // either.
    SceneSubj lone;
    EXPECT_EQ(resolve(&lone), 0);
    EXPECT_EQ(newBase, nullptr);
}

TEST_F(SceneSubjMaterialOverrides, twoCarsSharingMaterialsEachSeeTheirOwn) {
    pRoot->customColors = new std::vector<NamedColor*>{newColor("paint", 0xFF00FFFF)};
    MaterialAdjust* pNoSecondLayer = newAdjust("body");
    pNoSecondLayer->adjustFlags.layer2as = 1;
    pRoot->customMaterials = new std::vector<MaterialAdjust*>{pNoSecondLayer};
    SceneSubj* pOtherCar = add(0);
    // The second car must name itself as root, otherwise it could pick up the first car's
    // overrides.
    pOtherCar->rootN = pOtherCar->nInSubjs;

    EXPECT_EQ(resolve(pPart), 1);
    // The first car's results have to be checked before the second resolve, which frees the copies
    // they point to.
    EXPECT_EQ(pLayer2->shaderN, -1);
    EXPECT_EQ(pBase->uColor.rgbaPacked, 0xFF00FFFFu);
    // The second car has no overrides and gets the stored materials, with their original colour
    // and a working second layer, although the first car just changed both for itself.
    EXPECT_EQ(resolve(pOtherCar), 0);
    EXPECT_EQ(pBase->uColor.rgbaPacked, storedBase.uColor.rgbaPacked);
    EXPECT_EQ(pLayer2->shaderN, mirrorN);
    expectStoredMaterialsUnchanged();
}
