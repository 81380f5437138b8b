// FixedRandom: makes the draws of the shared random source known in advance, for tests of what scripts and
// scene set-ups choose. The draw counter is set where no reseed from the clock happens, then the runtime
// generator is seeded, so no hook in the engine is needed.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// The n draws that follow from the seed, as getRandom makes them between reseeds.
std::vector<int> drawsOfSeed(unsigned int seed, size_t n);

// Makes the next getRandom draws give the picks: picks[k] = {index, choices} asks that draw k, modulo the
// number of choices, be the index. Searches a seed that does it; with no picks any seed does.
void fixPicks(const std::vector<std::pair<int, int>>& picks);
