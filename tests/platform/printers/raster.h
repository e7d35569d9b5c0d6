// Pictures for the printer tests: a plain raster of colour indexes or RGB
// values, PNM files in and out, and running the independent decoders
// (Ghostscript, netpbm) on bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace printertest {

// One value per dot, row by row: an ink bit, a colour index or 0xRRGGBB.
struct Raster {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> dots;

    Raster() = default;
    Raster(int w, int h) : width(w), height(h), dots(static_cast<std::size_t>(w) * h, 0) {}
    uint32_t at(int x, int y) const {
        return x < width && y < height ? dots[static_cast<std::size_t>(y) * width + x] : 0;
    }
    void set(int x, int y, uint32_t value) {
        dots[static_cast<std::size_t>(y) * width + x] = value;
    }
    bool operator==(const Raster&) const = default;
};

// The first place where `got` differs from `expected` over the expected
// size (dots of `got` beyond its own size count as 0, and any dot of `got`
// beyond the expected size must be 0); empty when they agree.
std::string firstDifference(const Raster& expected, const Raster& got);

// PNM: P4 (ink bit 1 = black), P5 (grey), P6 (0xRRGGBB); comments allowed.
Raster readPnm(const std::string& bytes);
std::string writePbm(const Raster& bits);

// Runs `command` through the shell with `input` on its standard input;
// returns its standard output. `ok` is false when it did not exit with 0.
std::string runFilter(const std::string& command, const std::string& input, bool& ok);

std::string readWholeFile(const std::string& path);

} // namespace printertest
