// TextUtils: the small text helpers shared by the file readers, the tag parser and the command scripts.
// They work on std::string and trim the space character only.
#pragma once

#include <string>
#include <vector>

// Cuts the text at every occurrence of the delimiter; returns the trimmed pieces, n delimiters giving
// n + 1 pieces (empty pieces included). An empty delimiter gives the whole text as one piece.
std::vector<std::string> splitString(const std::string& text, const std::string& delimiter);

// Returns the text without its leading and trailing spaces (tabs and line ends stay).
std::string trimString(const std::string& text);

// Returns the text of a fixed-size character field, up to its terminator and never past fieldSize characters.
std::string fieldText(const char* field, size_t fieldSize);

// Copies the text into a fixed field of targetSize characters, cut to targetSize - 1 characters and
// zero-terminated, the rest of the field zeroed. 1 when the whole text fit, 0 when it was cut.
int copyText(char* target, int targetSize, const std::string& text);
