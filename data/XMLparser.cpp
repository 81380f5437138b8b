// XMLparser: the tag scanner and the static value parsers of the tag-file syntax, and the location line of
// messages (the parsers alive and the lines of their tags, counted only when a message
// is passed on). Numbers go through strtol/strtof with end-pointer and errno checks, so a bad value is
// logged, never thrown.
#include "data/XMLparser.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "app/Diagnostics.h"
#include "data/TextUtils.h"

// No size, place or factor of a model lies beyond this: the engine's boxes and "select everything"
// bounds stop at a million, and a larger value read would only overflow in the products made of it.
static const float maxNumberMagnitude = 1000000;
// An unclosed tag is quoted in its message up to this many bytes: the rest of the file follows it.
static const size_t maxQuotedTagBytes = 60;
static const int GL_REPEAT_CODE = 0x2901;
static const int GL_CLAMP_TO_EDGE_CODE = 0x812F;
static const int GL_MIRRORED_REPEAT_CODE = 0x8370;

// The parsers alive, in the order they were made (see the constructor).
static std::vector<XMLparser*> parsersAlive;

// Returns true when c is one of the characters of the set (the terminating zero never counts).
static bool isOneOf(char c, const char* set) {
    return c != '\0' && std::strchr(set, c) != nullptr;
}

// The location line of the parsers alive: the last one's place, then outwards through the tag of each
// that led to the next. "" when no parser is alive.
static std::string locateInParsers() {
    if (parsersAlive.empty())
        return "";
    std::string line = "   at " + parsersAlive.back()->tagPlace();
    for (size_t parserN = parsersAlive.size() - 1; parserN-- > 0;) {
        XMLparser* pOuter = parsersAlive[parserN];
        if (pOuter->tagStartN < 0)
            line += ", while reading ";
        else if (pOuter->tagName == "include")
            line += ", included from ";
        else
            line += ", loaded by " + pOuter->tagName + " at ";
        line += pOuter->tagPlace();
    }
    return line + "\n";
}

// Returns the name of a tag text: from its first character other than "<" or space up to the next
// space, "=", "/", ">" or line end. "" when only the final ">" is left.
static std::string readTagName(const std::string& tag) {
    size_t finalN = tag.size() - 1;
    size_t nameStart = tag.find_first_not_of("< ");
    if (nameStart >= finalN)
        return "";
    size_t nameEnd = tag.find_first_of(" =/>\n", nameStart + 1);
    return tag.substr(nameStart, nameEnd - nameStart);
}

// The position of the first quote that opens a value ("=" and spaces before it) and is not closed
// within the tag text; npos when every quoted value is closed.
static size_t findOpenQuote(const std::string& tag) {
    for (const auto& [openAt, endAt] : XMLparser::quotedValuesOf(tag))
        if (endAt == tag.size() && (endAt - openAt < 2 || tag[endAt - 1] != tag[openAt]))
            return openAt;
    return std::string::npos;
}

// Reads a decimal 32-bit integer from the start of the text. 1 done, 0 no number, -1 out of range.
static int readInt(int* pValue, const std::string& text) {
    const char* pStart = text.c_str();
    char* pEnd = nullptr;
    errno = 0;
    long value = std::strtol(pStart, &pEnd, 10);
    if (pEnd == pStart)
        return 0;
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return -1;
    *pValue = static_cast<int>(value);
    return 1;
}

// Reads a decimal number from the start of the text. 1 done, 0 no number (nan and inf words count
// as none), -1 beyond maxNumberMagnitude.
static int readFloat(float* pValue, const std::string& text) {
    const char* pStart = text.c_str();
    char* pEnd = nullptr;
    errno = 0;
    float value = std::strtof(pStart, &pEnd);
    if (pEnd == pStart || std::isnan(value))
        return 0;
    if (std::isinf(value) && errno != ERANGE)
        return 0;
    if (!(std::fabs(value) <= maxNumberMagnitude))
        return -1;
    *pValue = value;
    return 1;
}

// Logs a value a number reader refused (readResult 0: no number, -1: out of range).
static void logBadNumber(const char* operation, int readResult, const std::string& name, const std::string& value,
                         const std::string& tag) {
    const char* problem = (readResult == 0) ? "is not a valid number" : "is out of range";
    std::string text = std::string("ERROR in XMLparser::") + operation + ", " + name + "=" + value + " " + problem;
    logMessageOfKind(std::string(operation) + " " + name + " " + problem, text + " in " + tag + "\n");
}

// Logs a colour value neither form can read.
static void logUnhandledColor(const std::string& tag) {
    logMessage("ERROR in XMLparser::setUintColorValue: unhandled Color format %s\n", tag.c_str());
}

// Returns the four 8-bit components packed with red in the lowest byte and alpha in the highest.
static unsigned int packColor(const unsigned int* components) {
    return (components[0] & 0xFF) | ((components[1] & 0xFF) << 8) | ((components[2] & 0xFF) << 16) |
           ((components[3] & 0xFF) << 24);
}

// Returns the two hexadecimal digits at the position as a number.
static unsigned int readHexPair(const std::string& value, size_t at) {
    return static_cast<unsigned int>(std::strtoul(value.substr(at, 2).c_str(), nullptr, 16));
}

int XMLparser::readHexColor(unsigned int* target, const std::string& text) {
    if (text.empty() || text[0] != '#')
        return -1;
    size_t hexEnd = text.find_first_not_of("0123456789abcdefABCDEF", 1);
    size_t digitsN = (hexEnd == std::string::npos ? text.size() : hexEnd) - 1;
    if (digitsN < 6 || (text.size() > 7 && digitsN < 7))
        return -1;
    unsigned int components[4] = {0, 0, 0, 255};
    int componentsN = (text.size() > 7) ? 4 : 3;
    for (int componentN = 0; componentN < componentsN; componentN++)
        components[componentN] = readHexPair(text, static_cast<size_t>(1 + 2 * componentN));
    *target = packColor(components);
    return 1;
}

// Reads "r,g,b" or "r,g,b,a" (pieces after the fourth ignored). 1 done, -1 unhandled format or a
// piece that is not a number (logged).
static int readDecimalColor(unsigned int* target, const std::string& name, const std::string& value,
                            const std::string& tag) {
    std::vector<std::string> pieces = splitString(value, ",");
    if (value.find(',') == std::string::npos || value[0] == ',' || pieces.size() < 3) {
        logUnhandledColor(tag);
        return -1;
    }
    unsigned int components[4] = {0, 0, 0, 255};
    size_t componentsN = (pieces.size() > 3) ? 4 : 3;
    for (size_t componentN = 0; componentN < componentsN; componentN++) {
        int component = 0;
        int readResult = readInt(&component, pieces[componentN]);
        if (readResult < 1) {
            logBadNumber("setUintColorValue", readResult, name, pieces[componentN], tag);
            return -1;
        }
        components[componentN] = static_cast<unsigned int>(component);
    }
    *target = packColor(components);
    return 1;
}

// Returns true when the path starts with a step up to the parent folder ("../", or ".." alone).
static bool startsWithParentStep(const std::string& path) {
    return path.compare(0, 3, "../") == 0 || path == "..";
}

// Returns the folder one level up: cut after its last "/" that is not its final character, "" with none.
static std::string parentFolder(const std::string& folder) {
    if (folder.size() < 2)
        return "";
    size_t cutAfter = folder.rfind('/', folder.size() - 2);
    return (cutAfter == std::string::npos) ? "" : folder.substr(0, cutAfter + 1);
}

XMLparser::XMLparser(const std::string& filePath)
    : FileLoader(filePath, "rt"), pCurPos(nullptr), tagLength(0), closedTag(false) {
    // After the file is read: a file that cannot be read is the fault of the tag that named it.
    parsersAlive.push_back(this);
    setLogLocator(locateInParsers);
    replaceNulBytes();
    removeComments();
    pCurPos = pData;
}

int XMLparser::replaceNulBytes() {
    int nulsN = 0;
    for (int i = 0; i < dataSize; i++)
        if (pData[i] == '\0') {
            pData[i] = ' ';
            nulsN++;
        }
    if (nulsN == 0)
        return 0;
    logMessage("ERROR in XMLparser: %d NUL bytes in file %s, read as spaces\n", nulsN, shownPath().c_str());
    return 1;
}

XMLparser::~XMLparser() {
    auto found = std::find(parsersAlive.begin(), parsersAlive.end(), this);
    if (found != parsersAlive.end())
        parsersAlive.erase(found);
    if (parsersAlive.empty())
        setLogLocator(nullptr);
}

int XMLparser::processTag() {
    return 1;
}

int XMLparser::removeComments() {
    if (pData == nullptr)
        return 0;
    CommentsCut cut;
    int somethingCut = cutComments(pData, static_cast<size_t>(dataSize), &cut);
    if (cut.blockLeftOpen)
        logMessage("ERROR in XMLparser::removeComments: /* without */, the rest of file %s is cut\n",
                   shownPath().c_str());
    if (cut.xmlLeftOpen)
        logMessage("ERROR in XMLparser::removeComments: <!-- without -->, the rest of file %s is cut\n",
                   shownPath().c_str());
    if (somethingCut == 0)
        return 0;
    lineEndsCut = std::move(cut.lineEndsCut);
    std::memcpy(pData, cut.text.data(), cut.text.size());
    dataSize = static_cast<int>(cut.text.size());
    pData[dataSize] = 0;
    return 1;
}

bool XMLparser::nextTag() {
    if (pCurPos == nullptr)
        return false;
    char* pTextEnd = pData + dataSize;
    char* pOpen = static_cast<char*>(std::memchr(pCurPos, '<', static_cast<size_t>(pTextEnd - pCurPos)));
    if (pOpen == nullptr) {
        tagStartN = -1;
        return false;
    }
    tagStartN = static_cast<int>(pOpen - pData);
    char* pClose = static_cast<char*>(std::memchr(pOpen + 1, '>', static_cast<size_t>(pTextEnd - pOpen - 1)));
    if (pClose == nullptr) {
        pCurPos = pOpen + 1;
        std::string rest(pOpen, std::min(static_cast<size_t>(pTextEnd - pOpen), maxQuotedTagBytes));
        logMessage("ERROR in XMLparser::nextTag: no > closes the tag %s\n   file %s\n", rest.c_str(),
                   shownPath().c_str());
        tagStartN = -1;
        return false;
    }
    pCurPos = pClose + 1;
    currentTag.assign(pOpen, pClose + 1);
    tagLength = static_cast<int>(currentTag.size());
    tagName = readTagName(currentTag);
    closedTag = currentTag[tagLength - 2] == '/';
    // A quote left open takes the rest of the tag into its value, its ">" too: say so.
    if (findOpenQuote(currentTag) != std::string::npos)
        logMessage("ERROR in XMLparser::nextTag: quote not closed in tag %s\n   file %s\n", currentTag.c_str(),
                   shownPath().c_str());
    return true;
}

int XMLparser::lineOf(int textN) {
    textN = std::max(0, std::min(textN, dataSize));
    if (textN < linesCountedToN) {
        linesCountedToN = 0;
        lineEndsCountedN = 0;
    }
    if (pData != nullptr)
        lineEndsCountedN += static_cast<int>(std::count(pData + linesCountedToN, pData + textN, '\n'));
    linesCountedToN = textN;
    // the last place at or before the position where line ends were cut
    auto after = std::upper_bound(lineEndsCut.begin(), lineEndsCut.end(), textN,
                                  [](int n, const LineEndsCut& cut) { return n < cut.textN; });
    int cutN = (after == lineEndsCut.begin()) ? 0 : std::prev(after)->lineEndsCutN;
    return 1 + lineEndsCountedN + cutN;
}

std::string XMLparser::tagPlace() {
    bool underRoot = !appRootPath.empty() && fullPath.compare(0, appRootPath.size(), appRootPath) == 0 &&
                     fullPath.size() > appRootPath.size() && fullPath[appRootPath.size()] == '/';
    std::string file = underRoot ? fullPath.substr(appRootPath.size()) : fullPath;
    // A file outside the data folder, named by a path that climbs out of it, is shown where it is.
    if (file.compare(0, 4, "/../") == 0)
        file = shownDiskPath(fullPath);
    if (tagStartN < 0)
        return file;
    return file + ":" + std::to_string(lineOf(tagStartN));
}

std::vector<std::string>* XMLparser::pNamesLookedUp = nullptr;

// The position of the first character at or after n that is not in the set, or the text's size.
static size_t skipAll(const std::string& text, size_t n, const char* set) {
    size_t found = text.find_first_not_of(set, n);
    return found == std::string::npos ? text.size() : found;
}

// The position just past the value that starts at n: a quoted value through its closing quote (the end of
// the tag when it is left open), any other up to a blank or the tag's end.
static size_t skipValue(const std::string& tag, size_t n) {
    if (n < tag.size() && (tag[n] == '"' || tag[n] == '\'')) {
        size_t closeAt = tag.find(tag[n], n + 1);
        return closeAt == std::string::npos ? tag.size() : closeAt + 1;
    }
    size_t end = tag.find_first_of(" \t\n\r>", n);
    return end == std::string::npos ? tag.size() : end;
}

std::vector<std::string> XMLparser::attributeNamesOf(const std::string& tag) {
    static const char* const blanks = " \t\n\r";
    static const char* const nameEnds = " \t\n\r=/>";
    std::vector<std::string> names;
    size_t tagNameEnd = tag.find_first_of(nameEnds, skipAll(tag, 0, "</"));
    size_t n = tagNameEnd == std::string::npos ? tag.size() : tagNameEnd;
    while (n < tag.size()) {
        n = skipAll(tag, n, blanks);
        if (n >= tag.size() || tag[n] == '>' || tag[n] == '/') {
            n++;
            continue;
        }
        if (tag[n] == '=') {
            n = skipValue(tag, skipAll(tag, n + 1, blanks));
            continue;
        }
        size_t end = tag.find_first_of(nameEnds, n);
        end = end == std::string::npos ? tag.size() : end;
        names.push_back(tag.substr(n, end - n));
        n = end;
    }
    return names;
}

std::vector<std::pair<size_t, size_t>> XMLparser::quotedValuesOf(const std::string& tag) {
    std::vector<std::pair<size_t, size_t>> spans;
    for (size_t at = tag.find('='); at != std::string::npos; at = tag.find('=', at + 1)) {
        size_t valueAt = tag.find_first_not_of(' ', at + 1);
        if (valueAt == std::string::npos || (tag[valueAt] != '"' && tag[valueAt] != '\''))
            continue;
        size_t closeAt = tag.find(tag[valueAt], valueAt + 1);
        at = closeAt == std::string::npos ? tag.size() - 1 : closeAt;
        spans.push_back({valueAt, at + 1});
    }
    return spans;
}

int XMLparser::findAttr(const std::string& name, const std::string& tag) {
    if (pNamesLookedUp != nullptr)
        pNamesLookedUp->push_back(name);
    if (name.empty())
        return -1;
    for (size_t found = tag.find(name); found != std::string::npos; found = tag.find(name, found + 1)) {
        size_t after = found + name.size();
        if (found > 0 && isOneOf(tag[found - 1], "< ") && after < tag.size() && isOneOf(tag[after], " =/>\n"))
            return static_cast<int>(after);
    }
    return -1;
}

bool XMLparser::varExists(const std::string& name, const std::string& tag) {
    return findAttr(name, tag) >= 0;
}

std::string XMLparser::getStringValue(const std::string& name, const std::string& tag) {
    int afterName = findAttr(name, tag);
    if (afterName < 0)
        return "";
    size_t valueAt = tag.find_first_not_of(' ', static_cast<size_t>(afterName));
    if (valueAt == std::string::npos || tag[valueAt] != '=')
        return "";
    valueAt = tag.find_first_not_of(' ', valueAt + 1);
    if (valueAt == std::string::npos)
        return "";
    char quote = tag[valueAt];
    if (quote == '"' || quote == '\'') {
        size_t closingAt = tag.find(quote, valueAt + 1);
        if (closingAt == std::string::npos)
            return tag.substr(valueAt + 1);
        return tag.substr(valueAt + 1, closingAt - valueAt - 1);
    }
    size_t valueEnd = tag.find_first_of(" />\n", valueAt);
    if (valueEnd == std::string::npos)
        return tag.substr(valueAt);
    return tag.substr(valueAt, valueEnd - valueAt);
}

bool XMLparser::setCharsValue(char* target, int targetSize, const std::string& name, const std::string& tag) {
    if (!varExists(name, tag))
        return false;
    std::string value = getStringValue(name, tag);
    size_t room = (targetSize > 0) ? static_cast<size_t>(targetSize - 1) : 0;
    size_t copyN = (value.size() < room) ? value.size() : room;
    if (targetSize > 0) {
        std::memcpy(target, value.data(), copyN);
        target[copyN] = 0;
    }
    if (copyN < value.size())
        logMessage("ERROR in XMLparser::setCharsValue, %s=%s does not fit in %d bytes in %s\n", name.c_str(),
                   value.c_str(), targetSize, tag.c_str());
    return true;
}

bool XMLparser::setIntValue(int* target, const std::string& name, const std::string& tag) {
    if (!varExists(name, tag))
        return false;
    std::string value = getStringValue(name, tag);
    int readResult = readInt(target, value);
    if (readResult < 1) {
        logBadNumber("setIntValue", readResult, name, value, tag);
        return false;
    }
    return true;
}

bool XMLparser::setFloatValue(float* target, const std::string& name, const std::string& tag) {
    if (!varExists(name, tag))
        return false;
    std::string value = getStringValue(name, tag);
    int readResult = readFloat(target, value);
    if (readResult < 1) {
        logBadNumber("setFloatValue", readResult, name, value, tag);
        return false;
    }
    return true;
}

float XMLparser::getFloatValue(const std::string& name, const std::string& tag) {
    if (!varExists(name, tag))
        return 0;
    std::string value = getStringValue(name, tag);
    float result = 0;
    int readResult = readFloat(&result, value);
    if (readResult < 1)
        logBadNumber("getFloatValue", readResult, name, value, tag);
    return result;
}

// What a list of numbers with a wrong count takes, as a line of its message: "   whl takes 3 numbers (or
// one for all of them), not 2\n".
static std::string wrongCountReason(const std::string& name, int n, size_t piecesN) {
    return "   " + name + " takes " + std::to_string(n) + " numbers (or one for all of them), not " +
           std::to_string(piecesN) + "\n";
}

int XMLparser::getFloatArray(float* target, int n, const std::string& name, const std::string& tag) {
    if (!varExists(name, tag))
        return 0;
    std::vector<std::string> pieces = splitString(getStringValue(name, tag), ",");
    if (pieces.size() != 1 && static_cast<int>(pieces.size()) != n) {
        std::string reason = (pNamesLookedUp == nullptr) ? "" : wrongCountReason(name, n, pieces.size());
        logMessage("ERROR in XMLparser::getFloatArray, %s, %s\n%s", name.c_str(), tag.c_str(), reason.c_str());
        return -1;
    }
    std::vector<float> values(target, target + (n > 0 ? n : 0));
    for (size_t valueN = 0; valueN < values.size(); valueN++) {
        const std::string& piece = pieces[(pieces.size() == 1) ? 0 : valueN];
        if (piece == "x")
            continue;
        int readResult = readFloat(&values[valueN], piece);
        if (readResult < 1) {
            logBadNumber("getFloatArray", readResult, name, piece, tag);
            return -1;
        }
    }
    std::copy(values.begin(), values.end(), target);
    return 1;
}

int XMLparser::getFloatList(float* target, int n, const std::string& listName, const char* const* elementNames,
                            const std::string& tag) {
    int listResult = listName.empty() ? 0 : getFloatArray(target, n, listName, tag);
    bool anyRead = listResult > 0;
    bool anyWrong = listResult < 0;
    for (int elementN = 0; elementNames != nullptr && elementN < n; elementN++) {
        if (!varExists(elementNames[elementN], tag))
            continue;
        bool read = setFloatValue(&target[elementN], elementNames[elementN], tag);
        anyRead = anyRead || read;
        anyWrong = anyWrong || !read;
    }
    return anyWrong ? -1 : (anyRead ? 1 : 0);
}

int XMLparser::setUintColorValue(unsigned int* target, const std::string& name, const std::string& tag) {
    if (!varExists(name, tag))
        return 0;
    std::string value = getStringValue(name, tag);
    if (value.empty() || value[0] != '#')
        return readDecimalColor(target, name, value, tag);
    if (readHexColor(target, value) < 0) {
        logUnhandledColor(tag);
        return -1;
    }
    return 1;
}

// The messages keep the loader's name: authors know them by it from the loader's texture and shape tags.
int XMLparser::setIntValueFromNameMap(int* pTarget, const std::map<std::string, float>* pNumbersMap,
                                      const std::string& name, const std::string& tag) {
    if (!varExists(name, tag))
        return 0;
    if (pNumbersMap != nullptr) {
        auto found = pNumbersMap->find(getStringValue(name, tag));
        if (found != pNumbersMap->end()) {
            // a named number too large for an int (or not a number) would give no defined integer
            if (!(found->second > -2147483648.0f && found->second < 2147483648.0f)) {
                logMessage("ERROR in ModelLoader::setIntValueFromHashMap, %s is no integer, %s\n", name.c_str(),
                           tag.c_str());
                return -1;
            }
            *pTarget = static_cast<int>(found->second);
            return 1;
        }
    }
    logMessage("ERROR in ModelLoader::setIntValueFromHashMap, %s not found, %s\n", name.c_str(), tag.c_str());
    return -1;
}

int XMLparser::setIntBoolValue(int* target, const std::string& name, const std::string& tag) {
    if (!varExists(name, tag))
        return 0;
    std::string value = getStringValue(name, tag);
    if (value.empty() || value == "1" || value == "yes" || value == "true") {
        *target = 1;
        return 1;
    }
    if (value == "0" || value == "no" || value == "false") {
        *target = 0;
        return 1;
    }
    logMessage("ERROR in XMLparser::setIntBoolValue, %s=%s in %s\n", name.c_str(), value.c_str(), tag.c_str());
    return -1;
}

bool XMLparser::setGLrepeatValue(int* target, const std::string& name, const std::string& tag) {
    if (!varExists(name, tag))
        return false;
    std::string value = getStringValue(name, tag);
    if (value == "GL_REPEAT")
        *target = GL_REPEAT_CODE;
    else if (value == "GL_CLAMP_TO_EDGE")
        *target = GL_CLAMP_TO_EDGE_CODE;
    else if (value == "GL_MIRRORED_REPEAT")
        *target = GL_MIRRORED_REPEAT_CODE;
    return true;
}

std::string XMLparser::resolvePath(XMLparser* pParser, const std::string& path) {
    if (path.empty())
        return "";
    if (path[0] == '/')
        return appRootPath + path;
    std::string folder = pParser->inAppFolder;
    std::string rest = path;
    while (startsWithParentStep(rest)) {
        rest.erase(0, 3);
        folder = parentFolder(folder);
    }
    return appRootPath + folder + rest;
}
