// `mirl animate FRAMES... -o OUT`: a stereogram that moves, one frame a
// depth map, each frame the picture `mirl plot` makes of its map, written
// as the frames are made into an animated PNG, a GIF, a lossless animated
// WebP or a lossless video (app/animate_command.cpp, src/animate).
#pragma once

#include <cstdio>
#include <span>

void printAnimateUsage(FILE* to);
// The arguments after "animate"; the exit status.
int runAnimateCommand(std::span<char* const> arguments);
