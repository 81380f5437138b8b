// RandomTest: the shared random source reseeds from the clock at its first draw and every thousandth after,
// and between reseeds gives the runtime generator's own sequence; a seed set keeps the clock out.
#include "app/Random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "tests/support/FixedRandom.h"

namespace {

TEST(Random, drawsReseedFromTheClockAtTheFirstAndEveryThousandthDraw) {
    struct Case {
        int counter;
        bool reseeds;
    };
    const Case cases[] = {{0, true}, {1, false}, {999, false}, {1000, true}, {1001, false}, {2000, true}};
    FixedRandom counterGivenBack;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counter);
        randomCounter = c.counter;
        std::srand(1);
        int draw = getRandom();
        EXPECT_EQ(randomCounter, c.counter + 1);
        // a clock seed gives another first draw than the seed 1 (but for one chance in two billion)
        EXPECT_EQ(draw != FixedRandom::drawsOfSeed(1, 1)[0], c.reseeds);
    }
}

TEST(Random, aSeedGivesTheSameDrawsEveryTimePastTheReseedsUntilForgotten) {
    FixedRandom counterGivenBack;
    std::vector<int> first;
    std::vector<int> second;
    setRandomSeed(42);
    for (int drawN = 0; drawN < 2100; drawN++)
        first.push_back(getRandom());
    setRandomSeed(42);
    for (int drawN = 0; drawN < 2100; drawN++)
        second.push_back(getRandom());
    EXPECT_EQ(first, second);
    EXPECT_EQ(std::vector<int>(first.begin(), first.begin() + 3), FixedRandom::drawsOfSeed(42, 3));
    forgetRandomSeed();
    randomCounter = 0;
    std::srand(42);
    EXPECT_NE(getRandom(), first[0]) << "the clock reseeds again (but for one chance in two billion)";
}

TEST(Random, seedsAreReadAsDecimalNumbersThatFitIn32Bits) {
    const std::pair<const char*, int> cases[] = {{"0", 1},   {"4294967295", 1}, {"4294967296", -1}, {"-1", -1},
                                                 {"", -1},   {" 7", -1},        {"7 ", -1},         {"0x10", -1},
                                                 {"12", 1},  {"99999999999999999999999", -1}};
    for (const auto& [text, result] : cases) {
        unsigned int seed = 99;
        EXPECT_EQ(readRandomSeed(text, &seed), result) << text;
        if (result < 0)
            EXPECT_EQ(seed, 99u) << text;
    }
    unsigned int seed = 0;
    readRandomSeed("4294967295", &seed);
    EXPECT_EQ(seed, 4294967295u);
    EXPECT_EQ(readRandomSeed(nullptr, &seed), -1);
}

}  // namespace

// The pages draw with a generator of their own: from every seed, its draws must be the desktop's.
TEST(Random, theAdditiveDrawsAreTheCRuntimesForEverySeed) {
    for (unsigned int seed : {0u, 1u, 7u, 42u, 2147483647u, 2147483648u, 4294967295u}) {
        std::srand(seed);
        seedAdditiveDraws(seed);
        for (int drawN = 0; drawN < 2000; drawN++)
            ASSERT_EQ(nextAdditiveDraw(), std::rand()) << "seed " << seed << ", draw " << drawN;
    }
}
