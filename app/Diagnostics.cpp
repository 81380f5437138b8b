// Diagnostics: logMessage formats only when someone listens, so the programs pay nothing for it.
// Every message is escaped before the sink sees it; within a repeat limit each kind passes once and
// the rest are only counted, so that one file cannot flood the output with one complaint. A locator
// (the tag parser sets one while it reads) adds the line that says where a message passed on comes from.
#include "app/Diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/GLplatform.h"

// The closing line of a repeated kind quotes the first message's first line up to this many bytes.
static const size_t maxQuotedBytes = 200;
// The programs' sink keeps this many messages at most, each cut to this many bytes: a notice needs the
// first few, and a shader that fails logs its whole source.
static const size_t keptMessagesMaxN = 200;
static const size_t keptMessageMaxBytes = 1000;

// A kind of message seen within the open repeat limit.
struct LoggedKind {
    std::string firstLine;  // the first line of its first message, escaped and without its line end
    int repeatsN = 0;       // messages of the kind not passed on
};

static LogSink currentSink = nullptr;
static LogLocator currentLocator = nullptr;
static int repeatLimitsOpenN = 0;
static std::vector<LoggedKind> loggedKinds;                   // in the order they first came
static std::unordered_map<std::string, size_t> kindNumbers;  // kind without digits -> index in loggedKinds
static std::vector<std::string> keptMessages;                // by the programs' sink
static bool printingProgramMessages = false;                 // KESTROVA_LOG=1 asked the programs for them

LogSink setLogSink(LogSink sink) {
    LogSink previous = currentSink;
    currentSink = sink;
    return previous;
}

// The length of the well-formed UTF-8 sequence of two to four bytes at the text, 0 when there is none.
static size_t utf8SequenceLength(const unsigned char* text, size_t bytesLeft) {
    unsigned char lead = text[0];
    size_t length = (lead >= 0xC2 && lead <= 0xDF) ? 2 : (lead >= 0xE0 && lead <= 0xEF) ? 3
                                                        : (lead >= 0xF0 && lead <= 0xF4) ? 4 : 0;
    if (length == 0 || length > bytesLeft)
        return 0;
    // The second byte's range shuts out overlong forms, surrogates and code points past U+10FFFF.
    unsigned char low = (lead == 0xE0) ? 0xA0 : (lead == 0xF0) ? 0x90 : 0x80;
    unsigned char high = (lead == 0xED) ? 0x9F : (lead == 0xF4) ? 0x8F : 0xBF;
    if (text[1] < low || text[1] > high)
        return 0;
    for (size_t i = 2; i < length; i++)
        if (text[i] < 0x80 || text[i] > 0xBF)
            return 0;
    return length;
}

std::string escapeControls(const std::string& text) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::string escaped;
    escaped.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        unsigned char c = bytes[i];
        size_t length = (c < 0x80) ? 1 : utf8SequenceLength(bytes + i, text.size() - i);
        bool c1Control = c == 0xC2 && length == 2 && bytes[i + 1] < 0xA0;
        bool keep = (c < 0x80) ? (c >= 0x20 && c != 0x7F) || c == '\n' || c == '\t' : length > 0 && !c1Control;
        if (keep) {
            escaped.append(text, i, length);
            i += length;
            continue;
        }
        char code[5];
        std::snprintf(code, sizeof(code), "\\x%02x", c);
        escaped += code;
        i++;
    }
    return escaped;
}

// The message formatted, or "" when the format fails.
static std::string formatMessage(const char* format, va_list args) {
    va_list argsForLength;
    va_copy(argsForLength, args);
    int length = std::vsnprintf(nullptr, 0, format, argsForLength);
    va_end(argsForLength);
    if (length < 0)
        return "";
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(&text[0], text.size(), format, args);
    text.resize(static_cast<size_t>(length));
    return text;
}

// The kind's text without its digits.
static std::string withoutDigits(const std::string& kind) {
    std::string key;
    for (char c : kind)
        if (c < '0' || c > '9')
            key += c;
    return key;
}

// Within an open limit: counts a message of a kind logged before and returns true (it is not passed
// on), or notes a new kind and returns false. Without a limit, false.
static bool countedAsRepeat(const std::string& kind) {
    if (repeatLimitsOpenN == 0)
        return false;
    auto found = kindNumbers.find(withoutDigits(kind));
    if (found != kindNumbers.end()) {
        loggedKinds[found->second].repeatsN++;
        return true;
    }
    kindNumbers.emplace(withoutDigits(kind), loggedKinds.size());
    loggedKinds.emplace_back();
    return false;
}

// The programs' sink.
static void keepProgramMessage(const char* text) {
    if (printingProgramMessages)
        std::fputs(text, stderr);
    if (keptMessages.size() < keptMessagesMaxN)
        keptMessages.emplace_back(text, strnlen(text, keptMessageMaxBytes));
}

int keepProgramMessages() {
    const char* pLogSwitch = std::getenv("KESTROVA_LOG");
    printingProgramMessages = pLogSwitch != nullptr && std::string(pLogSwitch) == "1";
    keptMessages.clear();
    setLogSink(keepProgramMessage);
    return 1;
}

std::string firstKeptMessage(const std::string& holding) {
    for (const std::string& message : keptMessages) {
        bool tellsOfError = message.compare(0, 5, "ERROR") == 0 || message.find("error") != std::string::npos;
        if (holding.empty() ? tellsOfError : message.find(holding) != std::string::npos)
            return message;
    }
    return "";
}

LogLocator setLogLocator(LogLocator locator) {
    LogLocator previous = currentLocator;
    currentLocator = locator;
    return previous;
}

static std::string placeOverride;

std::string currentLogLocation() {
    if (!placeOverride.empty())
        return placeOverride;
    return (currentLocator != nullptr) ? currentLocator() : "";
}

std::string setLogPlace(const std::string& locationLine) {
    std::string previous = placeOverride;
    placeOverride = locationLine;
    return previous;
}

// The text with its location line after it, on a line of its own; the text alone when there is none.
static std::string withLocation(const std::string& text) {
    std::string location = currentLogLocation();
    if (location.empty())
        return text;
    bool endsLine = !text.empty() && text.back() == '\n';
    return text + (endsLine ? "" : "\n") + location;
}

// Escapes the message (its location too: a file name may hold control characters) and passes it on.
// Within a limit it is the first of the kind noted last, whose count will quote its first line.
static void deliver(const std::string& text) {
    std::string escaped = escapeControls(withLocation(text));
    if (repeatLimitsOpenN > 0)
        loggedKinds.back().firstLine = escaped.substr(0, escaped.find('\n'));
    currentSink(escaped.c_str());
}

// Messages logged while a sink was set, repeats counted too.
static int messagesLoggedN = 0;

int loggedMessagesN() {
    return messagesLoggedN;
}

void logMessage(const char* format, ...) {
    if (currentSink == nullptr)
        return;
    messagesLoggedN++;
    if (countedAsRepeat(format))
        return;
    va_list args;
    va_start(args, format);
    deliver(formatMessage(format, args));
    va_end(args);
}

void logMessageOfKind(const std::string& kind, const std::string& text) {
    if (currentSink == nullptr)
        return;
    messagesLoggedN++;
    if (!countedAsRepeat(kind))
        deliver(text);
}

void beginRepeatLimit() {
    repeatLimitsOpenN++;
}

// The line as quoted in a count: cut after maxQuotedBytes, never inside a UTF-8 sequence.
static std::string quotedLine(const std::string& line) {
    if (line.size() <= maxQuotedBytes)
        return line;
    size_t cutAt = maxQuotedBytes;
    while (cutAt > 0 && (static_cast<unsigned char>(line[cutAt]) & 0xC0) == 0x80)
        cutAt--;
    return line.substr(0, cutAt) + "...";
}

void endRepeatLimit() {
    if (repeatLimitsOpenN == 0 || --repeatLimitsOpenN > 0)
        return;
    std::vector<LoggedKind> kinds;
    kinds.swap(loggedKinds);
    kindNumbers.clear();
    if (currentSink == nullptr)
        return;
    // The counts close a whole load, so no one place of it is theirs; the lines they quote are escaped already.
    for (const LoggedKind& kind : kinds) {
        if (kind.repeatsN == 0)
            continue;
        std::string count = std::to_string(kind.repeatsN) + " more messages like: " + quotedLine(kind.firstLine) + "\n";
        currentSink(count.c_str());
    }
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
