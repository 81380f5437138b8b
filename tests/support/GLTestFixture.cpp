// GLTest: the shared hidden window. It stays open until the test process ends.
#include "tests/support/GLTestFixture.h"

#include "app/ProgramEntry.h"
#include "app/TheProject.h"
#include "data/FileLoader.h"

// 1 once the context is current, -1 when it could not be made (no display), 0 before the first try.
static int contextState = 0;

// Closes the shared window when every test has run, so the GL driver's threads end with it rather than
// at the process's exit, where the leak checker stops every thread.
class SharedWindowEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        if (contextState != 1)
            return;
        glfwDestroyWindow(mainWindow);
        mainWindow = nullptr;
        glfwTerminate();
        contextState = 0;
    }
};

static ::testing::Environment* const sharedWindowEnvironment =
    ::testing::AddGlobalTestEnvironment(new SharedWindowEnvironment);

void GLTest::SetUpTestSuite() {
    if (contextState == 0)
        contextState = openHiddenWindow("Kestrova GL tests");
    // The data folder sits beside the test programs, as it does beside the real ones.
    appRootPath = executableFolder();
}

void GLTest::SetUp() {
    ASSERT_EQ(contextState, 1) << "no GL context: run the GL tests on a display (scripts/with_display.sh)";
    while (glGetError() != GL_NO_ERROR) {
    }
}

GLuint compileTestStage(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    EXPECT_EQ(status, GL_TRUE) << source;
    return shader;
}
