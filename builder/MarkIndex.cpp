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
    pIndex->vertices.recordNsOfText.emplace_back();
    pIndex->triangles.recordNsOfText.emplace_back();
    return textN;
}

// Drops the records from fromN on: each is the last of its text's list once those after it are gone.
static void forgetFrom(MarkedRecords* pRecords, int fromN) {
    int firstN = std::max(fromN, 0);
    for (int recordN = static_cast<int>(pRecords->textNOfRecord.size()) - 1; recordN >= firstN; recordN--)
        pRecords->recordNsOfText[pRecords->textNOfRecord[recordN]].pop_back();
    if (static_cast<size_t>(firstN) < pRecords->textNOfRecord.size())
        pRecords->textNOfRecord.resize(firstN);
}

// Reads the records the index has not read. A list grown shorter than what was read (records taken out and
// none put back yet) is forgotten past its end. Neighbouring records mostly hold the same text: it is
// compared with the last one before it is looked up.
template <typename Record>
static void readNewRecords(MarkIndex* pIndex, MarkedRecords* pRecords, const std::vector<Record*>& list) {
    forgetFrom(pRecords, static_cast<int>(list.size()));
    int lastTextN = -1;
    for (size_t recordN = pRecords->textNOfRecord.size(); recordN < list.size(); recordN++) {
        std::string_view text = marksText(list[recordN]);
        if (lastTextN < 0 || pIndex->texts[lastTextN] != text)
            lastTextN = textNumber(pIndex, text);
        pRecords->recordNsOfText[lastTextN].push_back(static_cast<int>(recordN));
        pRecords->textNOfRecord.push_back(lastTextN);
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
        const std::vector<int>& recordNs = pRecords->recordNsOfText[textN];
        auto from = std::lower_bound(recordNs.begin(), recordNs.end(), fromN);
        if (from == recordNs.end())
            continue;
        pNs->insert(pNs->end(), from, recordNs.end());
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
