/*
 * Turns PNM bytes into rasters and back, finds the first dot where two rasters disagree, and runs
 * shell filters over byte strings. A test can feed printed bytes to runFilter, pass the output to
 * readPnm and compare the result with firstDifference, whose empty string means agreement. Nothing
 * is shared between calls; input that cannot be decoded comes back as an empty 0 x 0 raster.
 */
#include "raster.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace printertest {

std::string firstDifference(const Raster& expected, const Raster& got) {
    for (int y = 0; y < std::max(expected.height, got.height); ++y)
        for (int x = 0; x < std::max(expected.width, got.width); ++x) {
            const uint32_t want = expected.at(x, y), have = got.at(x, y);
            if (want != have) {
                std::ostringstream text;
                text << "dot (" << x << ", " << y << "): expected " << std::hex << want << ", got "
                     << have << std::dec << "; sizes " << expected.width << "x" << expected.height
                     << " and " << got.width << "x" << got.height;
                return text.str();
            }
        }
    return {};
}

namespace {
// Reads the next header number of a PNM, skipping blanks and comments.
int headerNumber(const std::string& bytes, std::size_t& at) {
    for (;;) {
        while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
        if (at < bytes.size() && bytes[at] == '#') {
            while (at < bytes.size() && bytes[at] != '\n') ++at;
            continue;
        }
        break;
    }
    // With no digit at this place the result stays 0, which readPnm refuses as a maximum value. On
    // return `at` rests on the character that ended the number.
    int value = 0;
    while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at])))
        value = value * 10 + (bytes[at++] - '0');
    return value;
}
} // namespace

Raster readPnm(const std::string& bytes) {
    if (bytes.size() < 2 || bytes[0] != 'P') return {};
    const char kind = bytes[1];
    std::size_t at = 2;
    const int width = headerNumber(bytes, at);
    const int height = headerNumber(bytes, at);
    const int maxValue = kind == '4' ? 1 : headerNumber(bytes, at);
    // Exactly one is skipped, since a sample byte may itself have the value of a blank.
    ++at; // the one blank before the samples
    if (maxValue != 1 && maxValue != 255) return {};
    Raster raster(width, height);
    const auto byte = [&](std::size_t i) -> uint32_t {
        return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0;
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t value = 0;
            if (kind == '4') {
                const std::size_t rowBytes = (width + 7) / 8;
                // Rows are padded to whole bytes, leftmost dot in the high bit: at width 10 a row
                // takes 2 bytes, and dot 9 is bit 6 of the second.
                value = byte(at + y * rowBytes + x / 8) >> (7 - x % 8) & 1;
            } else if (kind == '5') {
                value = byte(at + static_cast<std::size_t>(y) * width + x);
            } else if (kind == '6') {
                const std::size_t i = at + (static_cast<std::size_t>(y) * width + x) * 3;
                value = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
            }
            raster.set(x, y, value);
        }
    return raster;
}

std::string writePbm(const Raster& bits) {
    std::string out =
        "P4\n" + std::to_string(bits.width) + " " + std::to_string(bits.height) + "\n";
    const int rowBytes = (bits.width + 7) / 8;
    for (int y = 0; y < bits.height; ++y) {
        std::string row(rowBytes, '\0');
        for (int x = 0; x < bits.width; ++x)
            if (bits.at(x, y)) row[x / 8] = static_cast<char>(row[x / 8] | 0x80 >> (x % 8));
        out += row;
    }
    return out;
}

std::string runFilter(const std::string& command, const std::string& input, bool& ok) {
    char inputPath[] = "/tmp/mirl-printer-input-XXXXXX";
    const int file = mkstemp(inputPath);
    ok = false;
    if (file < 0) return {};
    std::size_t written = 0;
    // write may take only part of the input, so the rest is offered again.
    while (written < input.size()) {
        const ssize_t now = write(file, input.data() + written, input.size() - written);
        if (now <= 0) break;
        written += static_cast<std::size_t>(now);
    }
    close(file);
    // The parentheses give the input to the first command of a pipeline such as "gs ... |
    // pamtopnm"; without them the redirection would bind to the last.
    const std::string line = "(" + command + ") < " + inputPath + " 2>/dev/null";
    FILE* pipe = popen(line.c_str(), "r");
    std::string output;
    if (pipe) {
        char buffer[65536];
        std::size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
        const int status = pclose(pipe);
        ok = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // Only after pclose has waited for the shell, which opens the input by name.
    unlink(inputPath);
    return output;
}

// A file that cannot be opened reads as an empty string, just like an empty one.
std::string readWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

} // namespace printertest
