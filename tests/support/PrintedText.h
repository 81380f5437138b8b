// PrintedText: a stream whose text is kept in memory, for tests of what code prints to a FILE*.
#pragma once

#include <cstdio>
#include <string>

class PrintedText {
public:
    PrintedText();
    ~PrintedText();
    PrintedText(const PrintedText&) = delete;
    PrintedText& operator=(const PrintedText&) = delete;

    // Everything printed to pOut so far.
    std::string text();

    FILE* pOut = nullptr;

private:
    char* pText = nullptr;
    size_t textSize = 0;
};
