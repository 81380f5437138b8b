// MeshRecords: the pools the vertex and triangle records come from. A pool hands out records from blocks
// that it allocates as it needs them (each twice the last, up to a limit), and takes freed records back
// onto a list for the next records to reuse. A pool whose every record is freed at once (a finished load's
// builder) is emptied whole: its blocks are handed out again from the first, no record is read.
// NOTE: the pools keep their blocks for the rest of the run: the memory a load's records took serves the
// next load. They are not thread-safe: one thread does everything in the engine.
#include "builder/MeshRecords.h"

#if KESTROVA_RECORD_POOLS

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The records of one size.
class RecordPool {
public:
    // Records lie one after the other at their own size (a triangle's 172 bytes take 172, not 176); a freed
    // record holds the address of the next freed one, copied in and out as bytes since the record may not
    // lie on a pointer's alignment.
    explicit RecordPool(size_t recordSize) : recordSize(recordSize) {}

    void* take() {
        liveN++;
        if (pFreed != nullptr) {
            void* pRecord = pFreed;
            std::memcpy(&pFreed, pRecord, sizeof(void*));
            return pRecord;
        }
        if (blockLeftN == 0)
            startBlock();
        void* pRecord = pNext;
        pNext += recordSize;
        blockLeftN--;
        return pRecord;
    }

    void giveBack(void* pRecord) {
        liveN--;
        std::memcpy(pRecord, &pFreed, sizeof(void*));
        pFreed = pRecord;
    }

    // Takes every record back at once, when n is the number handed out and not given back. 1 done, 0 not
    // every record (nothing done).
    int giveBackAll(size_t n) {
        if (n != liveN)
            return 0;
        liveN = 0;
        pFreed = nullptr;
        nextBlockN = 0;
        blockLeftN = 0;
        return 1;
    }

private:
    static constexpr size_t firstBlockN = 256;
    static constexpr size_t largestBlockN = 65536;

    struct Block {
        char* pFirst;
        size_t recordsN;
    };

    // Moves on to the next block kept from before, or allocates one past the last.
    void startBlock() {
        if (nextBlockN == blocks.size()) {
            size_t recordsN = blocks.empty() ? firstBlockN : std::min(2 * blocks.back().recordsN, largestBlockN);
            blocks.push_back(Block{static_cast<char*>(::operator new(recordsN * recordSize)), recordsN});
        }
        pNext = blocks[nextBlockN].pFirst;
        blockLeftN = blocks[nextBlockN].recordsN;
        nextBlockN++;
    }

    size_t recordSize;
    std::vector<Block> blocks;  // in the order their records are handed out
    size_t nextBlockN = 0;      // the block after the current one
    void* pFreed = nullptr;     // the freed records, each holding the next one's address
    char* pNext = nullptr;      // the current block's first record not handed out yet
    size_t blockLeftN = 0;      // records of the current block not handed out yet
    size_t liveN = 0;           // records handed out and not given back
};

// Each pool is made on first use, so that records made while static objects are constructed find it.
RecordPool& vertexPool() {
    static RecordPool pool(sizeof(Vertex));
    return pool;
}

RecordPool& trianglePool() {
    static RecordPool pool(sizeof(Triangle));
    return pool;
}

}  // namespace

void* Vertex::operator new(size_t size) {
    return size == sizeof(Vertex) ? vertexPool().take() : ::operator new(size);
}

void Vertex::operator delete(void* pRecord, size_t size) {
    if (pRecord == nullptr)
        return;
    if (size == sizeof(Vertex))
        vertexPool().giveBack(pRecord);
    else
        ::operator delete(pRecord);
}

void* Triangle::operator new(size_t size) {
    return size == sizeof(Triangle) ? trianglePool().take() : ::operator new(size);
}

void Triangle::operator delete(void* pRecord, size_t size) {
    if (pRecord == nullptr)
        return;
    if (size == sizeof(Triangle))
        trianglePool().giveBack(pRecord);
    else
        ::operator delete(pRecord);
}

// Deletes the list's records, taking the whole pool back at once when they are all its records.
template <typename Record>
static void deleteListed(std::vector<Record*>* pList, RecordPool& pool) {
    if (pool.giveBackAll(pList->size()) > 0)
        pList->clear();
    else
        deleteRecords(pList);
}

void deleteMeshRecords(std::vector<Vertex*>* pVertices, std::vector<Triangle*>* pTriangles) {
    deleteListed(pVertices, vertexPool());
    deleteListed(pTriangles, trianglePool());
}

#else

void deleteMeshRecords(std::vector<Vertex*>* pVertices, std::vector<Triangle*>* pTriangles) {
    deleteRecords(pVertices);
    deleteRecords(pTriangles);
}

#endif
