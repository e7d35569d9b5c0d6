// Makes the demo elevation maps: raised text, a hemisphere, stairs and
// ripples, as 8-bit and 16-bit ".RAW" elevation files and as 256-colour PCX
// pictures whose palette index is the elevation. Usage: make_demo DIRECTORY
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct DepthMap {
    int width;
    int height;
    int maxValue;
    std::vector<int> samples; // row by row, 0..maxValue
};

using Shape = std::function<double(double x, double y)>; // 0..1 from 0..1 coordinates

DepthMap makeMap(int width, int height, int maxValue, const Shape& shape) {
    DepthMap map{width, height, maxValue, {}};
    map.samples.reserve(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double v = std::clamp(shape((x + 0.5) / width, (y + 0.5) / height), 0.0, 1.0);
            map.samples.push_back(static_cast<int>(std::lround(v * maxValue)));
        }
    return map;
}

// A 5 x 7 font for the letters the demo spells.
struct Glyph {
    char letter;
    std::array<const char*, 7> rows;
};
constexpr std::array<Glyph, 7> font{{
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
}};

bool glyphPixel(char letter, int column, int row) {
    for (const Glyph& glyph : font)
        if (glyph.letter == letter) return glyph.rows[row][column] == '#';
    return false;
}

// Text raised above a slightly raised plate.
Shape raisedText(std::string text) {
    // The text keeps clear of the first pattern width (random dots only) and
    // of the right edge, which the depth shift of half a pattern pushes out.
    return [text](double x, double y) {
        constexpr double left = 0.14, span = 0.72;
        x = (x - left) / span;
        const double cellWidth = 1.0 / static_cast<double>(text.size() * 6 + 1);
        const double cellHeight = cellWidth * span * 2.2;
        const double top = 0.5 - cellHeight * 3.5;
        const int row = static_cast<int>(std::floor((y - top) / cellHeight));
        const int slot = static_cast<int>(std::floor(x / cellWidth)) - 1;
        if (x < 0 || row < 0 || row > 6 || slot < 0) return 0.15;
        const std::size_t letter = static_cast<std::size_t>(slot / 6);
        const int column = slot % 6;
        if (letter >= text.size() || column == 5) return 0.15;
        return glyphPixel(text[letter], column, row) ? 1.0 : 0.15;
    };
}

Shape hemisphere(double aspect) {
    return [aspect](double x, double y) {
        const double dx = (x - 0.5) * aspect, dy = y - 0.5, r = 0.42;
        const double d2 = dx * dx + dy * dy;
        return d2 >= r * r ? 0.0 : std::sqrt(r * r - d2) / r;
    };
}

// Concentric square steps, like a stepped pyramid seen from above.
Shape stairs(int steps) {
    return [steps](double x, double y) {
        const double edge = std::min({x, y, 1 - x, 1 - y}) * 2; // 0 at the rim, 1 at the centre
        return std::floor(edge * steps * 1.1) / steps;
    };
}

Shape ripples() {
    return [](double x, double y) {
        const double r = std::hypot((x - 0.5) * 1.6, y - 0.5);
        return 0.5 + 0.5 * std::cos(r * 40) * std::exp(-r * 2.5);
    };
}

void put16(std::FILE* file, int value) {
    std::fputc(value & 0xFF, file);
    std::fputc((value >> 8) & 0xFF, file);
}

bool writeRaw(const std::string& path, const DepthMap& map, int dataSize) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    put16(file, map.width);
    put16(file, map.height);
    put16(file, dataSize);
    put16(file, map.maxValue);
    for (int sample : map.samples) {
        if (dataSize == 2)
            put16(file, sample);
        else
            std::fputc(sample, file);
    }
    return std::fclose(file) == 0;
}

// Version 5, 8 bits, one plane, run-length encoded, grey 256-colour palette.
bool writePcx(const std::string& path, const DepthMap& map) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const int bytesPerLine = (map.width + 1) & ~1;
    std::array<uint8_t, 128> header{};
    header[0] = 10; // manufacturer
    header[1] = 5;  // version
    header[2] = 1;  // run-length encoding
    header[3] = 8;  // bits per pixel
    auto set16 = [&](int offset, int value) {
        header[offset] = static_cast<uint8_t>(value & 0xFF);
        header[offset + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    };
    set16(8, map.width - 1);
    set16(10, map.height - 1);
    set16(12, 72);
    set16(14, 72);
    header[65] = 1; // planes
    set16(66, bytesPerLine);
    set16(68, 1); // colour palette
    std::fwrite(header.data(), 1, header.size(), file);
    std::vector<int> line(bytesPerLine);
    for (int y = 0; y < map.height; ++y) {
        std::fill(line.begin(), line.end(), 0);
        std::copy_n(map.samples.begin() + static_cast<std::ptrdiff_t>(y) * map.width, map.width,
                    line.begin());
        for (int x = 0; x < bytesPerLine;) {
            int run = 1;
            while (x + run < bytesPerLine && run < 63 && line[x + run] == line[x]) ++run;
            if (run > 1 || (line[x] & 0xC0) == 0xC0) std::fputc(0xC0 | run, file);
            std::fputc(line[x], file);
            x += run;
        }
    }
    std::fputc(12, file);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) std::fputc(i, file);
    return std::fclose(file) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    bool ok = true;
    // 640 x 400 fits SVGA256 mode 1, 320 x 200 the smallest modes.
    ok &= writeRaw(dir + "HEMI.RAW", makeMap(640, 400, 255, hemisphere(1.6)), 1);
    ok &= writeRaw(dir + "STAIRS16.RAW", makeMap(640, 480, 1000, stairs(5)), 2);
    ok &= writeRaw(dir + "SMALL.RAW", makeMap(320, 200, 255, hemisphere(1.6)), 1);
    ok &= writePcx(dir + "MIRL.PCX", makeMap(640, 400, 255, raisedText("MIRL 3D")));
    ok &= writePcx(dir + "RIPPLES.PCX", makeMap(640, 480, 255, ripples()));
    ok &= writePcx(dir + "STAIRS.PCX", makeMap(320, 200, 255, stairs(4)));
    if (!ok) {
        std::perror("make_demo");
        return 1;
    }
    return 0;
}
