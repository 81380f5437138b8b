// Math3DTest: the turning conventions of Coords, the Euler-angle round trip, matrix products
// (including in place), lookAt and the small vector helpers.
#include "app/Math3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/support/LogCapture.h"

// Compares component by component with an absolute tolerance and reads only the first three
// floats, so a four-float result can be passed as it is. A tolerance of 0 asks for exact equality.
// A failure is reported at the lines in here, which is why the loops over cases set a
// SCOPED_TRACE.
static void expectVector3Near(const float* actual, float x, float y, float z, float tolerance) {
    EXPECT_NEAR(actual[0], x, tolerance);
    EXPECT_NEAR(actual[1], y, tolerance);
    EXPECT_NEAR(actual[2], z, tolerance);
}

// Turns the vector (x, y, z) as a direction by the rotation matrix of coords.
static void turnVector(float* out, const Coords& coords, float x, float y, float z) {
    float v[3] = {x, y, z};
    // The last argument is w: 0 leaves the matrix's translation column out of the sum. All four
    // elements of out are written, so callers need a float[4] even for a direction.
    multiplyMatrixByVector(out, coords.rotationMatrix, v, 0);
}

// A matrix with no symmetry, so that a swapped index or operand order shows.
static void fillUneven(float* m, float seed) {
    // The step of 0.37 alone would make a regular ramp; the i % 3 term breaks it. With seed s,
    // element 1 is s - 0.88 and element 4, its mirror across the diagonal, is s + 0.23, so a
    // transposed read gives another number.
    for (int i = 0; i < 16; i++)
        m[i] = seed + i * 0.37f - (i % 3) * 1.25f;
}

TEST(CoordsSetDegrees, halfTurnAboutYFlipsForwardAxis) {
    Coords coords;
    // A return of 1 means that the angles differed from the stored ones and the rotation was
    // rebuilt.
    EXPECT_EQ(coords.setDegrees(0, 180, 0), 1);
    // The quaternion is stored x, y, z, w and holds half angles: for 180 degrees about Y, y is sin
    // 90 = 1 and w is cos 90 = 0.
    EXPECT_NEAR(coords.quaternion[0], 0, 1e-6);
    EXPECT_NEAR(coords.quaternion[1], 1, 1e-6);
    EXPECT_NEAR(coords.quaternion[2], 0, 1e-6);
    EXPECT_NEAR(coords.quaternion[3], 0, 1e-6);
    float turned[4];
    turnVector(turned, coords, 0, 0, 1);
    expectVector3Near(turned, 0, 0, -1, 1e-5);
}

TEST(CoordsSetDegrees, cameraAnglesTurnForwardIntoBehindAndAbove) {
    Coords coords;
    coords.setDegrees(30, 180, 0);
    float turned[4];
    turnVector(turned, coords, 0, 0, -1);
    // The X turn of 30 degrees takes (0, 0, -1) to (0, 0.5, -0.866), then the half turn about Y
    // flips the sign of z and leaves the height alone.
    expectVector3Near(turned, 0, 0.5f, 0.866025f, 1e-5);
    // Exact, because a rotation matrix has zeros in its bottom row and the input w is 0.
    EXPECT_EQ(turned[3], 0);
}

// Each case turns one axis; the two-angle cases show that Z goes first, then X, then Y.
TEST(CoordsSetDegrees, turnsAboutZThenXThenY) {
    struct Case {
        float angles[3];
        float from[3];
        float to[3];
    };
    // In the two-angle cases the other order gives a different axis. For {90, 90, 0}, X first
    // takes +Y to +Z and Y then takes it to +X; with Y first, +Y would stay put and end on +Z.
    const Case cases[] = {
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
        {{90, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
        {{90, 90, 0}, {0, 1, 0}, {1, 0, 0}},
        {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},
        {{90, 0, 90}, {1, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "angles " << c.angles[0] << "," << c.angles[1] << "," << c.angles[2]);
        Coords coords;
        coords.setDegrees(c.angles[0], c.angles[1], c.angles[2]);
        float turned[4];
        turnVector(turned, coords, c.from[0], c.from[1], c.from[2]);
        expectVector3Near(turned, c.to[0], c.to[1], c.to[2], 1e-5);
    }
}

TEST(CoordsSetDegrees, sameAnglesReturnZeroAndLeaveRotationUntouched) {
    Coords coords;
    // New Coords already hold zero angles and the identity quaternion, so setting zeros is no
    // change.
    EXPECT_EQ(coords.setDegrees(0, 0, 0), 0);
    EXPECT_EQ(coords.quaternion[3], 1);

    EXPECT_EQ(coords.setDegrees(10, 20, 30), 1);
    // Values that no rotation can contain are planted in the quaternion and the matrix. They
    // survive a call with the same angles and vanish as soon as either is computed again, which
    // the return value alone would not prove.
    coords.quaternion[0] = 99;
    coords.rotationMatrix[5] = 42;
    EXPECT_EQ(coords.setDegrees(10, 20, 30), 0);
    EXPECT_EQ(coords.quaternion[0], 99);
    EXPECT_EQ(coords.rotationMatrix[5], 42);

    // One angle changed by one degree is enough to rebuild both the quaternion and the matrix.
    EXPECT_EQ(coords.setDegrees(10, 20, 31), 1);
    EXPECT_EQ(coords.eulerDg[2], 31);
    EXPECT_NE(coords.quaternion[0], 99);
    EXPECT_NE(coords.rotationMatrix[5], 42);
}

// setDegrees must agree with composing single-axis turns: qY (x) qX (x) qZ.
TEST(CoordsSetDegrees, equalsProductOfSingleAxisQuaternions) {
    const float angleSets[][3] = {{30, 180, 0}, {10, 20, 30}, {-45, 135, -60}, {80, -170, 170}};
    for (const auto& angles : angleSets) {
        SCOPED_TRACE(testing::Message() << "angles " << angles[0] << "," << angles[1] << "," << angles[2]);
        Coords aboutX, aboutY, aboutZ, all;
        aboutX.setDegrees(angles[0], 0, 0);
        aboutY.setDegrees(0, angles[1], 0);
        aboutZ.setDegrees(0, 0, angles[2]);
        all.setDegrees(angles[0], angles[1], angles[2]);
        float product[4];
        multiplyQuaternions(product, aboutY.quaternion, aboutX.quaternion);
        // The output is also the left operand here, so multiplyQuaternions must have read all its
        // inputs before it overwrites them.
        multiplyQuaternions(product, product, aboutZ.quaternion);
        // The comparison is of signed components. A quaternion and its negative describe the same
        // turn, but setDegrees has to give the same sign as the product does.
        for (int i = 0; i < 4; i++)
            EXPECT_NEAR(product[i], all.quaternion[i], 1e-6) << "component " << i;
    }
}

TEST(QuaternionToDegrees, roundTripsAnglesAwayFromStraightUpOrDown) {
    // Pitch stays within 87.4 degrees of level, and yaw and roll within half a turn, because only
    // there does one turn give back the very angles it was made from.
    const float angleSets[][3] = {
        {0, 0, 0},       {30, 180, 0},     {10, 20, 30},   {-45, 135, -60}, {80, -170, 170},
        {87.4f, 45, 10}, {-87.4f, -100, 5}, {-30, 0, -179}, {60, 90, -90},
    };
    for (const auto& angles : angleSets) {
        SCOPED_TRACE(testing::Message() << "angles " << angles[0] << "," << angles[1] << "," << angles[2]);
        Coords coords;
        coords.setDegrees(angles[0], angles[1], angles[2]);
        float back[3];
        quaternionToDegrees(back, coords.quaternion);
        // The tolerance is in degrees and looser than for matrices: at a pitch of 87.4 the cosine
        // is about 0.045, so a small error in the sine becomes one about 22 times larger in the
        // angle.
        expectVector3Near(back, angles[0], angles[1], angles[2], 2e-3);
    }
}

// A half turn set by setDegrees comes back as +180 whichever way it was given.
TEST(QuaternionToDegrees, halfTurnComesBackAsPlus180) {
    struct Case {
        float angles[3];
        float expected[3];
    };
    // For +180 and -180 about one axis the quaternions differ only in sign and mean the same turn,
    // so the way back has to settle on one of the two.
    const Case cases[] = {
        {{0, 180, 0}, {0, 180, 0}},
        {{0, -180, 0}, {0, 180, 0}},
        {{0, 0, 180}, {0, 0, 180}},
        {{0, 0, -180}, {0, 0, 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "angles " << c.angles[0] << "," << c.angles[1] << "," << c.angles[2]);
        Coords coords;
        coords.setDegrees(c.angles[0], c.angles[1], c.angles[2]);
        float back[3];
        quaternionToDegrees(back, coords.quaternion);
        expectVector3Near(back, c.expected[0], c.expected[1], c.expected[2], 1e-3);
    }
}

// Straight up or down the roll is folded into the yaw (up: yaw - roll, down: yaw + roll), and the
// angles still describe the same turn. Past 87.4 degrees the pitch is taken as straight up.
TEST(QuaternionToDegrees, straightUpOrDownPutsRollIntoYaw) {
    struct Case {
        float angles[3];
        float expected[3];
        bool sameTurn;
    };
    // With yaw 30 and roll 20 the first case gives 30 - 20 = 10 and the second 30 + 20 = 50. The
    // pitch of 88 is read as 90, which moves the turn by 2 degrees, so that case can't be asked to
    // describe the same turn.
    const Case cases[] = {
        {{90, 30, 20}, {90, 10, 0}, true},
        {{-90, 30, 20}, {-90, 50, 0}, true},
        {{88, 0, 0}, {90, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "angles " << c.angles[0] << "," << c.angles[1] << "," << c.angles[2]);
        Coords coords;
        coords.setDegrees(c.angles[0], c.angles[1], c.angles[2]);
        float back[3];
        quaternionToDegrees(back, coords.quaternion);
        EXPECT_EQ(back[2], 0);
        expectVector3Near(back, c.expected[0], c.expected[1], c.expected[2], 2e-3);
        if (!c.sameTurn)
            continue;
        // The angles read back differ from those given, so the check goes through the matrices:
        // two angle sets are the same turn when their matrices agree.
        Coords again;
        again.setDegrees(back[0], back[1], back[2]);
        for (int i = 0; i < 16; i++)
            EXPECT_NEAR(again.rotationMatrix[i], coords.rotationMatrix[i], 1e-4) << "element " << i;
    }
}

TEST(QuaternionToMatrix, scaledQuaternionScalesEveryRotationElement) {
    Coords coords;
    coords.setDegrees(10, 20, 30);
    float doubled[4];
    for (int i = 0; i < 4; i++)
        doubled[i] = coords.quaternion[i] * 2;
    float m[16];
    quaternionToMatrix(m, doubled);
    // Each rotation element is a sum of products of two quaternion components, so doubling the
    // quaternion multiplies it by 4. This holds on the diagonal too, so quaternionToMatrix neither
    // normalizes its input nor assumes unit length. The loop stops before element 15, which stays
    // 1.
    for (int i = 0; i < 15; i++)
        EXPECT_NEAR(m[i], coords.rotationMatrix[i] * 4, 1e-5) << "element " << i;
    EXPECT_EQ(m[15], 1);
}

TEST(MultiplyMatrices, outerTimesInnerAppliesInnerFirst) {
    float translate[16];
    setIdentityMatrix(translate);
    // Matrices are stored column by column, so elements 12 to 14 are the translation.
    translate[12] = 10;
    translate[13] = 20;
    translate[14] = 30;
    float scale[16];
    setIdentityMatrix(scale);
    scale[0] = 2;
    scale[5] = 3;
    scale[10] = 4;
    float product[16];
    multiplyMatrices(product, translate, scale);
    float point[3] = {1, 1, 1};
    float moved[4];
    multiplyMatrixByVector(moved, product, point, 1);
    // The point (1, 1, 1) is scaled to (2, 3, 4) and then shifted. Small whole numbers are exact
    // in float, hence the tolerance of 0.
    expectVector3Near(moved, 12, 23, 34, 0);
    EXPECT_EQ(moved[3], 1);

    // With the operands swapped the shift comes first: (11, 21, 31) is then scaled to (22, 63,
    // 124).
    multiplyMatrices(product, scale, translate);
    multiplyMatrixByVector(moved, product, point, 1);
    expectVector3Near(moved, 22, 63, 124, 0);
}

TEST(MultiplyMatrices, inPlaceEqualsSeparateOutput) {
    float a[16];
    float b[16];
    fillUneven(a, 1.5f);
    fillUneven(b, -2.25f);
    float expected[16];
    multiplyMatrices(expected, a, b);

    float intoA[16];
    // Each aliased call works on a copy, since a and b are needed unchanged by the other call.
    std::memcpy(intoA, a, sizeof(a));
    multiplyMatrices(intoA, intoA, b);
    float intoB[16];
    std::memcpy(intoB, b, sizeof(b));
    multiplyMatrices(intoB, a, intoB);
    for (int i = 0; i < 16; i++) {
        // Exact equality is right here: the same sums are done on the same numbers, and only an
        // input overwritten too early could change them.
        EXPECT_EQ(intoA[i], expected[i]) << "out as a, element " << i;
        EXPECT_EQ(intoB[i], expected[i]) << "out as b, element " << i;
    }
}

TEST(MultiplyMatrixByVector, wSelectsPointOrDirectionAndOutMayBeTheVector) {
    float m[16];
    fillUneven(m, 0.5f);
    // The fourth element is a decoy: w comes from the argument, so 777 must not reach the result.
    float v[4] = {1.5f, -2, 3, 777};
    float asPoint[4];
    float asDirection[4];
    multiplyMatrixByVector(asPoint, m, v, 1);
    multiplyMatrixByVector(asDirection, m, v, 0);
    for (int i = 0; i < 4; i++) {
        EXPECT_FLOAT_EQ(asPoint[i], m[i] * 1.5f - m[4 + i] * 2 + m[8 + i] * 3 + m[12 + i]);
        // Point and direction differ by just the translation column.
        EXPECT_FLOAT_EQ(asPoint[i] - asDirection[i], m[12 + i]);
    }
    // Writing v[0] before the other rows were summed would spoil elements 1 to 3.
    multiplyMatrixByVector(v, m, v, 1);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(v[i], asPoint[i]) << "element " << i;
}

TEST(LookAt, eyeOnPlusZLookingAtOriginIsAPlainShift) {
    float eye[3] = {0, 0, 5};
    float target[3] = {0, 0, 0};
    float up[3] = {0, 1, 0};
    float view[16];
    lookAt(view, eye, target, up);
    float expected[16];
    setIdentityMatrix(expected);
    expected[14] = -5;
    for (int i = 0; i < 16; i++)
        EXPECT_NEAR(view[i], expected[i], 1e-6) << "element " << i;
}

// In view space the eye is the origin, the target lies on -Z and "up" points to +Y.
TEST(LookAt, eyeGoesToOriginAndTargetToMinusZ) {
    struct Case {
        float eye[3];
        float target[3];
        float up[3];
    };
    // In the first case up is not perpendicular to the line of sight, so lookAt has to straighten
    // it. In the second the eye is raised 30 degrees (90.39 / 156.55 is tan 30) and up is already
    // perpendicular. The third uses another axis as up.
    const Case cases[] = {
        {{3, 4, 5}, {-1, 2, 0}, {0, 1, 0}},
        {{0, 94.39f, 156.55f}, {0, 4, 0}, {0, 0.866025f, -0.5f}},
        {{-10, 0, 0}, {0, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "eye " << c.eye[0] << "," << c.eye[1] << "," << c.eye[2]);
        float view[16];
        lookAt(view, c.eye, c.target, c.up);
        float seen[4];
        multiplyMatrixByVector(seen, view, c.eye, 1);
        expectVector3Near(seen, 0, 0, 0, 1e-4);
        float d[3] = {c.target[0] - c.eye[0], c.target[1] - c.eye[1], c.target[2] - c.eye[2]};
        float distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        multiplyMatrixByVector(seen, view, c.target, 1);
        expectVector3Near(seen, 0, 0, -distance, 1e-4);
        // Only the sideways place and the sign of the height are checked, because a slanted up
        // also moves the point in depth. In the first case the height is about 0.95, not 1.
        float above[3] = {c.target[0] + c.up[0], c.target[1] + c.up[1], c.target[2] + c.up[2]};
        multiplyMatrixByVector(seen, view, above, 1);
        EXPECT_NEAR(seen[0], 0, 1e-4);
        EXPECT_GT(seen[1], 0.1f);
    }
}

TEST(NormalizeVector3, makesUnitLengthAndLeavesZeroAlone) {
    float v[3] = {3, 4, 0};
    EXPECT_EQ(normalizeVector3(v), 1);
    expectVector3Near(v, 0.6f, 0.8f, 0, 1e-6);
    float down[3] = {0, 0, -2};
    normalizeVector3(down);
    expectVector3Near(down, 0, 0, -1, 0);
    float zero[3] = {0, 0, 0};
    // A zero vector has no direction: the return is 0 and no division by the zero length may turn
    // it into NaN.
    EXPECT_EQ(normalizeVector3(zero), 0);
    expectVector3Near(zero, 0, 0, 0, 0);
}

// The squared length of these leaves the float range (below or above), yet each has a direction.
TEST(NormalizeVector3, makesUnitLengthAtTheEndsOfTheFloatRange) {
    struct Case {
        float v[3];
        float unit[3];
    };
    // In float, 1e-30 squared becomes 0 and 3e30 squared becomes infinity. In the third case even
    // the length rounds down to the smallest float, which would give 1 instead of 0.707; in the
    // last the length, about 5.2e38, is itself beyond float.
    const Case cases[] = {
        {{1e-30f, 0, 0}, {1, 0, 0}},
        {{0, std::ldexp(-3.0f, -140), std::ldexp(4.0f, -140)}, {0, -0.6f, 0.8f}},  // subnormal
        {{1.4e-45f, 1.4e-45f, 0}, {0.707107f, 0.707107f, 0}},
        {{0, 3e30f, -4e30f}, {0, 0.6f, -0.8f}},
        {{3e38f, 3e38f, 3e38f}, {0.57735f, 0.57735f, 0.57735f}},
    };
    for (const Case& c : cases) {
        float v[3] = {c.v[0], c.v[1], c.v[2]};
        // The trace is built before the call, so it shows the input and not the normalized result.
        SCOPED_TRACE(::testing::Message() << v[0] << "," << v[1] << "," << v[2]);
        EXPECT_EQ(normalizeVector3(v), 1);
        expectVector3Near(v, c.unit[0], c.unit[1], c.unit[2], 1e-5);
    }
}

TEST(CosAngleBetween, ignoresLengthsHoweverTinyOrLarge) {
    struct Case {
        float a[3];
        float b[3];
        float cosine;
    };
    // The first case is 2 / (1 * 2.828) = 0.707. A zero vector has no angle to anything, and the
    // agreed answer is 0 instead of NaN.
    const Case cases[] = {
        {{1, 0, 0}, {2, 2, 0}, 0.707107f},
        {{0, 3, 0}, {0, -0.5f, 0}, -1},
        {{0, 0, 7}, {4, 0, 0}, 0},
        {{1, 2, 3}, {2, 4, 6}, 1},
        // squared lengths beyond float in both directions
        {{1e-30f, 0, 0}, {1e-25f, 1e-25f, 0}, 0.707107f},
        {{3e30f, 0, 0}, {-1e30f, 0, 0}, -1},
        {{0, 0, 0}, {1, 0, 0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(cosAngleBetween(c.a, c.b), c.cosine, 1e-6);
}

TEST(LogVector3, logsPrefixAndTwoDecimals) {
    LogCapture capture;
    float v[3] = {1, -2.5f, 3.14159f};
    logVector3("pos=", v);
    // The numbers are joined by colons, and no line end is added.
    EXPECT_EQ(capture.text(), "pos=1.00:-2.50:3.14");
}
