// PrintedText: open_memstream keeps the text in a buffer of its own, up to date at each flush.
#include "tests/support/PrintedText.h"

#include <cstdlib>

PrintedText::PrintedText() : pOut(open_memstream(&pText, &textSize)) {}

PrintedText::~PrintedText() {
    std::fclose(pOut);
    std::free(pText);
}

std::string PrintedText::text() {
    std::fflush(pOut);
    return std::string(pText, textSize);
}
