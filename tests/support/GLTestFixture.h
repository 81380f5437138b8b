// GLTest: the fixture every GL test derives from. The first suite that runs opens one hidden
// 640 x 480 window with the programs' context hints; every later test reuses its context. Without a
// context every test is skipped, with the reason.
#pragma once

#include <gtest/gtest.h>

#include "app/GLplatform.h"

class GLTest : public ::testing::Test {
public:
    // true once the shared context is current. NOTE: a derived SetUp, TearDown or suite set-up checks it
    // before its first GL call: without a context the GL functions are null and the call crashes.
    static bool hasContext();

protected:
    static void SetUpTestSuite();
    // Skips the test (GTEST_SKIP) when there is no context, else clears the GL errors left before it.
    void SetUp() override;
};

// Compiles one stage of a test's own shader; a failure to compile fails the test. Returns the GL id.
GLuint compileTestStage(GLenum kind, const char* source);
