// ShippedShadersGLTest: a GL fixture whose suite builds the programs from the shipped sources the way
// the program entry and the scene set-up do, and releases them, with the draw jobs and buffers the
// suite made, when the suite ends.
#pragma once

#include "tests/support/GLTestFixture.h"

class ShippedShadersGLTest : public GLTest {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
};
