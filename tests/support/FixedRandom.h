// FixedRandom: makes the draws of the shared random source known in advance, for tests of what scripts and
// scene set-ups choose. The draw counter is set where no reseed from the clock happens, then the runtime
// generator is seeded, so no hook in the engine is needed. The counter is given back on destruction.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

class FixedRandom {
public:
    // Notes the draw counter.
    FixedRandom();
    // Gives the counter back and forgets any seed set, so that draws after the test reseed from the clock as
    // they would have.
    ~FixedRandom();
    FixedRandom(const FixedRandom&) = delete;
    FixedRandom& operator=(const FixedRandom&) = delete;

    // Makes the next getRandom draws give the picks: picks[k] = {index, choices} asks that draw k, modulo
    // the number of choices, be the index. Searches a seed that does it; with no picks any seed does.
    void fixPicks(const std::vector<std::pair<int, int>>& picks);
    // The n draws that follow from the seed, as getRandom makes them between reseeds.
    static std::vector<int> drawsOfSeed(unsigned int seed, size_t n);

private:
    int savedCounter;
};
