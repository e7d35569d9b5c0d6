// `mirl check STEREOGRAM.png DEPTH.png [--pattern-width N --max-elevation M |
// --eye-separation LENGTH --dpi N]`: how truly a stereogram shows the depth
// map it was made from, by a decoder of its own (quality/): the share of
// dots both eyes see that decode wrong, the echo regions, the depth levels
// and the separations. Exit status 1 when the picture holds an echo region
// or a file cannot be read, 2 for a usage error, else 0.
#pragma once

#include <cstdio>
#include <span>

// Runs `mirl check` with the arguments that follow "check".
int runCheckCommand(std::span<char* const> arguments);

// Its help text.
void printCheckUsage(FILE* to);
