// MarkRun: a run of "mark" tags applied in one walk over the vertices. A model may put hundreds of marks
// on a million vertices: a walk per tag would read every vertex's marks once per tag. Leans on the
// selections and the mark tags of GroupTransform.
#pragma once

#include <string>
#include <vector>

#include "model/GroupTransform.h"

// One "mark" tag read and waiting for the rest of its run.
class PendingMark {
public:
    VertexSelection selection;
    std::vector<std::string> markTags;  // the tags to append, each "<name>"
    size_t shortestN = 0;  // characters of the shortest tag: a text longer than 127 - shortestN takes none
    std::string tag;       // the tag's text, for its message
    int tagStartN = -1;    // where the tag starts in its file's text, for the place of its message
    int leftOutN = 0;      // vertices selected that had no room for some of the tags, counted by applyMarkRun

    // Takes the tag's selection and its mark tags for a vertex list of that size. 1 done, 0 when the tags
    // are empty (the tag marks nothing).
    int prepare(const GroupTransform& gt, const std::string& marks, const std::string& tagText, int verticesN);
};

// Applies the run's tags in the order they came, each to the vertices it selects (going by the marks the
// tags before it gave), as tag-by-tag marking would, and counts leftOutN of each. Vertices are walked
// from the last to the first; a marked field ends zeroed after its text. Returns 1.
int applyMarkRun(std::vector<PendingMark>* pRun, std::vector<Vertex*>* pVertices);
