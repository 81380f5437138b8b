// The steady clock behind frame pacing, the progress bar and the random seed.
#pragma once

#include <cstdint>

// Ticks of 100 nanoseconds since an arbitrary fixed start; never goes backwards.
uint64_t getTicks100ns();

// Milliseconds on the same clock (ticks / 10000).
uint64_t getMillis();
