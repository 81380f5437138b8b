// XMLparser: the tag-file reader under the model loader and the command scripts. It loads the text
// whole, cuts its comments, hands out one tag at a time, and reads attribute values on demand; while it
// is alive, the messages logged say which file and line they come from.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "data/CommentRemoval.h"
#include "data/FileLoader.h"

class XMLparser : public FileLoader {
public:
    // Loads the file (mode "rt"), turns its NUL bytes into spaces and cuts its comments; the first nextTag
    // starts at the text's start. From then until it is destroyed, every message logged carries the place
    // this parser is at (see tagPlace), after the places of the parsers made before it that are still alive.
    // NOTE: parsers alive at once are taken to nest: each was reached through the current tag of the one
    // made before it (an "include", an "element").
    explicit XMLparser(const std::string& filePath);
    virtual ~XMLparser();

    // Handles the current tag; the base parser does nothing and returns 1.
    virtual int processTag();

    // Turns the NUL bytes of the loaded text into spaces, so that the tags around them read as text.
    // 1 when there were some (logged once), else 0.
    int replaceNulBytes();
    // Cuts block, line and XML comments out of the loaded text, in that order. 1 if something was cut, else 0.
    // A block or XML comment that is never closed cuts the rest of the text, logged.
    int removeComments();
    // Moves to the next tag and fills currentTag, tagLength, tagName and closedTag. false when none is left.
    // A "<" that no ">" follows ends the tags; a tag whose quoted value is left open is still returned.
    // Both are logged.
    bool nextTag();

    // The line of the file as read (from 1) that the position of the text lies on; comments cut count
    // with their line ends. Counts on from the last position asked for when it lies further on.
    int lineOf(int textN);
    // "FILE:LINE" of the tag at tagStartN, or "FILE" with no tag at hand. FILE is the data path when the
    // file lies under appRootPath, else the full path.
    std::string tagPlace();

    // While set, every attribute name looked up in a tag (by findAttr, so by every reader) is appended here:
    // the model loader's check for attributes a tag's handler never reads. Null in the programs. The author's
    // tools that set it also get told, after a list of the wrong count of numbers, how many it takes.
    static std::vector<std::string>* pNamesLookedUp;
    // The names of the attributes the tag text holds, in order: its words after the tag's own name, outside
    // quoted values, up to "=" or a blank.
    static std::vector<std::string> attributeNamesOf(const std::string& tag);
    // The quoted values of the tag text, each as the positions of its opening quote and just past its closing
    // one (the tag's end for a quote left open): a quote opens a value after "=" and blanks.
    static std::vector<std::pair<size_t, size_t>> quotedValuesOf(const std::string& tag);
    // Returns the position just after the attribute's name in the tag text, -1 when it does not occur.
    static int findAttr(const std::string& name, const std::string& tag);
    // Returns true when the attribute occurs in the tag text.
    static bool varExists(const std::string& name, const std::string& tag);
    // Returns the attribute's value; "" when it is absent or written without "=".
    static std::string getStringValue(const std::string& name, const std::string& tag);
    // Copies the value, cut to targetSize - 1 characters and zero-terminated (a cut is logged). true if present.
    static bool setCharsValue(char* target, int targetSize, const std::string& name, const std::string& tag);
    // Reads the value as a decimal 32-bit integer into the target. true if present and read; false if absent
    // or not a number (logged; the target stays).
    static bool setIntValue(int* target, const std::string& name, const std::string& tag);
    // Reads the value as a decimal number into the target. true if present and read; false if absent
    // or not a number (logged; the target stays).
    static bool setFloatValue(float* target, const std::string& name, const std::string& tag);
    // Returns the value read as a decimal number; 0 when absent or not a number (logged).
    static float getFloatValue(const std::string& name, const std::string& tag);
    // Reads the attribute as n floats, or one float for all ("x" keeps an element).
    // 1 done, 0 absent, -1 wrong count or not a number (logged; no element changes).
    static int getFloatArray(float* target, int n, const std::string& name, const std::string& tag);
    // Reads a list attribute such as "pxyz" as getFloatArray does, then the attribute of each element on its
    // own ("px", "py", "pz"), which wins; an empty list name or null element names skip that part.
    // 1 when any was read, 0 when none is present, -1 when one was wrong (logged; it changes nothing).
    static int getFloatList(float* target, int n, const std::string& listName, const char* const* elementNames,
                            const std::string& tag);
    // Reads "#rrggbb[aa]" or "r,g,b[,a]" into one value, red in the lowest byte, alpha 255 by default.
    // 1 done, 0 absent, -1 unhandled format or not a number (logged; the target stays).
    static int setUintColorValue(unsigned int* target, const std::string& name, const std::string& tag);
    // Reads a colour written "#rrggbb" or "#rrggbbaa" (of an attribute or of a variant script) into one value,
    // red in the lowest byte, alpha 255 when absent. The pairs at places 1, 3, 5 and 7 are read, the last as
    // far as it holds hex digits: "#rrggbba" has the one-digit alpha "a", and digits past the eighth are not
    // read. 1 done, -1 (nothing logged, the target stays) for fewer than six hex digits or anything but a hex
    // digit after them.
    static int readHexColor(unsigned int* target, const std::string& text);
    // Looks the attribute's value up as a name in the map: target = the entry cut to an integer.
    // 1 done, 0 attribute absent, -1 name not in the map or its number no integer (logged; the target stays).
    static int setIntValueFromNameMap(int* pTarget, const std::map<std::string, float>* pNumbersMap,
                                      const std::string& name, const std::string& tag);
    // Reads 1/yes/true or no value as 1, 0/no/false as 0. 1 done, 0 absent, -1 other word (logged).
    static int setIntBoolValue(int* target, const std::string& name, const std::string& tag);
    // Reads GL_REPEAT, GL_CLAMP_TO_EDGE or GL_MIRRORED_REPEAT as its GL number; other values leave
    // the target. true if present.
    static bool setGLrepeatValue(int* target, const std::string& name, const std::string& tag);
    // Turns a path written in the parser's file into a full path: "/..." is a data path, anything else
    // is relative to the file's folder (leading "../" climb). "" for an empty path.
    static std::string resolvePath(XMLparser* pParser, const std::string& path);

    char* pCurPos;
    std::string currentTag;
    int tagLength;
    std::string tagName;
    bool closedTag;
    // The position in the text of the "<" of the tag that messages are about: the current tag's, -1 when
    // no tag is at hand (before the first, after the last).
    int tagStartN = -1;
    std::vector<LineEndsCut> lineEndsCut;  // in text order
    int linesCountedToN = 0;               // lineOf has counted the line ends of the text up to here:
    int lineEndsCountedN = 0;              // this many
};
