// MarkIndex: where the records of a builder's lists lie by their marks text, so that a selection by mark
// visits the records whose text carries the mark, not every record of the model. Records mostly share a few
// texts (a group stamps its own on all it makes), so the index keeps, for each distinct text, the runs of
// vertices and triangles that hold it, and a mark is looked for once in each text.
// NOTE: the index follows the lists lazily: records appended are read at the next query, but whoever
// changes the marks of records already in the lists, or moves, inserts or removes records, must call
// forgetVertexMarksFrom / forgetTriangleMarksFrom with the first index touched.
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "builder/MeshRecords.h"

// The texts found to carry one mark tag, and how many of the index's texts were looked at for it.
class MarkMatches {
public:
    size_t testedTextsN = 0;
    std::vector<int> textNs;
};

// Records from firstN up to endN (not included), all of one marks text.
class RecordRun {
public:
    int firstN = 0;
    int endN = 0;
    int textN = 0;
};

// The records of one kind (vertices or triangles) by marks text, as runs: a group stamps its text on all it
// makes, so a run holds many records, and the index takes next to no memory beside them.
class MarkedRecords {
public:
    std::vector<RecordRun> runs;                   // the records read, run after run from the list's first
    std::vector<std::vector<RecordRun>> runsOfText;  // for each text, its runs in list order
};

class MarkIndex {
public:
    std::vector<std::string> texts;                // the distinct marks texts, in the order first read
    std::unordered_map<std::string, int> textNs;   // the number of each text in texts
    MarkedRecords vertices;
    MarkedRecords triangles;
    std::map<std::string, MarkMatches> matchesOfTag;  // the mark tags asked for so far
};

// Drops from the index the vertices from fromN on: they are read again at the next query. Returns 1.
int forgetVertexMarksFrom(MarkIndex* pIndex, int fromN);
// The same for triangles. Returns 1.
int forgetTriangleMarksFrom(MarkIndex* pIndex, int fromN);
// Writes into pNs the ascending indices, from fromN on, of the vertices whose marks text carries the mark
// tag ("<name>", found anywhere in the text, as a selection by mark finds it), reading first the records
// appended since the last query. Returns the number written.
int vertexNsCarrying(MarkIndex* pIndex, const std::vector<Vertex*>& vertices, const char* markTag, int fromN,
                     std::vector<int>* pNs);
// The same for triangles.
int triangleNsCarrying(MarkIndex* pIndex, const std::vector<Triangle*>& triangles, const char* markTag, int fromN,
                       std::vector<int>* pNs);
