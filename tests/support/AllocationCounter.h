// AllocationCounter: counts the calls of the global operator new (and of delete) while a counter is alive,
// for tests that check that an operation's allocations do not grow with the records it walks, or that it
// frees what it allocated.
// NOTE: linking this file replaces the global operator new and delete of the whole test program.
#pragma once

class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    // The allocations made since this counter was made.
    long long count() const;
    // The allocations made since this counter was made less the blocks freed since then: 0 after an
    // operation that freed all it allocated (and nothing from before).
    long long liveCount() const;

private:
    long long startN = 0;
    long long startFreedN = 0;
};
