// AllocationCounter: the replaced operator new counts every allocation of the program, and delete every
// block it frees; a counter reads the differences. One thread only, as everything the engine does.
#include "tests/support/AllocationCounter.h"

#include <cstdlib>
#include <new>

static long long allocationsN = 0;
static long long freedN = 0;  // blocks given back; deleting null frees nothing

// Every form of delete ends here.
static void freeCounted(void* pMemory) {
    if (pMemory != nullptr)
        freedN++;
    std::free(pMemory);
}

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

// The forms that return null instead of throwing (the library's temporary buffers use them) must come
// from the same malloc as the rest, or a checker sees their delete free what another allocator made.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    allocationsN++;
    return std::malloc(size != 0 ? size : 1);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}

void operator delete(void* pMemory, const std::nothrow_t&) noexcept {
    freeCounted(pMemory);
}

void operator delete[](void* pMemory, const std::nothrow_t&) noexcept {
    freeCounted(pMemory);
}

void operator delete(void* pMemory) noexcept {
    freeCounted(pMemory);
}

void operator delete[](void* pMemory) noexcept {
    freeCounted(pMemory);
}

void operator delete(void* pMemory, std::size_t) noexcept {
    freeCounted(pMemory);
}

void operator delete[](void* pMemory, std::size_t) noexcept {
    freeCounted(pMemory);
}

AllocationCounter::AllocationCounter() : startN(allocationsN), startFreedN(freedN) {}

AllocationCounter::~AllocationCounter() = default;

long long AllocationCounter::count() const {
    return allocationsN - startN;
}

long long AllocationCounter::liveCount() const {
    return (allocationsN - startN) - (freedN - startFreedN);
}
