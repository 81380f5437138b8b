// Diagnostics shared by every subsystem: the printf-style message log and the GL error check.
// The programs discard messages; tests and tools install a sink to read them.
#pragma once

// Receives every formatted message, exactly as logged (most end in "\n", a few do not).
typedef void (*LogSink)(const char* text);

// Formats and hands the message to the current sink; does nothing while no sink is set.
void logMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces the sink (nullptr discards messages again). Returns the previous sink.
LogSink setLogSink(LogSink sink);

// Reads the GL error state once. 0 no error; -1 after logging "GL ERROR %d-%s in %s\n".
int checkGLerrors(const char* callSite);
