// Diagnostics shared by every subsystem: the printf-style message log and the GL error check.
// The programs keep messages only to tell what keeps their scene from being drawn; tests and tools
// install a sink to read them.
#pragma once

#include <string>

// Receives every formatted message as logged (most end in "\n", a few do not), with its control
// characters and broken UTF-8 escaped, so that a file quoted in a message cannot drive a terminal.
typedef void (*LogSink)(const char* text);

// Formats and hands the message to the current sink; does nothing while no sink is set. Within a
// repeat limit a message whose format was logged before is counted instead of passed on.
void logMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// As logMessage for a text already made, by helpers that log different messages in one form: repeats are
// known by the kind, its digits left out (so that a count or a size in it makes no new kind).
void logMessageOfKind(const std::string& kind, const std::string& text);

// How many messages were logged while a sink was set, repeats counted too: whether an operation logged.
int loggedMessagesN();

// Replaces the sink (nullptr discards messages again). Returns the previous sink.
LogSink setLogSink(LogSink sink);

// The programs' sink: it keeps the first messages for telling the user why a scene cannot be drawn, and
// with KESTROVA_LOG=1 in the environment it prints every message on stderr, as the tools print theirs.
// Installs it. Returns 1.
int keepProgramMessages();
// The first message the programs' sink kept that holds the text (for an empty text, the first that tells
// of an error); "" when none does.
std::string firstKeptMessage(const std::string& holding);

// Says where the message being passed on comes from: its location line ("   at ...\n"), or "" when there
// is nothing to say. Asked only for the messages passed on, so that a repeat counted costs nothing.
typedef std::string (*LogLocator)();

// Replaces the locator (nullptr: messages carry no location). Returns the previous one. A message that
// has a location gets it as its last line, in the same call of the sink, after a line end of its own.
LogLocator setLogLocator(LogLocator locator);

// The location line a message logged now would carry; "" when it would carry none.
std::string currentLogLocation();

// Makes the messages logged from now on carry this location line instead of the locator's ("" lets the
// locator say it again), for work done after the tag that caused it was read. Returns the line before.
std::string setLogPlace(const std::string& locationLine);

// Opens a repeat limit (one model load): from now on each kind of message is passed on once. Limits
// nest; the outermost one counts for all.
void beginRepeatLimit();
// Closes a repeat limit. The outermost one then logs, for each kind that came again, one line with the
// count: "%d more messages like: <first line of the first>\n", without a location.
void endRepeatLimit();

// The text with every control character but line end and tab, every C1 control and every byte that
// is no part of well-formed UTF-8 written as \xNN (ESC becomes \x1b); printable UTF-8 stays as it is.
std::string escapeControls(const std::string& text);

// Reads the GL error state once. 0 no error; -1 after logging "GL ERROR %d-%s in %s\n".
int checkGLerrors(const char* callSite);
