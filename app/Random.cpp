// Random: the C runtime's generator (in a page, the desktop's, made here), reseeded from the 100-nanosecond
// tick clock unless a seed is set.
#include "app/Random.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "app/Clock.h"

int randomCounter = 0;
static bool seedSet = false;

// The GNU C library's rand: 31 words, each draw the sum of the words 31 and 3 draws back, the words first
// filled from the seed by a multiplicative generator and 310 draws thrown away. A page's C library draws
// another sequence; the page draws this one, so that a seed gives the same scene as on the desktop.
static uint32_t additiveWords[31];
static int additiveDrawN = 0;

int seedAdditiveDraws(unsigned int seed) {
    // a seed past 2147483647 is taken as the negative 32-bit number it is, as the GNU library takes it
    int32_t word = seed == 0 ? 1 : static_cast<int32_t>(seed);
    additiveWords[0] = static_cast<uint32_t>(word);
    for (int i = 1; i < 31; i++) {
        int32_t high = word / 127773;
        int32_t low = word % 127773;
        word = 16807 * low - 2836 * high;
        if (word < 0)
            word += 2147483647;
        additiveWords[i] = static_cast<uint32_t>(word);
    }
    // the words 31 to 33 repeat the first three; the draws made from the seed start at the 34th
    additiveDrawN = 34;
    for (int i = 0; i < 310; i++)
        nextAdditiveDraw();
    return 1;
}

int nextAdditiveDraw() {
    uint32_t* pWord = &additiveWords[additiveDrawN % 31];
    *pWord += additiveWords[(additiveDrawN - 3) % 31];
    additiveDrawN++;
    return static_cast<int>(*pWord >> 1);
}

#ifdef __EMSCRIPTEN__
static void seedDraws(unsigned int seed) {
    seedAdditiveDraws(seed);
}

static int nextDraw() {
    return nextAdditiveDraw();
}
#else
static void seedDraws(unsigned int seed) {
    std::srand(seed);
}

static int nextDraw() {
    return std::rand();
}
#endif

int getRandom() {
    if (!seedSet && randomCounter % 1000 == 0)
        seedDraws(clockRandomSeed());
    randomCounter++;
    return nextDraw();
}

int setRandomSeed(unsigned int seed) {
    seedDraws(seed);
    seedSet = true;
    randomCounter = 0;
    return 1;
}

int forgetRandomSeed() {
    seedSet = false;
    return 1;
}

unsigned int clockRandomSeed() {
    return static_cast<unsigned int>(getTicks100ns() * 100);
}

int readRandomSeed(const char* text, unsigned int* pSeed) {
    if (text == nullptr || *text < '0' || *text > '9')
        return -1;
    char* pEnd = nullptr;
    errno = 0;
    unsigned long long value = std::strtoull(text, &pEnd, 10);
    if (errno == ERANGE || *pEnd != '\0' || value > 4294967295ull)
        return -1;
    *pSeed = static_cast<unsigned int>(value);
    return 1;
}
