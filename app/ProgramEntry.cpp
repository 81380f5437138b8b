// ProgramEntry: window and context creation, the executable's folder, then the project's loop.
#include "app/ProgramEntry.h"

#include <unistd.h>  // readlink, for the executable's own path

#include <cctype>
#include <cerrno>  // program_invocation_short_name
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>  // the page's WebGL extensions
#endif

#include "app/Diagnostics.h"
#include "app/GLplatform.h"
#include "app/Random.h"
#include "app/StartupTimings.h"
#include "app/TheProject.h"
#include "data/FileLoader.h"
#include "render/Shader.h"
#include "render/UISubj.h"

static const char* const windowCaption = "Kestrova";

void errorCallback(int /*errorCode*/, const char* description) {
    logMessage("Error: %s\n", description);
}

void keyCallback(GLFWwindow* window, int key, int /*scanCode*/, int action, int /*modifiers*/) {
    if (key == GLFW_KEY_ESCAPE && action == GLFW_PRESS)
        glfwSetWindowShouldClose(window, GLFW_TRUE);
}

std::string folderOfExecutable(const std::string& executablePath) {
    size_t cut = executablePath.rfind('\\');
    if (cut == std::string::npos)
        cut = executablePath.rfind('/');
    if (cut == std::string::npos)
        return executablePath;
    return executablePath.substr(0, cut);
}

// The running executable's full file name; empty if the system does not tell.
static std::string executablePath() {
    char buffer[4096];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length < 0)
        return "";
    return std::string(buffer, static_cast<size_t>(length));
}

std::string executableFolder() {
    std::string path = executablePath();
    return path.empty() ? path : folderOfExecutable(path);
}

// Starts GLFW and asks for a context the programs' way: version 3.2, on a desktop driver. false when GLFW fails.
static bool startGLFW() {
    glfwSetErrorCallback(errorCallback);
    if (!glfwInit())
        return false;
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 2);
    return true;
}

// Loads the GL functions into the window's context. Points take their size from the vertex stage
// (gl_PointSize): GL ES always does, a desktop context (which the programs ask for) only when told to,
// and an ES context refuses the request as an unknown enum, whose error is cleared here. A page's WebGL
// has its functions bound already and would report the request on the console: it is not made there.
// Instead, the page turns on the one extension the engine renders with, float colour targets for the
// depth map; the runtime is built not to turn on every extension it knows, each of which costs the
// start a wait for the browser's GPU process.
static void loadGLFunctions() {
#ifdef __EMSCRIPTEN__
    emscripten_webgl_enable_extension(emscripten_webgl_get_current_context(), "EXT_color_buffer_float");
#else
    gladLoadGLES2(reinterpret_cast<GLADloadfunc>(glfwGetProcAddress));
    const GLenum programPointSize = 0x8642;  // desktop GL's GL_PROGRAM_POINT_SIZE, not in the ES headers
    glEnable(programPointSize);
    glGetError();
#endif
}

int openHiddenWindow(const char* caption) {
    return openHiddenWindowOfSize(caption, 640, 480);
}

// Tries at opening a hidden window, and the pause after a failed one: a virtual display busy with many
// clients at once (tests running side by side) now and then refuses a first connection.
static const int hiddenWindowTriesN = 4;
static const int hiddenWindowPauseMillis = 250;

int openHiddenWindowOfSize(const char* caption, int width, int height) {
    for (int tryN = 1; tryN <= hiddenWindowTriesN; tryN++) {
        if (startGLFW()) {
            glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
            mainWindow = glfwCreateWindow(width, height, caption, nullptr, nullptr);
            if (mainWindow != nullptr) {
                glfwMakeContextCurrent(mainWindow);
                loadGLFunctions();
                return 1;
            }
        }
        if (tryN == hiddenWindowTriesN)
            break;
        // the next try starts GLFW afresh, with a new connection to the display
        glfwTerminate();
        std::this_thread::sleep_for(std::chrono::milliseconds(hiddenWindowPauseMillis));
    }
    return -1;
}

int openProgramWindow(const char* caption) {
    markStartupStage(&startupTimings, "main");
    if (!startGLFW())
        return -1;
    mainWindow = glfwCreateWindow(640, 480, caption, nullptr, nullptr);
    if (mainWindow == nullptr) {
        glfwTerminate();
        return -1;
    }
    glfwSetKeyCallback(mainWindow, keyCallback);
    glfwMakeContextCurrent(mainWindow);
    loadGLFunctions();
    glfwSwapInterval(1);
    markStartupStage(&startupTimings, "window");

    appRootPath = executableFolder();
    logMessage("App path = %s\n", appRootPath.c_str());

    loadFlatShaders();
    initUI();

    TheProject::pollWindowEvents();
    return 1;
}

int closeProgramWindow() {
    glfwDestroyWindow(mainWindow);
    mainWindow = nullptr;
    glfwTerminate();
    return 1;
}

// KESTROVA_SEED=N makes the random choices of the scene (the cars, their paints) the same run after run.
static void seedFromEnvironment() {
    const char* pSeedText = std::getenv("KESTROVA_SEED");
    unsigned int seed = 0;
    if (pSeedText == nullptr)
        return;
    if (readRandomSeed(pSeedText, &seed) < 0)
        std::fprintf(stderr, "%s: KESTROVA_SEED=%s is no seed (a number from 0 to 4294967295), not used\n",
                     program_invocation_short_name, escapeControls(pSeedText).c_str());
    else
        setRandomSeed(seed);
}

int readPictureSettings() {
    const char* pFrameText = std::getenv("KESTROVA_PICTURE_FRAME");
    if (pFrameText == nullptr)
        return 0;
    char* pEnd = nullptr;
    long frame = std::isdigit(static_cast<unsigned char>(*pFrameText)) ? std::strtol(pFrameText, &pEnd, 10) : 0;
    if (pEnd == nullptr || *pEnd != '\0' || frame < 1 || frame > 1000000) {
        std::fprintf(stderr, "%s: KESTROVA_PICTURE_FRAME=%s is no frame (a number from 1 to 1000000), not used\n",
                     program_invocation_short_name, escapeControls(pFrameText).c_str());
        return -1;
    }
    const char* pPathText = std::getenv("KESTROVA_PICTURE_PATH");
    pictureFrameN = static_cast<int>(frame);
    picturePath = pPathText != nullptr && *pPathText != '\0' ? pPathText : "frame.png";
    return 1;
}

int runProgram() {
    keepProgramMessages();
    seedFromEnvironment();
    readPictureSettings();
    if (openProgramWindow(windowCaption) < 0)
        return 1;
    TheProject::run();
    closeProgramWindow();
    return 0;
}
