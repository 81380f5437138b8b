// ShippedShadersGLTest: flat group, UI quad and z-buffer program, then the scene's groups.
#include "tests/support/ShippedShadersGLTest.h"

#include "render/DrawJob.h"
#include "render/Shader.h"
#include "render/UISubj.h"
#include "tests/support/LogCapture.h"

void ShippedShadersGLTest::SetUpTestSuite() {
    GLTest::SetUpTestSuite();
    if (!hasContext())
        return;
    LogCapture quiet;
    loadFlatShaders();
    initUI();
    loadSceneShaders(nullptr);
}

void ShippedShadersGLTest::TearDownTestSuite() {
    if (!hasContext())
        return;
    cleanUpDrawJobs();
    cleanUpGLBuffers();
    cleanUpShaders();
}
