// Diagnostics: logMessage formats only when someone listens, so the programs pay nothing for it.
#include "app/Diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "app/GLplatform.h"

static LogSink currentSink = nullptr;

LogSink setLogSink(LogSink sink) {
    LogSink previous = currentSink;
    currentSink = sink;
    return previous;
}

void logMessage(const char* format, ...) {
    if (currentSink == nullptr)
        return;
    va_list args;
    va_start(args, format);
    va_list argsForLength;
    va_copy(argsForLength, args);
    int length = std::vsnprintf(nullptr, 0, format, argsForLength);
    va_end(argsForLength);
    if (length >= 0) {
        std::string text(static_cast<size_t>(length) + 1, '\0');
        std::vsnprintf(&text[0], text.size(), format, args);
        text.resize(static_cast<size_t>(length));
        currentSink(text.c_str());
    }
    va_end(args);
}

static const char* glErrorName(GLenum code) {
    switch (code) {
        case 0x0500: return "GL_INVALID_ENUM";
        case 0x0501: return "GL_INVALID_VALUE";
        case 0x0502: return "GL_INVALID_OPERATION";
        case 0x0505: return "GL_OUT_OF_MEMORY";
        case 0x0506: return "GL_INVALID_FRAMEBUFFER_OPERATION";
        default: return "??";
    }
}

int checkGLerrors(const char* callSite) {
    GLenum code = glGetError();
    if (code == GL_NO_ERROR)
        return 0;
    logMessage("GL ERROR %d-%s in %s\n", static_cast<int>(code), glErrorName(code), callSite);
    return -1;
}
