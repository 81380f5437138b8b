// FrameGlobals: their starting values; the frame loop and the window set-up change them.
#include "app/FrameGlobals.h"

GLFWwindow* mainWindow = nullptr;
bool exitApp = false;
int frameN = 0;
uint64_t lastFrameMillis = 0;
int frameIntervalMillis = 33;
int pictureFrameN = 0;
std::string picturePath;
