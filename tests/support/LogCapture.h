// LogCapture: collects every message logged while it is alive, so a test can assert the exact text.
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

    // All messages joined in the order they were logged.
    std::string text() const;
    // 1 if some message contains the fragment, 0 if none does.
    bool contains(const std::string& fragment) const;

    std::vector<std::string> messages;

private:
    LogSink previousSink;
    LogCapture* previousCapture;
};
