// The generator and the random colours drawn from it.
#include "engine/random_generator.h"

#include "engine/engine_state.h"

namespace {
constinit auto& randomState = engineState.randomState;
} // namespace

void seedGenerator(uint32_t seed) {
    randomState = seed;
}

int16_t nextRandom() {
    // Unsigned arithmetic, so overflow wraps modulo 2^32.
    randomState = randomState * 22695477u + 1u;
    return static_cast<int16_t>((randomState >> 16) & 0x7FFF);
}

int16_t randomColour(int16_t maxColors, int16_t colourStep) {
    const int32_t r = nextRandom();
    // The 32-bit product cannot overflow, and r below 32768 keeps the index under maxColors: 16
    // colours with r = 32767 give 15.
    const int32_t index = int32_t{maxColors} * r / 32768;
    return static_cast<int16_t>(colourStep * index);
}
