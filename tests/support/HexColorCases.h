// HexColorCases: the "#" colours of one table, which a model file's attributes and a variant script must
// both read alike: the text, whether it is a colour, and the colour packed red lowest.
#pragma once

#include <vector>

struct HexColorCase {
    const char* text;
    bool isColor;
    unsigned int packed;  // 0 when it is no colour
};

extern const std::vector<HexColorCase> hexColorCases;
