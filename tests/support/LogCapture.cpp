// LogCapture: the sink is a plain function, so the active capture is kept in one static pointer.
#include "tests/support/LogCapture.h"

static LogCapture* activeCapture = nullptr;

static void captureSink(const char* text) {
    if (activeCapture != nullptr)
        activeCapture->messages.push_back(text);
}

LogCapture::LogCapture() : previousSink(setLogSink(captureSink)), previousCapture(activeCapture) {
    activeCapture = this;
}

LogCapture::~LogCapture() {
    activeCapture = previousCapture;
    setLogSink(previousSink);
}

std::string LogCapture::text() const {
    std::string all;
    for (const std::string& message : messages)
        all += message;
    return all;
}

bool LogCapture::contains(const std::string& fragment) const {
    for (const std::string& message : messages)
        if (message.find(fragment) != std::string::npos)
            return true;
    return false;
}
