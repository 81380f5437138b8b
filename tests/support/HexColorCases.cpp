// HexColorCases: three pairs, four pairs, a seventh digit alone as the alpha, digits past the eighth and a
// character after the alpha's first digit left unread; too few digits and characters that are not digits.
#include "tests/support/HexColorCases.h"

const std::vector<HexColorCase> hexColorCases = {
    {"#ff0000", true, 0xFF0000FFu},
    {"#0000FF", true, 0xFFFF0000u},
    {"#00ff0080", true, 0x8000FF00u},
    {"#ff0000f", true, 0x0F0000FFu},
    {"#0000ffA", true, 0x0AFF0000u},
    {"#0a0b0c0d9", true, 0x0D0C0B0Au},
    {"#ff00008z", true, 0x080000FFu},
    {"#", false, 0},
    {"#fff", false, 0},
    {"#00ff0", false, 0},
    {"#00gg00", false, 0},
    {"#-1ff00", false, 0},
    {"#ff0000x", false, 0},
    {"#ff0000zz", false, 0},
    {"#00ff00 8", false, 0},
};
