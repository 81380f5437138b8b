// RandomTest: the shared random source reseeds from the clock at its first draw and every thousandth after,
// and between reseeds gives the runtime generator's own sequence.
#include "app/Random.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

}  // namespace
