// `mirl reveal PICTURE.png -o DEPTH.png [--mask MASK.png] [--pattern-width N]`:
// the depth a single-image stereogram holds (ours or any other program's,
// for wall-eyed viewing) as a grey picture of the same size: 0 farthest
// found to 255 nearest found, 0 where nothing matches (the mask white
// there). Exit statuses as `mirl plot`'s.
#pragma once

#include <cstdio>
#include <span>

// Runs `mirl reveal` with the arguments that follow "reveal".
int runRevealCommand(std::span<char* const> arguments);

// Its help text.
void printRevealUsage(FILE* to);
