// Random: the one pseudo-random source the scene set-up and the variant scripts share.
#pragma once

// Number of draws so far; every thousandth draw (the first included) reseeds from the clock, unless a
// seed was set.
extern int randomCounter;

// One draw from the runtime's generator, reseeded from the tick clock every 1000 draws; with a seed set,
// the draws the seed gives, the same run after run.
int getRandom();
// Starts the draws afresh from the seed and keeps the clock out of them from now on. Returns 1.
int setRandomSeed(unsigned int seed);
// Lets the tick clock reseed the draws again, as before any seed was set. Returns 1.
int forgetRandomSeed();
// A seed taken from the tick clock, for a tool that shows the seed it chose.
unsigned int clockRandomSeed();
// Reads a seed as written on a command line or in KESTROVA_SEED: a decimal number from 0 to 4294967295.
// 1 read, -1 anything else (the seed stays).
int readRandomSeed(const char* text, unsigned int* pSeed);
// The GNU C library's own sequence, made here for the pages, whose C library draws another: seeds it (1), and
// the next draw (0 to 2147483647), as rand gives after srand(seed) on the desktop.
int seedAdditiveDraws(unsigned int seed);
int nextAdditiveDraw();
