// `mirl depth INPUT -o DEPTH.png`: a depth map (a 16-bit grey PNG, white
// nearest) of a model (OBJ, STL, glTF/GLB), a depth picture turned, or
// text (--text), through a view: the size in dots or on paper, a turn,
// orthographic or in perspective, the depth range.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

int runDepthCommand(std::span<char* const> arguments);
void printDepthUsage(FILE* to);

// The words of --text as typed, each "\\n" in them a new line.
std::string wordsWithNewLines(std::string_view typed);
