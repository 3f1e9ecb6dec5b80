/*
 * Steps a shared 32-bit state and returns its bits 16 to 30; seed 1 gives 346 first.
 */
#include "values/qrandom.h"

#include <cstdint>

namespace {
uint32_t randomSeed = 1;
}

int qRand() {
    randomSeed = randomSeed * 22695477u + 1u;
    return static_cast<int>((randomSeed >> 16) & 0x7FFFu);
}

void qSrand(unsigned seed) { randomSeed = seed; }
