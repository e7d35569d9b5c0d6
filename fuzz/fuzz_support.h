// What the fuzz targets need once per process: the headless console, the
// default colour scheme, the linked display drivers and a scratch directory
// to work in (in /dev/shm where it exists; removed at exit). The current directory is left alone:
// the fuzzer's corpus paths are relative to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

void startFuzzing();
// The full path of `name` in the scratch directory.
std::string scratchPath(const char* name);
// Writes the bytes to `name` in the scratch directory.
void writeFuzzFile(const char* name, const uint8_t* data, std::size_t size);
