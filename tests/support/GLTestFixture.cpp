// GLTest: the shared hidden window. It stays open until the test process ends.
#include "tests/support/GLTestFixture.h"

#include <unistd.h>

#include "app/ProgramEntry.h"
#include "app/TheProject.h"
#include "data/FileLoader.h"

// 1 once the context is current, -1 when it could not be made (no display), 0 before the first try.
static int contextState = 0;

static std::string testExecutableFolder() {
    char buffer[4096];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return length < 0 ? std::string() : folderOfExecutable(std::string(buffer, static_cast<size_t>(length)));
}

static int openHiddenWindow() {
    glfwSetErrorCallback(errorCallback);
    if (!glfwInit())
        return -1;
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 2);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    mainWindow = glfwCreateWindow(640, 480, "Kestrova GL tests", nullptr, nullptr);
    if (mainWindow == nullptr)
        return -1;
    glfwMakeContextCurrent(mainWindow);
    gladLoadGLES2(reinterpret_cast<GLADloadfunc>(glfwGetProcAddress));
    return 1;
}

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
        contextState = openHiddenWindow();
    // The data folder sits beside the test programs, as it does beside the real ones.
    appRootPath = testExecutableFolder();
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
