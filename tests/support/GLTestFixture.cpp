// GLTest: the shared hidden window. It stays open until the test process ends. openHiddenWindow tries a
// few times: under a loaded virtual display (ctest -j on a busy machine) a first try can fail.
#include "tests/support/GLTestFixture.h"

#include <string>

#include "app/ProgramEntry.h"
#include "app/TheProject.h"
#include "data/FileLoader.h"

// 1 once the context is current, -1 when it could not be made (no display), 0 before the first try.
static int contextState = 0;
// Why the last try failed, as GLFW said it; the reason a test without a context is skipped with.
static std::string openFailure;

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

// Opens the hidden window (openHiddenWindow tries a few times). 1 the context is current, -1 it could not
// be opened (openFailure says why).
static int openSharedWindow() {
    if (openHiddenWindow("Kestrova GL tests") == 1)
        return 1;
    const char* pDescription = nullptr;
    glfwGetError(&pDescription);
    openFailure = pDescription != nullptr ? pDescription : "no message from GLFW";
    glfwTerminate();
    return -1;
}

bool GLTest::hasContext() {
    return contextState == 1;
}

void GLTest::SetUpTestSuite() {
    if (contextState == 0)
        contextState = openSharedWindow();
    // The data folder sits beside the test programs, as it does beside the real ones.
    appRootPath = executableFolder();
}

void GLTest::SetUp() {
    if (!hasContext())
        GTEST_SKIP() << "no GL context (" << openFailure
                     << "): run the GL tests on a display (scripts/with_display.sh)";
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
