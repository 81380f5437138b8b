// FixedRandom: the seed search replays the runtime generator, as getRandom draws from it.
#include "tests/support/FixedRandom.h"

#include <cstdlib>

#include "app/Random.h"

FixedRandom::FixedRandom() : savedCounter(randomCounter) {}

FixedRandom::~FixedRandom() {
    randomCounter = savedCounter;
    forgetRandomSeed();
}

std::vector<int> FixedRandom::drawsOfSeed(unsigned int seed, size_t n) {
    std::srand(seed);
    std::vector<int> draws;
    for (size_t drawN = 0; drawN < n; drawN++)
        draws.push_back(std::rand());
    return draws;
}

void FixedRandom::fixPicks(const std::vector<std::pair<int, int>>& picks) {
    for (unsigned int seed = 1;; seed++) {
        std::vector<int> draws = drawsOfSeed(seed, picks.size());
        bool fits = true;
        for (size_t k = 0; k < picks.size() && fits; k++)
            fits = draws[k] % picks[k].second == picks[k].first;
        if (fits) {
            randomCounter = 1;  // past the reseed of the first draw, far from the next
            std::srand(seed);
            return;
        }
    }
}
