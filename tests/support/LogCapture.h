// LogCapture: collects every message logged while it is alive, so a test can assert the exact text.
// A message logged while a file is read ends in a location line ("   at FILE:LINE..."); the capture keeps
// what the sink received, and apart from it each message without that line and the line itself, so that
// a test of a message's text and a test of its place each say what they check.
#pragma once

#include <string>
#include <vector>

#include "app/Diagnostics.h"

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // All messages (without their location lines) joined in the order they were logged.
    std::string text() const;
    // 1 if some message (without its location line) contains the fragment, 0 if none does.
    bool contains(const std::string& fragment) const;
    // Empties the three lists.
    void clear();

    std::vector<std::string> received;   // each text exactly as the sink got it
    std::vector<std::string> messages;   // each text without its location line
    std::vector<std::string> locations;  // each text's location line with its line end, "" when it has none

private:
    LogSink previousSink;
    LogCapture* previousCapture;
};
