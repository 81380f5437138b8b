// MarkRun: applying a run of "mark" tags in one walk. What the run does to a vertex follows from its marks
// text, which tags its index reaches and which box and distance tests its position passes; neighbouring
// vertices mostly agree in all three, so the outcome of the vertex before is reused while they do.
#include "model/MarkRun.h"

#include <algorithm>
#include <cstring>
#include <functional>

static const size_t marksSize = 128;

// What the run did to the vertex worked out last, and how many vertices since have started alike.
class RunOutcome {
public:
    char marksBefore[marksSize] = "";
    int lengthBefore = -1;              // -1: nothing worked out yet
    int unreachedN = 0;                 // the tags whose group begins after the vertex
    std::vector<char> placeResults;     // for each tag with a box or distance test: passed
    bool marked = false;                // some tag selected the vertex
    char marksAfter[marksSize] = "";    // the whole field after the run, when marked
    std::vector<int> leftOutTagNs;      // the tags that found no room for some of theirs
    int repeatsN = 0;                   // vertices with this outcome whose counts are not added yet
};

// The number of tags whose group begins after the vertex, from the run's first indices in falling order:
// two vertices with the same number are reached by the same tags.
static int unreachedTagsN(const std::vector<int>& firstNsFalling, int vN) {
    return static_cast<int>(std::lower_bound(firstNsFalling.begin(), firstNsFalling.end(), vN,
                                             std::greater<int>()) - firstNsFalling.begin());
}

// True when the vertex starts as the one the outcome was worked out for: the same text (the byte after
// it too, for a text of 127 characters), the same tags reaching it and the same box and distance results.
static bool startsAlike(const RunOutcome& outcome, const Vertex* pVertex, int length, int unreachedN,
                        const std::vector<char>& placeResults) {
    size_t comparedN = std::min(static_cast<size_t>(length) + 1, marksSize);
    return outcome.lengthBefore == length && outcome.unreachedN == unreachedN && outcome.placeResults == placeResults &&
           std::memcmp(outcome.marksBefore, pVertex->marks, comparedN) == 0;
}

// Adds the vertices that shared the outcome to the counts of the tags that found no room on them.
static void settleCounts(RunOutcome* pOutcome, std::vector<PendingMark>* pRun) {
    for (int tagN : pOutcome->leftOutTagNs)
        (*pRun)[tagN].leftOutN += pOutcome->repeatsN;
    pOutcome->repeatsN = 0;
}

// Applies every tag of the run to the vertex, one after the other, and keeps what it did in the outcome.
static void markVertex(std::vector<PendingMark>* pRun, Vertex* pVertex, int vN, const std::vector<int>& placeTagNs,
                       const std::vector<char>& placeResults, RunOutcome* pOutcome) {
    size_t length = strnlen(pVertex->marks, marksSize - 1);
    pOutcome->lengthBefore = static_cast<int>(length);
    std::memcpy(pOutcome->marksBefore, pVertex->marks, marksSize);
    pOutcome->placeResults = placeResults;
    pOutcome->marked = false;
    pOutcome->leftOutTagNs.clear();
    size_t placeN = 0;
    for (size_t tagN = 0; tagN < pRun->size(); tagN++) {
        PendingMark& pending = (*pRun)[tagN];
        bool placeTested = placeN < placeTagNs.size() && placeTagNs[placeN] == static_cast<int>(tagN);
        bool placePassed = !placeTested || placeResults[placeN];
        placeN += placeTested ? 1 : 0;
        if (vN < pending.selection.firstN || !placePassed ||
            (pending.selection.byMark && !pending.selection.carriesMark(pVertex->marks)))
            continue;
        pOutcome->marked = true;
        // Once a text is full, every further tag only counts it: the common case of a long run.
        if (length + pending.shortestN > marksSize - 1 || appendMarkTags(pVertex->marks, &length, pending.markTags) > 0)
            pOutcome->leftOutTagNs.push_back(static_cast<int>(tagN));
    }
    if (pOutcome->marked)
        std::memset(pVertex->marks + length, 0, marksSize - length);
    std::memcpy(pOutcome->marksAfter, pVertex->marks, marksSize);
    pOutcome->repeatsN = 1;
}

int PendingMark::prepare(const GroupTransform& gt, const std::string& marks, const std::string& tagText,
                         int verticesN) {
    markTags = markTagsOf(marks);
    if (markTags.empty())
        return 0;
    shortestN = markTags[0].size();
    for (const std::string& markTag : markTags)
        shortestN = std::min(shortestN, markTag.size());
    selection.prepare(gt, verticesN);
    tag = tagText;
    return 1;
}

int applyMarkRun(std::vector<PendingMark>* pRun, std::vector<Vertex*>* pVertices) {
    std::vector<int> firstNsFalling;
    std::vector<int> placeTagNs;  // the tags with a box or distance test, in run order
    for (size_t tagN = 0; tagN < pRun->size(); tagN++) {
        const VertexSelection& selection = (*pRun)[tagN].selection;
        firstNsFalling.push_back(selection.firstN);
        if (selection.byBox || selection.byDistance)
            placeTagNs.push_back(static_cast<int>(tagN));
    }
    std::sort(firstNsFalling.begin(), firstNsFalling.end(), std::greater<int>());
    RunOutcome outcome;
    std::vector<char> placeResults(placeTagNs.size());
    int fromN = firstNsFalling.empty() ? 0 : firstNsFalling.back();
    for (int vN = static_cast<int>(pVertices->size()) - 1; vN >= fromN; vN--) {
        Vertex* pVertex = (*pVertices)[vN];
        for (size_t placeN = 0; placeN < placeTagNs.size(); placeN++)
            placeResults[placeN] = (*pRun)[placeTagNs[placeN]].selection.passesPlaceTests(pVertex);
        int length = static_cast<int>(strnlen(pVertex->marks, marksSize - 1));
        int unreachedN = unreachedTagsN(firstNsFalling, vN);
        if (startsAlike(outcome, pVertex, length, unreachedN, placeResults)) {
            if (outcome.marked)
                std::memcpy(pVertex->marks, outcome.marksAfter, marksSize);
            outcome.repeatsN++;
            continue;
        }
        settleCounts(&outcome, pRun);
        outcome.unreachedN = unreachedN;
        markVertex(pRun, pVertex, vN, placeTagNs, placeResults, &outcome);
    }
    settleCounts(&outcome, pRun);
    return 1;
}
