// MeshRecords: the pools the vertex and triangle records come from. A pool hands out records from blocks
// that it allocates as it needs them (each twice the last, up to a limit), and takes freed records back
// onto a list for the next records to reuse.
// NOTE: the pools keep their blocks for the rest of the run: the memory a load's records took serves the
// next load. They are not thread-safe: one thread does everything in the engine.
#include "builder/MeshRecords.h"

#if KESTROVA_RECORD_POOLS

#include <algorithm>
#include <new>

namespace {

// The records of one size.
class RecordPool {
public:
    // Each record's place is rounded up to hold, once freed, the address of the next freed one.
    explicit RecordPool(size_t recordSize)
        : recordSize((recordSize + alignof(void*) - 1) / alignof(void*) * alignof(void*)) {}

    void* take() {
        if (pFreed != nullptr) {
            void* pRecord = pFreed;
            pFreed = *static_cast<void**>(pRecord);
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
        *static_cast<void**>(pRecord) = pFreed;
        pFreed = pRecord;
    }

private:
    static constexpr size_t firstBlockN = 256;
    static constexpr size_t largestBlockN = 65536;

    void startBlock() {
        blockN = blockN == 0 ? firstBlockN : std::min(2 * blockN, largestBlockN);
        pNext = static_cast<char*>(::operator new(blockN * recordSize));
        blockLeftN = blockN;
    }

    size_t recordSize;
    void* pFreed = nullptr;   // the freed records, each holding the next one's address
    char* pNext = nullptr;    // the current block's first record not handed out yet
    size_t blockLeftN = 0;    // records of the current block not handed out yet
    size_t blockN = 0;        // records in the current block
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

#endif
