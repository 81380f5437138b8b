// Math3DInverseTest: invertMatrix against inverses known by construction (translation, scale, turn, and a
// matrix without any symmetry checked by its product), in place, and matrices without an inverse, which it
// reports and leaves the output alone for.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "app/Math3D.h"

namespace {

// The column-major matrix of a placement: translation x rotation about Z by the angle (degrees) x scale.
void placement(float* m, const float* t, float degrees, const float* s) {
    setIdentityMatrix(m);
    m[12] = t[0];
    m[13] = t[1];
    m[14] = t[2];
    multiplyByRotation(m, 2, degrees * degreesToRadians);
    float scaling[16];
    setIdentityMatrix(scaling);
    scaling[0] = s[0];
    scaling[5] = s[1];
    scaling[10] = s[2];
    multiplyMatrices(m, m, scaling);
}

void expectMatrixNear(const float* actual, const float* expected, float tolerance) {
    for (int i = 0; i < 16; i++)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "entry " << i;
}

TEST(InvertMatrix, placementsGiveTheInversePlacement) {
    struct Case {
        const char* name;
        float t[3];
        float degrees;
        float s[3];
        // the inverse placement, applied in reverse order: scale by 1/s x turn by -angle x translation by -t
        float tInverse[3];
    };
    const Case cases[] = {
        {"identity", {0, 0, 0}, 0, {1, 1, 1}, {0, 0, 0}},
        {"translation", {1, -2, 3}, 0, {1, 1, 1}, {-1, 2, -3}},
        {"scale", {0, 0, 0}, 0, {2, 4, 0.5f}, {0, 0, 0}},
        {"turn about Z", {0, 0, 0}, 90, {1, 1, 1}, {0, 0, 0}},
        {"all three", {1, 2, 3}, 30, {2, 1, 4}, {-1, -2, -3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float m[16];
        placement(m, c.t, c.degrees, c.s);
        float expected[16];
        float scaling[16];
        setIdentityMatrix(scaling);
        scaling[0] = 1 / c.s[0];
        scaling[5] = 1 / c.s[1];
        scaling[10] = 1 / c.s[2];
        float turn[16];
        setIdentityMatrix(turn);
        multiplyByRotation(turn, 2, -c.degrees * degreesToRadians);
        float translation[16];
        setIdentityMatrix(translation);
        translation[12] = c.tInverse[0];
        translation[13] = c.tInverse[1];
        translation[14] = c.tInverse[2];
        multiplyMatrices(expected, scaling, turn);
        multiplyMatrices(expected, expected, translation);
        float inverse[16];
        ASSERT_EQ(invertMatrix(inverse, m), 1);
        expectMatrixNear(inverse, expected, 1e-5f);
    }
}

// A matrix with no zero and no symmetry, whose last row is not (0, 0, 0, 1): a swapped index or a wrong
// cofactor sign shows in the product.
TEST(InvertMatrix, generalMatrixTimesItsInverseIsTheIdentityAlsoInPlace) {
    const float m[16] = {2, 1, 0.5f, 0.25f, -1, 3, 1, 0.5f, 0.5f, -2, 4, 1, 1, 0.75f, -1.5f, 2};
    float identity[16];
    setIdentityMatrix(identity);
    float inverse[16];
    ASSERT_EQ(invertMatrix(inverse, m), 1);
    float product[16];
    multiplyMatrices(product, m, inverse);
    expectMatrixNear(product, identity, 1e-5f);
    multiplyMatrices(product, inverse, m);
    expectMatrixNear(product, identity, 1e-5f);
    float inPlace[16];
    std::memcpy(inPlace, m, sizeof(inPlace));
    ASSERT_EQ(invertMatrix(inPlace, inPlace), 1);
    expectMatrixNear(inPlace, inverse, 0);
}

TEST(InvertMatrix, matrixWithoutAnInverseIsReportedAndTheOutputStays) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = std::numeric_limits<float>::max();
    struct Case {
        const char* name;
        float m[16];
    };
    const Case cases[] = {
        {"scale 0 on Y", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 3, 4, 1}},
        {"two equal columns", {1, 2, 3, 0, 1, 2, 3, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"a NaN entry", {1, 0, 0, 0, 0, nan, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"a determinant past the float range", {huge, 0, 0, 0, 0, huge, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        // determinant 1e-9, but the inverse's first entry is 1e39
        {"an inverse past the float range", {1e-39f, 0, 0, 0, 0, 1e30f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float out[16];
        for (int i = 0; i < 16; i++)
            out[i] = 7;
        EXPECT_EQ(invertMatrix(out, c.m), -1);
        for (int i = 0; i < 16; i++)
            EXPECT_EQ(out[i], 7) << "entry " << i;
    }
}

}  // namespace
