// AuthorWarnings: what the model author's tools (the viewer, modelcheck) tell beyond the loader's messages:
// the attributes a tag holds that its handler never reads, with the nearest name that it does read, and the
// faces a shape does not have, the blocks a file leaves open, a tag without its ">" and words read out of a
// quoted value.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

class VirtualShape;
class XMLparser;

// A block a file opened ("<group>", "<line>" …) and has not closed yet: its tag's name and place in the text.
struct OpenBlock {
    std::string tagName;
    int tagStartN;
};

// On in the author's tools (unless --no-warnings), off in the programs, which log only the loader's messages.
extern bool authorWarningsOn;
// While set (and the warnings on), the names each tag's handler looked up are added under the tag's name:
// what the loader reads, for the test that the language's reference names all of it.
extern std::map<std::string, std::set<std::string>>* pNamesReadByTag;

// The name of the list nearest to the word, when it is near enough to be a slip of the keys (at most two
// letters added, left out or changed, fewer than the word has); "" when none is.
std::string nearestName(const std::string& word, const std::vector<std::string>& names);

// Logs a warning for each face name of an "a" tag that the shape builds by no name of its own ("frnt"), with
// the nearest name it does build. Returns how many.
int warnOfUnknownFaces(const VirtualShape& shape, const std::vector<std::string>& faceNames);

// Follows the blocks of one file through its tags: an open "group", "element", "vs", "mt_adjust", "clone" or
// "line" tag opens one, its closing tag closes the last of its name. Returns 1 when the tag was one of them.
int followBlocks(std::vector<OpenBlock>* pOpenBlocks, const std::string& tagName, bool closedTag, int tagStartN);

// Logs a warning for each block the file left open at its end, located at the line of the tag that opened it.
// Returns how many.
int warnOfBlocksLeftOpen(XMLparser* pParser, const std::vector<OpenBlock>& openBlocks);

// Logs a warning when the tag text runs into the next tag: a "<" outside its quoted values, as when the tag's
// own ">" is missing. 1 warned, 0 not.
int warnOfTagWithoutEnd(const std::string& tag);

// Logs a warning for each name the handler looked up that the parser found as a word inside a quoted value
// (name='a all b' reads the flag "all"). Returns how many.
int warnOfWordsReadInQuotes(const std::string& tagName, const std::string& tag,
                            const std::vector<std::string>& namesLookedUp);

// Logs a warning for each attribute of the tag that is not among the names its handler looked up, once a
// name. Returns how many it warned of.
int warnOfUnreadAttributes(const std::string& tagName, const std::string& tag,
                           const std::vector<std::string>& namesLookedUp);
