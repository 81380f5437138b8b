// Random: the C runtime's generator, reseeded from the 100-nanosecond tick clock.
#include "app/Random.h"

#include <cstdlib>

#include "app/Clock.h"

int randomCounter = 0;

int getRandom() {
    if (randomCounter % 1000 == 0)
        std::srand(static_cast<unsigned int>(getTicks100ns() * 100));
    randomCounter++;
    return std::rand();
}
