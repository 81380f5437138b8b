// CommentRemoval: each kind of comment is cut in one linear pass, and each pass tells the pieces of its input
// it kept, so that the line ends all three took can be counted from the text as read at the end.
#include "data/CommentRemoval.h"

#include <algorithm>
#include <cstddef>

// A piece of a cut text that the text before the cut holds whole: length characters from inputN on.
// A cut text is told by its pieces in order, so that the line ends a cut took can be counted afterwards
// without following every character through the cuts.
struct KeptPiece {
    size_t inputN;
    size_t length;
};
typedef std::vector<KeptPiece> KeptPieces;

// Returns the positions of the opener in the text, each search resuming just after the previous find.
static std::vector<size_t> findOpeners(const std::string& text, const std::string& opener) {
    std::vector<size_t> positions;
    for (size_t found = text.find(opener); found != std::string::npos; found = text.find(opener, found + opener.size()))
        positions.push_back(found);
    return positions;
}

// Appends the characters from inputN on to the pieces, joined to the last piece when they follow it.
static void appendPiece(KeptPieces* pPieces, size_t inputN, size_t length) {
    if (length == 0)
        return;
    if (!pPieces->empty() && pPieces->back().inputN + pPieces->back().length == inputN)
        pPieces->back().length += length;
    else
        pPieces->push_back({inputN, length});
}

// Takes n characters off the front of a text whose pieces are stored last piece first.
static void dropFront(KeptPieces* pBackwardPieces, size_t n) {
    while (n > 0 && !pBackwardPieces->empty()) {
        KeptPiece& first = pBackwardPieces->back();
        if (first.length > n) {
            first.inputN += n;
            first.length -= n;
            return;
        }
        n -= first.length;
        pBackwardPieces->pop_back();
    }
}

// Shortens the reversed text from its end through the first closer that starts at least openerLength
// characters into the (unreversed) text; with no such closer the whole text goes. 1 cut through a
// closer, 0 cut to the end.
static int cutThroughCloser(std::string& reversedText, size_t openerLength, const std::string& reversedCloser) {
    size_t shortest = openerLength + reversedCloser.size();
    size_t closerAt = std::string::npos;
    if (reversedText.size() >= shortest)
        closerAt = reversedText.rfind(reversedCloser, reversedText.size() - shortest);
    if (closerAt == std::string::npos) {
        reversedText.clear();
        return 0;
    }
    reversedText.resize(closerAt);
    return 1;
}

// Returns the text with every opener..closer comment cut out, from the last opener to the first, exactly
// as if each were cut in place (so a nested comment goes whole, and a closer formed by an earlier cut
// counts); a missing closer cuts to the end, and *pCutToEnd is then set. *pKept gets the pieces of the
// text the result is made of. The text from the current opener on is kept reversed, so each cut only
// shortens that buffer and the pass stays linear.
static std::string cutEnclosedComments(const std::string& text, const std::string& opener, const std::string& closer,
                                       bool* pCutToEnd, KeptPieces* pKept) {
    pKept->clear();
    std::vector<size_t> openers = findOpeners(text, opener);
    if (openers.empty()) {
        appendPiece(pKept, 0, text.size());
        return text;
    }
    std::string reversedCloser(closer.rbegin(), closer.rend());
    std::string reversedTail;
    KeptPieces tailPieces;  // the pieces of the reversed tail unreversed, its first piece last
    size_t segmentEnd = text.size();
    for (size_t openerN = openers.size(); openerN-- > 0;) {
        size_t segmentStart = openers[openerN];
        reversedTail.append(text.rbegin() + (text.size() - segmentEnd), text.rbegin() + (text.size() - segmentStart));
        tailPieces.push_back({segmentStart, segmentEnd - segmentStart});
        size_t tailSize = reversedTail.size();
        if (cutThroughCloser(reversedTail, opener.size(), reversedCloser) == 0)
            *pCutToEnd = true;
        dropFront(&tailPieces, tailSize - reversedTail.size());
        segmentEnd = segmentStart;
    }
    std::string result = text.substr(0, openers.front());
    result.append(reversedTail.rbegin(), reversedTail.rend());
    appendPiece(pKept, 0, openers.front());
    for (auto piece = tailPieces.rbegin(); piece != tailPieces.rend(); ++piece)
        appendPiece(pKept, piece->inputN, piece->length);
    return result;
}

// Returns the text with each "//" cut out through its line end; the search goes on where the cut was.
// A "//" with no line end after it cuts to the end. *pKept gets the pieces of the text the result is made of.
static std::string cutLineComments(const std::string& text, KeptPieces* pKept) {
    pKept->clear();
    std::string result;
    size_t copyFrom = 0;
    for (size_t commentAt = text.find("//"); commentAt != std::string::npos; commentAt = text.find("//", copyFrom)) {
        result.append(text, copyFrom, commentAt - copyFrom);
        appendPiece(pKept, copyFrom, commentAt - copyFrom);
        size_t lineEnd = text.find('\n', commentAt + 2);
        if (lineEnd == std::string::npos)
            return result;
        copyFrom = lineEnd + 1;
    }
    result.append(text, copyFrom, std::string::npos);
    appendPiece(pKept, copyFrom, text.size() - copyFrom);
    return result;
}

// The pieces of a text cut twice, in the text before the first cut: the later cut's pieces (in the text
// between the cuts) each found in the earlier cut's pieces. Both go forwards, so one walk does it.
static KeptPieces throughEarlierCut(const KeptPieces& later, const KeptPieces& earlier) {
    KeptPieces pieces;
    size_t earlierN = 0;
    size_t earlierStart = 0;  // where the earlier piece at earlierN begins in the text between the cuts
    for (const KeptPiece& piece : later) {
        size_t at = piece.inputN;
        size_t left = piece.length;
        while (left > 0 && earlierN < earlier.size()) {
            if (at >= earlierStart + earlier[earlierN].length) {
                earlierStart += earlier[earlierN++].length;
                continue;
            }
            size_t offset = at - earlierStart;
            size_t n = std::min(left, earlier[earlierN].length - offset);
            appendPiece(&pieces, earlier[earlierN].inputN + offset, n);
            at += n;
            left -= n;
        }
    }
    return pieces;
}

// The places of the cut text after which line ends of the text as read are missing, each with the count
// missing before it in all.
static std::vector<LineEndsCut> findLineEndsCut(const KeptPieces& kept, const char* pRead) {
    std::vector<LineEndsCut> cuts;
    int lineEndsCutN = 0;
    size_t textN = 0;
    size_t readN = 0;
    for (const KeptPiece& piece : kept) {
        int gapN = (piece.inputN > readN) ? static_cast<int>(std::count(pRead + readN, pRead + piece.inputN, '\n')) : 0;
        if (gapN > 0) {
            lineEndsCutN += gapN;
            cuts.push_back({static_cast<int>(textN), lineEndsCutN});
        }
        textN += piece.length;
        readN = piece.inputN + piece.length;
    }
    return cuts;
}


int cutComments(const char* pText, size_t size, CommentsCut* pCut) {
    std::string text(pText, size);
    KeptPieces blockKept;
    KeptPieces lineKept;
    KeptPieces xmlKept;
    text = cutEnclosedComments(text, "/*", "*/", &pCut->blockLeftOpen, &blockKept);
    text = cutLineComments(text, &lineKept);
    text = cutEnclosedComments(text, "<!--", "-->", &pCut->xmlLeftOpen, &xmlKept);
    if (text.size() == size) {
        pCut->text = text;
        return 0;
    }
    pCut->lineEndsCut = findLineEndsCut(throughEarlierCut(throughEarlierCut(xmlKept, lineKept), blockKept), pText);
    pCut->text = std::move(text);
    return 1;
}
