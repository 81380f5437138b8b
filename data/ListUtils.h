// ListUtils: the two things done with the engine's lists of owned records everywhere: freeing them, and
// falling back to a program-wide list when a caller gives none.
#pragma once

#include <vector>

// Deletes every record of a list the caller owns (a work list, a batch, a polygon's corners) and empties it.
template <typename Record>
void deleteRecords(std::vector<Record*>* pList) {
    for (Record* pRecord : *pList)
        delete pRecord;
    pList->clear();
}

// The list given, or the program-wide one when the caller gives none (null).
template <typename List>
List* orProgramWide(List* pList, List* pProgramWide) {
    return pList != nullptr ? pList : pProgramWide;
}
