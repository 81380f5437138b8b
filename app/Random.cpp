// Random: the C runtime's generator, reseeded from the 100-nanosecond tick clock unless a seed is set.
#include "app/Random.h"

#include <cerrno>
#include <cstdlib>

#include "app/Clock.h"

int randomCounter = 0;
static bool seedSet = false;

int getRandom() {
    if (!seedSet && randomCounter % 1000 == 0)
        std::srand(clockRandomSeed());
    randomCounter++;
    return std::rand();
}

int setRandomSeed(unsigned int seed) {
    std::srand(seed);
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
