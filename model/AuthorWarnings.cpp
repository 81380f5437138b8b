// AuthorWarnings: the names a handler looked up are recorded by the parser while the tag runs
// (XMLparser::pNamesLookedUp); what the tag holds beyond them is what the author meant and the loader ignored.
#include "model/AuthorWarnings.h"

#include <algorithm>

#include "app/Diagnostics.h"
#include "builder/ModelBuilder.h"
#include "data/TextUtils.h"
#include "data/XMLparser.h"

// Turns what a model file holds but the loader passes over into logged warnings, with a hint where
// a name looks misspelt. The tag checks compare the tag's text with the names its handler looked
// up, so they need that list complete, after the handler has run. The block checks span a whole
// file: followBlocks keeps the caller's list of open blocks tag by tag, and warnOfBlocksLeftOpen
// reports what remains at the end. Hints come from nearestName, which ranks candidates by
// editDistance. No function below reads the two globals, so switching the warnings on or off is
// left to the callers.
bool authorWarningsOn = false;
std::map<std::string, std::set<std::string>>* pNamesReadByTag = nullptr;

// A tag is quoted in a warning up to this many bytes.
static const size_t maxQuotedBytes = 60;

// Edits that turn one text into the other: letters added, left out or changed (Levenshtein distance).
static size_t editDistance(const std::string& a, const std::string& b) {
    // One row stands for the whole distance table: after round aN, row[bN] is the distance between
    // the first aN letters of a and the first bN letters of b. It starts as the distances from an
    // empty text, which are bN additions.
    std::vector<size_t> row(b.size() + 1);
    for (size_t bN = 0; bN <= b.size(); bN++)
        row[bN] = bN;
    for (size_t aN = 1; aN <= a.size(); aN++) {
        // The value up and to the left is saved before row[0] is overwritten, as the first letter
        // pair still needs it.
        size_t diagonal = row[0];
        row[0] = aN;
        for (size_t bN = 1; bN <= b.size(); bN++) {
            size_t above = row[bN];
            // The cheapest of leaving out a letter of a, adding a letter of b, or pairing the two,
            // which is free when they are equal. "frnt" against "front" ends at 1, for the added
            // "o".
            row[bN] = std::min({row[bN] + 1, row[bN - 1] + 1, diagonal + (a[aN - 1] == b[bN - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string nearestName(const std::string& word, const std::vector<std::string>& names) {
    std::string nearest;
    // A candidate must come in strictly below this limit. "frnt" has limit 3 and accepts "front"
    // at distance 1; a two-letter word allows one edit, and a one-letter word matches only itself,
    // as otherwise any other letter would be suggested.
    size_t nearestDistance = std::min<size_t>(3, word.size());
    for (const std::string& name : names) {
        size_t distance = editDistance(word, name);
        // Being strictly less, the first of equally near names wins, so the order of the list
        // decides ties.
        if (!name.empty() && distance < nearestDistance) {
            nearest = name;
            nearestDistance = distance;
        }
    }
    return nearest;
}

int warnOfUnknownFaces(const VirtualShape& shape, const std::vector<std::string>& faceNames) {
    std::vector<std::string> known = shapeFaceNames(&shape);
    if (known.empty())
        return 0;  // a type that builds no faces is told by the "a" tag itself
    std::string type = fieldText(shape.type, sizeof(shape.type));
    // a cylinder, cap or cone builds a face it does not know as its back
    bool builtAsBack = std::find(known.begin(), known.end(), "wrap") != known.end();
    int warnedN = 0;
    for (const std::string& faceName : faceNames) {
        // A face name counts as known when it merely begins with a known name, so "front2" passes
        // where "front" is built.
        bool isKnown = std::any_of(known.begin(), known.end(),
                                   [&](const std::string& name) { return faceName.compare(0, name.size(), name) == 0; });
        if (isKnown)
            continue;
        // The kind leaves out the hint and the note on the back, so it depends only on the shape
        // type and the face name.
        std::string kind = "shape " + type + " has no face '" + faceName + "'";
        std::string nearest = nearestName(faceName, known);
        std::string text = kind + (builtAsBack ? ", built as its back" : "") +
                           (nearest.empty() ? "" : ", did you mean '" + nearest + "'?");
        logMessageOfKind(kind, "WARNING: " + text + "\n");
        warnedN++;
    }
    return warnedN;
}

int followBlocks(std::vector<OpenBlock>* pOpenBlocks, const std::string& tagName, bool closedTag, int tagStartN) {
    static const char* const blockNames[] = {"group", "element", "vs", "mt_adjust", "clone", "line"};
    bool closing = !tagName.empty() && tagName[0] == '/';
    std::string name = closing ? tagName.substr(1) : tagName;
    if (std::find(std::begin(blockNames), std::end(blockNames), name) == std::end(blockNames))
        return 0;
    if (!closing) {
        // A tag closed in itself has no content to wait for, so it is recognised but never listed.
        if (!closedTag)
            pOpenBlocks->push_back({name, tagStartN});
        return 1;
    }
    // The search runs from the innermost block outwards and removes just the one found. With
    // "group" then "line" open, "/group" removes the group and leaves the line to be reported. A
    // closing tag that matches nothing changes nothing.
    for (size_t blockN = pOpenBlocks->size(); blockN-- > 0;) {
        if ((*pOpenBlocks)[blockN].tagName == name) {
            pOpenBlocks->erase(pOpenBlocks->begin() + static_cast<long>(blockN));
            break;
        }
    }
    return 1;
}

int warnOfBlocksLeftOpen(XMLparser* pParser, const std::vector<OpenBlock>& openBlocks) {
    // The parser's own place is kept here and put back after the loop, which overwrites it for
    // each message.
    int tagStartN = pParser->tagStartN;
    for (const OpenBlock& block : openBlocks) {
        pParser->tagStartN = block.tagStartN;  // the location line names the tag that opened the block
        std::string kind = "<" + block.tagName + "> is not closed by the end of its file";
        logMessageOfKind(kind, "WARNING: " + kind + "\n");
    }
    pParser->tagStartN = tagStartN;
    return static_cast<int>(openBlocks.size());
}

// True when the position lies inside one of the spans.
static bool inside(size_t n, const std::vector<std::pair<size_t, size_t>>& spans) {
    return std::any_of(spans.begin(), spans.end(), [n](const auto& span) { return n > span.first && n < span.second; });
}

int warnOfTagWithoutEnd(const std::string& tag) {
    std::vector<std::pair<size_t, size_t>> quoted = XMLparser::quotedValuesOf(tag);
    // The search starts at 1 to step over the tag's own "<".
    for (size_t at = tag.find('<', 1); at != std::string::npos; at = tag.find('<', at + 1)) {
        if (inside(at, quoted))
            continue;
        std::string start = tag.substr(0, std::min<size_t>(at, maxQuotedBytes));
        // Trims the blanks and line ends before the next tag: "<v x=1", a line end and "<a" are
        // quoted as "<v x=1".
        start = start.substr(0, start.find_last_not_of(" \t\r\n") + 1);
        logMessageOfKind("tag without >", "WARNING: no > ends the tag " + start + ", it runs into the next tag\n");
        return 1;
    }
    return 0;
}

int warnOfWordsReadInQuotes(const std::string& tagName, const std::string& tag,
                            const std::vector<std::string>& namesLookedUp) {
    std::vector<std::pair<size_t, size_t>> quoted = XMLparser::quotedValuesOf(tag);
    if (quoted.empty())
        return 0;
    int warnedN = 0;
    std::vector<std::string> warned;
    for (const std::string& name : namesLookedUp) {
        int afterName = XMLparser::findAttr(name, tag);
        // The test for a missing name comes first, since a negative result would become a huge
        // number in the cast. Taking off the name's length gives where the word starts: "all"
        // ending before position 15 starts at 12, and that start must lie within a quoted value.
        if (afterName < 0 || !inside(static_cast<size_t>(afterName) - name.size(), quoted) ||
            std::find(warned.begin(), warned.end(), name) != warned.end())
            continue;
        // A handler may look up one name several times; the list keeps it to one warning.
        warned.push_back(name);
        std::string kind = "the word '" + name + "' in a quoted value of <" + tagName + "> is read as an attribute";
        logMessageOfKind(kind, "WARNING: " + kind + "\n");
        warnedN++;
    }
    return warnedN;
}

int warnOfUnreadAttributes(const std::string& tagName, const std::string& tag,
                           const std::vector<std::string>& namesLookedUp) {
    int warnedN = 0;
    std::vector<std::string> warned;
    for (const std::string& name : XMLparser::attributeNamesOf(tag)) {
        // The comparison is exact, so a name differing only in case counts as unread.
        bool read = std::find(namesLookedUp.begin(), namesLookedUp.end(), name) != namesLookedUp.end();
        if (read || std::find(warned.begin(), warned.end(), name) != warned.end())
            continue;
        warned.push_back(name);
        std::string kind = "unknown attribute '" + name + "' in <" + tagName + ">";
        // Only names this handler looked up are offered, so a hint never suggests an attribute
        // that belongs to another tag alone.
        std::string nearest = nearestName(name, namesLookedUp);
        std::string hint = nearest.empty() ? "" : ", did you mean '" + nearest + "'?";
        logMessageOfKind(kind, "WARNING: " + kind + hint + "\n");
        warnedN++;
    }
    return warnedN;
}
