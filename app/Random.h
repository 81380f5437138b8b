// Random: the one pseudo-random source the scene set-up and the variant scripts share.
#pragma once

// Number of draws so far; every thousandth draw (the first included) reseeds from the clock.
extern int randomCounter;

// One draw from the runtime's generator, reseeded from the tick clock every 1000 draws.
int getRandom();
