// TextUtils: splitString, trimString, fieldText and copyText, plain loops over std::string.
// Only the space character counts as blank here; tabs and line ends are text.
#include "data/TextUtils.h"

#include <cstring>

// Empty pieces are kept, so "/a/b" cut at "/" gives "", "a" and "b".
std::vector<std::string> splitString(const std::string& text, const std::string& delimiter) {
    std::vector<std::string> pieces;
    // An empty delimiter is found without moving on, so the loop below would never end.
    if (delimiter.empty()) {
        pieces.push_back(trimString(text));
        return pieces;
    }
    size_t pieceStart = 0;
    size_t found = text.find(delimiter);
    while (found != std::string::npos) {
        pieces.push_back(trimString(text.substr(pieceStart, found - pieceStart)));
        pieceStart = found + delimiter.size();
        found = text.find(delimiter, pieceStart);
    }
    pieces.push_back(trimString(text.substr(pieceStart)));
    return pieces;
}

std::string trimString(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::string fieldText(const char* field, size_t fieldSize) {
    // The bound keeps a field with no zero in it from being read past its end.
    return std::string(field, strnlen(field, fieldSize));
}

int copyText(char* target, int targetSize, const std::string& text) {
    if (targetSize <= 0)
        return 0;
    size_t fieldSize = static_cast<size_t>(targetSize);
    // Leaves a byte for the zero: 5 characters into a field of 4 copy 3.
    size_t copiedN = text.size() < fieldSize ? text.size() : fieldSize - 1;
    std::memcpy(target, text.data(), copiedN);
    // Zeroing the whole rest ends the text and wipes what a longer one left.
    std::memset(target + copiedN, 0, fieldSize - copiedN);
    // 1 when the text fitted whole, 0 when it was cut.
    return text.size() < fieldSize;
}
