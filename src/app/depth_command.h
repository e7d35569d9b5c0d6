// `mirl depth INPUT -o DEPTH.png`: a depth map (a 16-bit grey PNG, white
// nearest) of a model (OBJ, STL, glTF/GLB), a depth picture turned, or
// text (--text), through a view: the size in dots or on paper, a turn,
// orthographic or in perspective, the depth range.
#pragma once

#include <cstdio>
#include <span>

int runDepthCommand(std::span<char* const> arguments);
void printDepthUsage(FILE* to);
