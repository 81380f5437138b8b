// ParsedText: a model file written under a fresh app folder and opened with a parser, for the tests of the
// parser and of its comment removal.
#pragma once

#include <string>
#include <vector>

#include "data/XMLparser.h"
#include "tests/support/TempAppRoot.h"

inline const char* const MODEL_PATH = "/dt/models/cars/a/root.txt";

// A model file written under a fresh app folder and opened with a parser.
struct ParsedText {
    explicit ParsedText(const std::string& text) : parser(writeModel(root, text)) {}
    static std::string writeModel(TempAppRoot& root, const std::string& text) {
        root.writeFile(MODEL_PATH, text);
        return MODEL_PATH;
    }
    // The text left after comment removal.
    std::string text() const { return std::string(parser.pData, static_cast<size_t>(parser.dataSize)); }
    // Reads all remaining tags; returns their texts.
    std::vector<std::string> tags() {
        std::vector<std::string> tagTexts;
        while (parser.nextTag())
            tagTexts.push_back(parser.currentTag);
        return tagTexts;
    }

    TempAppRoot root;
    XMLparser parser;
};
