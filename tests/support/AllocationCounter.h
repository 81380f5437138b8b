// AllocationCounter: counts the calls of the global operator new while a counter is alive, for tests that
// check that an operation's allocations do not grow with the records it walks.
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

private:
    long long startN = 0;
};
