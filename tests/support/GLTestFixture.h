// GLTest: the fixture every GL test derives from. The first suite that runs opens one hidden
// 640 x 480 window with the programs' context hints; every later test reuses its context.
#pragma once

#include <gtest/gtest.h>

#include "app/GLplatform.h"

class GLTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
};

// Compiles one stage of a test's own shader; a failure to compile fails the test. Returns the GL id.
GLuint compileTestStage(GLenum kind, const char* source);
