// MarkIndex: reading the records appended since the last query into the index, forgetting the records past
// an index, and gathering the records whose text carries a mark. Vertices and triangles are read alike.
#include "builder/MarkIndex.h"

#include <algorithm>
#include <cstring>
#include <string_view>

static const size_t marksSize = 128;

// The marks text of a record: up to its terminator, or the whole field.
template <typename Record>
static std::string_view marksText(const Record* pRecord) {
    return std::string_view(pRecord->marks, strnlen(pRecord->marks, marksSize));
}

// The number of the text in the index, entered when new.
static int textNumber(MarkIndex* pIndex, std::string_view text) {
    auto found = pIndex->textNs.find(std::string(text));
    if (found != pIndex->textNs.end())
        return found->second;
    int textN = static_cast<int>(pIndex->texts.size());
    pIndex->texts.emplace_back(text);
    pIndex->textNs.emplace(pIndex->texts.back(), textN);
    pIndex->vertices.runsOfText.emplace_back();
    pIndex->triangles.runsOfText.emplace_back();
    return textN;
}

// Drops the records from fromN on: the runs past it go, the one it falls in ends there. Each run is the last of
// its text's runs once those after it are gone.
static void forgetFrom(MarkedRecords* pRecords, int fromN) {
    int firstN = std::max(fromN, 0);
    while (!pRecords->runs.empty() && pRecords->runs.back().endN > firstN) {
        RecordRun& run = pRecords->runs.back();
        std::vector<RecordRun>& textRuns = pRecords->runsOfText[run.textN];
        if (run.firstN < firstN) {
            run.endN = firstN;
            textRuns.back().endN = firstN;
            break;
        }
        textRuns.pop_back();
        pRecords->runs.pop_back();
    }
}

// The records read: those before this index, where the last run ends.
static int readEndN(const MarkedRecords& records) {
    return records.runs.empty() ? 0 : records.runs.back().endN;
}

// Adds the record after the last one read: to the last run when it holds the same text, else as a run of its
// own.
static void addRecord(MarkedRecords* pRecords, int recordN, int textN) {
    if (!pRecords->runs.empty() && pRecords->runs.back().textN == textN) {
        pRecords->runs.back().endN++;
        pRecords->runsOfText[textN].back().endN++;
        return;
    }
    RecordRun run{recordN, recordN + 1, textN};
    pRecords->runs.push_back(run);
    pRecords->runsOfText[textN].push_back(run);
}

// Reads the records the index has not read. A list grown shorter than what was read (records taken out and
// none put back yet) is forgotten past its end. Neighbouring records mostly hold the same text: it is
// compared with the last one before it is looked up.
template <typename Record>
static void readNewRecords(MarkIndex* pIndex, MarkedRecords* pRecords, const std::vector<Record*>& list) {
    forgetFrom(pRecords, static_cast<int>(list.size()));
    int lastTextN = pRecords->runs.empty() ? -1 : pRecords->runs.back().textN;
    for (int recordN = readEndN(*pRecords); recordN < static_cast<int>(list.size()); recordN++) {
        std::string_view text = marksText(list[recordN]);
        if (lastTextN < 0 || pIndex->texts[lastTextN] != text)
            lastTextN = textNumber(pIndex, text);
        addRecord(pRecords, recordN, lastTextN);
    }
}

// The texts that carry the mark tag, looking only at the texts entered since the tag was last asked for.
static const std::vector<int>& textsCarrying(MarkIndex* pIndex, const char* markTag) {
    MarkMatches& matches = pIndex->matchesOfTag[markTag];
    for (; matches.testedTextsN < pIndex->texts.size(); matches.testedTextsN++)
        if (pIndex->texts[matches.testedTextsN].find(markTag) != std::string::npos)
            matches.textNs.push_back(static_cast<int>(matches.testedTextsN));
    return matches.textNs;
}

// Gathers the records of the texts that carry the mark tag, from fromN on, in ascending order.
template <typename Record>
static int recordNsCarrying(MarkIndex* pIndex, MarkedRecords* pRecords, const std::vector<Record*>& list,
                            const char* markTag, int fromN, std::vector<int>* pNs) {
    readNewRecords(pIndex, pRecords, list);
    pNs->clear();
    int textsGivingN = 0;
    for (int textN : textsCarrying(pIndex, markTag)) {
        const std::vector<RecordRun>& runs = pRecords->runsOfText[textN];
        auto from = std::upper_bound(runs.begin(), runs.end(), fromN,
                                     [](int n, const RecordRun& run) { return n < run.endN; });
        if (from == runs.end())
            continue;
        for (auto run = from; run != runs.end(); ++run)
            for (int recordN = std::max(run->firstN, fromN); recordN < run->endN; recordN++)
                pNs->push_back(recordN);
        textsGivingN++;
    }
    // each text's records are in order; those of several texts interleave
    if (textsGivingN > 1)
        std::sort(pNs->begin(), pNs->end());
    return static_cast<int>(pNs->size());
}

int forgetVertexMarksFrom(MarkIndex* pIndex, int fromN) {
    forgetFrom(&pIndex->vertices, fromN);
    return 1;
}

int forgetTriangleMarksFrom(MarkIndex* pIndex, int fromN) {
    forgetFrom(&pIndex->triangles, fromN);
    return 1;
}

int vertexNsCarrying(MarkIndex* pIndex, const std::vector<Vertex*>& vertices, const char* markTag, int fromN,
                     std::vector<int>* pNs) {
    return recordNsCarrying(pIndex, &pIndex->vertices, vertices, markTag, fromN, pNs);
}

int triangleNsCarrying(MarkIndex* pIndex, const std::vector<Triangle*>& triangles, const char* markTag, int fromN,
                       std::vector<int>* pNs) {
    return recordNsCarrying(pIndex, &pIndex->triangles, triangles, markTag, fromN, pNs);
}
