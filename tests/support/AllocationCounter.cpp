// AllocationCounter: the replaced operator new counts every allocation of the program; a counter reads
// the difference. One thread only, as everything the engine does.
#include "tests/support/AllocationCounter.h"

#include <cstdlib>
#include <new>

static long long allocationsN = 0;

void* operator new(std::size_t size) {
    allocationsN++;
    void* pMemory = std::malloc(size != 0 ? size : 1);
    if (pMemory == nullptr)
        throw std::bad_alloc();
    return pMemory;
}

void* operator new[](std::size_t size) {
    return operator new(size);
}

void operator delete(void* pMemory) noexcept {
    std::free(pMemory);
}

void operator delete[](void* pMemory) noexcept {
    std::free(pMemory);
}

void operator delete(void* pMemory, std::size_t) noexcept {
    std::free(pMemory);
}

void operator delete[](void* pMemory, std::size_t) noexcept {
    std::free(pMemory);
}

AllocationCounter::AllocationCounter() : startN(allocationsN) {}

AllocationCounter::~AllocationCounter() = default;

long long AllocationCounter::count() const {
    return allocationsN - startN;
}
