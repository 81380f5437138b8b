// Clock: std::chrono's steady clock, read in 100-nanosecond ticks.
#include "app/Clock.h"

#include <chrono>

uint64_t getTicks100ns() {
    auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(sinceStart).count() / 100);
}

uint64_t getMillis() {
    return getTicks100ns() / 10000;
}
