// Fuzz target: the tag-file parser and every value parser. The input is a file of the tag language; each
// of its tags is read with every value parser for each attribute name it holds (and a few fixed names),
// each string value is resolved as a path, the way the handlers read them, and the tag's attribute names
// and quoted values are listed as the author's warnings list them.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>  // mkstemp, unlink

#include "data/XMLparser.h"

static std::string inputPath;

// Names the parsers are asked for besides those in the tag: one that is a prefix of common names, and one
// that is never there.
static const char* const fixedNames[] = {"p", "absent_name"};

// A tag of many words would make each look-up a scan of the whole tag for every word: a few names suffice.
static const size_t maxNamesPerTag = 12;

// The words of the tag that stand where an attribute name may: after a space, "<" or a line end.
static std::vector<std::string> namesIn(const std::string& tag) {
    std::set<std::string> seen;
    std::vector<std::string> names(std::begin(fixedNames), std::end(fixedNames));
    size_t pos = 0;
    while (names.size() < maxNamesPerTag && pos < tag.size()) {
        size_t start = tag.find_first_not_of(" <\n\r\t", pos);
        if (start == std::string::npos)
            break;
        size_t end = tag.find_first_of(" =/>\n\r\t", start);
        if (end == std::string::npos)
            end = tag.size();
        std::string name = tag.substr(start, end - start);
        if (!name.empty() && seen.insert(name).second)
            names.push_back(name);
        pos = end + 1;
    }
    return names;
}

// Every value parser once on the name; the results go nowhere, the fuzzer watches the reads.
static void readWithEveryParser(XMLparser* pParser, const std::string& name) {
    const std::string& tag = pParser->currentTag;
    XMLparser::findAttr(name, tag);
    XMLparser::varExists(name, tag);
    std::string value = XMLparser::getStringValue(name, tag);
    char shortText[8];
    char nameText[32];
    XMLparser::setCharsValue(shortText, sizeof(shortText), name, tag);
    XMLparser::setCharsValue(nameText, sizeof(nameText), name, tag);
    int intValue = 0;
    XMLparser::setIntValue(&intValue, name, tag);
    float floatValue = 0;
    XMLparser::setFloatValue(&floatValue, name, tag);
    XMLparser::getFloatValue(name, tag);
    float floats[4] = {0, 0, 0, 0};
    for (int n = 1; n <= 4; n++)
        XMLparser::getFloatArray(floats, n, name, tag);
    unsigned int color = 0;
    XMLparser::setUintColorValue(&color, name, tag);
    int boolValue = 0;
    XMLparser::setIntBoolValue(&boolValue, name, tag);
    int repeatMode = 0;
    XMLparser::setGLrepeatValue(&repeatMode, name, tag);
    const char* const elementNames[3] = {name.c_str(), "p", "absent_name"};
    XMLparser::getFloatList(floats, 3, name, elementNames, tag);
    XMLparser::getFloatList(floats, 2, "", elementNames, tag);
    XMLparser::resolvePath(pParser, value);
}

static void removeInputFile() {
    unlink(inputPath.c_str());
}

// The parser reads files only: each input is written to one temporary file, removed at exit.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    char pathTemplate[] = "/tmp/kestrova_fuzz_tags_XXXXXX";
    int fd = mkstemp(pathTemplate);
    if (fd < 0) {
        std::perror("mkstemp");
        std::abort();
    }
    close(fd);
    inputPath = pathTemplate;
    std::atexit(removeInputFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* pFile = std::fopen(inputPath.c_str(), "wb");
    if (pFile == nullptr)
        return 0;
    std::fwrite(data, 1, size, pFile);
    std::fclose(pFile);
    XMLparser parser(inputPath);
    while (parser.nextTag()) {
        parser.processTag();
        XMLparser::attributeNamesOf(parser.currentTag);
        XMLparser::quotedValuesOf(parser.currentTag);
        for (const std::string& name : namesIn(parser.currentTag))
            readWithEveryParser(&parser, name);
    }
    return 0;
}
