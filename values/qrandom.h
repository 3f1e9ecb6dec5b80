// The language's random generator: the 15-bit linear congruential generator
// that the random functions' scaling (1/32767) assumes. One sequence for the
// whole program, as the C library's rand() was.
#pragma once

// 0 to 32767.
int qRand();
void qSrand(unsigned seed);
