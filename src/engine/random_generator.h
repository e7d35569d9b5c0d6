// The random-number generator every plot draws its dots from: a 32-bit
// linear congruential generator whose state lives in engineState, so that one
// seed always gives the same picture.
#pragma once

#include <cstdint>

// seedGenerator sets the state; nextRandom advances it (state * 22695477 + 1)
// and returns (state >> 16) & 0x7FFF, 0 to 32767.
void seedGenerator(uint32_t seed);
int16_t nextRandom();

// A colour from the generator: colourStep times the index
// maxColors x r / 32768 of the next r = nextRandom().
int16_t randomColour(int16_t maxColors, int16_t colourStep);
