// LogCapture: the sink is a plain function, so the active capture is kept in one static pointer.
#include "tests/support/LogCapture.h"

static LogCapture* activeCapture = nullptr;

// What every location line begins with.
static const std::string locationStart = "   at ";

// The position of the text's location line (its last line, when that begins with locationStart), or npos.
static size_t locationAt(const std::string& text) {
    if (text.empty() || text.back() != '\n')
        return std::string::npos;
    size_t lineAt = text.rfind('\n', text.size() - 2);
    lineAt = (lineAt == std::string::npos) ? 0 : lineAt + 1;
    return text.compare(lineAt, locationStart.size(), locationStart) == 0 ? lineAt : std::string::npos;
}

static void captureSink(const char* text) {
    if (activeCapture == nullptr)
        return;
    std::string whole = text;
    size_t at = locationAt(whole);
    activeCapture->received.push_back(whole);
    activeCapture->messages.push_back(at == std::string::npos ? whole : whole.substr(0, at));
    activeCapture->locations.push_back(at == std::string::npos ? "" : whole.substr(at));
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

void LogCapture::clear() {
    received.clear();
    messages.clear();
    locations.clear();
}
