/*
 * Turns the byte streams sent to printers back into things a test can compare: dots on a Raster
 * for ESC/P and PCL, band positions for ESC/P2, and the stretches of one mode for PaintJet. Each
 * parser moves one index forward through the bytes and stops at the first error it records,
 * returning what it had gathered with the error set. The result of decodePcl goes on to pclSheet,
 * and readPaintJetPage cuts its input where scanPaintJet says and has pjtoppm draw the pieces.
 * scanEscP2 needs unpackBits only to find where a compressed band ends. No state outlives a call.
 */
#include "decoders.h"

#include <algorithm>
#include <cstdint>
#include <map>

namespace printertest {
namespace {
constexpr uint8_t ESC = 0x1B;
}

// A control byte n below 128 copies the n + 1 bytes after it; one above 128 repeats the next byte
// 257 - n times, so 254 'x' gives "xxx". The limit is looked at between runs only, so a last run
// can carry the output up to 127 bytes past it. Input that ends inside a run gives a shorter
// output and no error: the caller has to compare sizes.
std::vector<uint8_t> unpackBits(const std::vector<uint8_t>& code, std::size_t& used,
                                std::size_t limit) {
    std::vector<uint8_t> out;
    std::size_t at = 0;
    while (at < code.size() && out.size() < limit) {
        const uint8_t control = code[at++];
        if (control < 128) {
            const std::size_t count = control + 1u;
            for (std::size_t i = 0; i < count && at < code.size(); ++i) out.push_back(code[at++]);
        } else if (control > 128) {
            const std::size_t count = 257u - control;
            if (at < code.size()) out.insert(out.end(), count, code[at++]);
        } else {
            break; // 128: end of data (PostScript) or nothing (PackBits)
        }
    }
    // Counts the control bytes too, a closing 128 included, so a caller can step over exactly what
    // was read.
    used = at;
    return out;
}

// ---- Epson ESC/P ---------------------------------------------------------

namespace {
// Across, the head moves in 1/720": every density's column is a whole
// number of them.
constexpr int unitsPerInch = 720;
// Indexed by the m of ESC *. In 1/720" the columns are 12, 6, 6, 3, 9, 10, 8 and 5 units wide.
constexpr int densityDotsPerInch[8] = {60, 120, 120, 240, 80, 72, 90, 144};
} // namespace

// Works in two passes, because the column width may depend on the last image in the stream. The
// first collects each dot in fine units (1/720" across, 1/216" down), the second scales them to
// the raster. dotsPerInchAcross must not exceed 720, so that a column is at least one unit wide.
EscPResult decodeEscP(const std::string& text, int dotsPerInchDown, int dotsPerInchAcross) {
    EscPResult result;
    // Unsigned, so that bytes from 128 up do not turn negative in the comparisons and shifts
    // below.
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const std::size_t size = text.size();
    constexpr int stepsPerInch = 216;
    int lineSpacing = 36; // 1/6", the printer's default
    long x = 0, y = 0;    // 1/720"; 1/216"
    std::vector<std::pair<long, long>> dots;
    std::size_t at = 0;
    // Checks that the parameters are there before they are read. On failure it sets the error; a
    // break inside the switch leaves only the switch, but density is then still -1, so no image is
    // read and the loop condition ends the decoding.
    auto need = [&](std::size_t count) {
        if (at + count > size) {
            result.error = "stream ends inside a command at byte " + std::to_string(at);
            return false;
        }
        return true;
    };
    while (at < size && result.error.empty()) {
        const uint8_t byte = bytes[at++];
        if (byte == '\r') {
            x = 0;
        } else if (byte == '\n') {
            x = 0;
            y += lineSpacing;
        } else if (byte == '\f') {
            result.formFeed = true;
            // Decoding ends with the first page: bytes after the form feed are not looked at, not
            // even for errors.
            break;
        } else if (byte == ESC) {
            if (!need(1)) break;
            const uint8_t command = bytes[at++];
            // Stays -1 for commands that bring no image. ESC K, L, Y and Z are images of fixed
            // density 0 to 3 and share the column reading below with ESC *.
            int density = -1;
            switch (command) {
            case '@':
                lineSpacing = 36;
                break;
            case '2':
                lineSpacing = 36;
                break;
            case '3':
                if (!need(1)) break;
                lineSpacing = bytes[at++];
                break;
            case 'A':
                if (!need(1)) break;
                // ESC A counts in 1/72", which is three steps of 1/216": a parameter of 8 gives 24
                // steps, or 1/9".
                lineSpacing = 3 * bytes[at++];
                break;
            case 'J':
                if (!need(1)) break;
                y += bytes[at++];
                break;
            case '*':
                if (!need(1)) break;
                density = bytes[at++];
                break;
            case '$':
                if (!need(2)) break;
                // The position is absolute, low byte first, in 1/60" or 12 units: the bytes 30, 0
                // put the head at 360, half an inch in.
                x = (bytes[at] | bytes[at + 1] << 8) * (unitsPerInch / 60L);
                at += 2;
                break;
            case 'K':
                density = 0;
                break;
            case 'L':
                density = 1;
                break;
            case 'Y':
                density = 2;
                break;
            case 'Z':
                density = 3;
                break;
            default:
                result.error = "unknown command ESC " + std::to_string(command);
            }
            if (density >= 0 && result.error.empty()) {
                if (density > 7) {
                    result.error = "not a 9-pin density: " + std::to_string(density);
                    break;
                }
                if (!need(2)) break;
                // Low byte first: 44, 1 means 300 columns, with one data byte for each.
                const long columns = bytes[at] | bytes[at + 1] << 8;
                at += 2;
                if (!need(static_cast<std::size_t>(columns))) break;
                const long unit = unitsPerInch / densityDotsPerInch[density];
                // Starts afresh with each image, so dots that touch across the seam of two images
                // do not count as adjacent.
                uint8_t previous = 0;
                for (long i = 0; i < columns; ++i) {
                    const uint8_t pins = bytes[at++];
                    // ESC * 2 and 3 print no two dots of a pin side by side.
                    if ((density == 2 || density == 3) && (pins & previous) != 0)
                        result.adjacentDots = true;
                    previous = pins;
                    // The top bit is the top pin, and pins are 1/72" or 3 steps apart: a byte of
                    // 0x81 puts dots at y and y + 21.
                    for (int pin = 0; pin < 8; ++pin)
                        if (pins & (0x80 >> pin)) dots.emplace_back(x + i * unit, y + 3 * pin);
                }
                // The head stays behind the last column, so another image without a carriage
                // return joins on to this one.
                x += columns * unit;
                result.density = density;
                result.densities.insert(density);
                ++result.passes;
            }
        } else {
            result.error = "text byte " + std::to_string(byte) + " at " + std::to_string(at - 1);
        }
    }
    long width = 0, height = 0;
    // Adding half the divisor rounds to the nearest row. At 72 rows an inch, step 4 gives (288 +
    // 108) / 216 = row 1 and step 5 gives (360 + 108) / 216 = row 2.
    auto rowOf = [&](long steps) {
        return (steps * dotsPerInchDown + stepsPerInch / 2) / stepsPerInch;
    };
    // The caller's density wins, then that of the last image; 60 only serves streams without an
    // image.
    const int across = dotsPerInchAcross > 0 ? dotsPerInchAcross
                       : result.density >= 0 ? densityDotsPerInch[result.density]
                                             : 60;
    const long columnUnits = unitsPerInch / across;
    // Changes the stored dots in place: afterwards dx is a column while dy is still in steps,
    // which is why the drawing loop below calls rowOf but does not divide dx again.
    for (auto& [dx, dy] : dots) {
        // At 72 dpi a column is 10 units, so a dot at 15 is an error. It is still drawn, in the
        // column to its left, and an earlier error is not overwritten.
        if (dx % columnUnits != 0 && result.error.empty())
            result.error = "a dot between the columns of " + std::to_string(across) + " dpi";
        dx /= columnUnits;
        width = std::max(width, dx + 1);
        height = std::max(height, rowOf(dy) + 1);
    }
    // Just large enough for the farthest dots, not the size of the paper; with no dots it is 0 by
    // 0.
    result.dots = Raster(static_cast<int>(width), static_cast<int>(height));
    for (auto [dx, dy] : dots)
        result.dots.set(static_cast<int>(dx), static_cast<int>(rowOf(dy)), 1);
    return result;
}

// ---- HP PCL --------------------------------------------------------------

namespace {

// What lasts from one row command to the next. Rows are kept as bytes of differing length and
// become dots only at the end of decodePcl, when the width is known.
struct PclState {
    PclResult& result;
    std::vector<std::vector<uint8_t>> rows;
    std::vector<uint8_t> seed;
    int compression = 0;
    bool inRaster = false;
    int cursorX = 0, cursorY = 0; // absolute ESC *p moves only, in 1/300"

    // Expands one row by the compression in force, appends it and makes it the new seed row. An
    // unknown compression sets the error and adds no row.
    void addRow(const uint8_t* data, std::size_t count) {
        if (count == 0 && compression != 3) {
            // An empty row is paper, and the seed row stays what it was
            // (in compression 3 an empty row repeats the seed row).
            rows.emplace_back();
            return;
        }
        std::vector<uint8_t> row;
        switch (compression) {
        case 0:
            row.assign(data, data + count);
            break;
        case 1:
            // Pairs of a repeat count less one and a value: 4, 0xFF gives five bytes of 0xFF. An
            // odd byte at the end is ignored.
            for (std::size_t i = 0; i + 1 < count; i += 2)
                row.insert(row.end(), data[i] + 1u, data[i + 1]);
            break;
        case 2: {
            std::size_t i = 0;
            while (i < count) {
                // Read as signed: 0xFD is -3 and repeats the next byte 1 + 3 = 4 times. Unlike in
                // unpackBits, -128 (0x80) is passed over and decoding goes on.
                const int8_t control = static_cast<int8_t>(data[i++]);
                if (control >= 0) {
                    for (int k = 0; k <= control && i < count; ++k) row.push_back(data[i++]);
                } else if (control != -128) {
                    if (i < count) row.insert(row.end(), 1u - control, data[i++]);
                }
            }
            break;
        }
        case 3: {
            // The data holds only the changes against the row before, so it starts as a copy of
            // the seed; with no data at all it stays that copy.
            row = seed;
            std::size_t i = 0, position = 0;
            while (i < count) {
                const uint8_t command = data[i++];
                // The top three bits hold the number of bytes to replace less one, the low five
                // how many to leave alone first. At the start of a row 0x42 leaves 2 bytes and
                // replaces bytes 2, 3 and 4; the next offset counts from byte 5.
                const std::size_t replaced = (command >> 5) + 1u;
                std::size_t offset = command & 31;
                // An offset of 31 goes on in the next byte, and each 255 there calls for one more:
                // 31, 255, 4 is 31 + 255 + 4 = 290. If the data runs out, the missing byte counts
                // as 0 and ends the loop.
                if (offset == 31) {
                    uint8_t more;
                    do {
                        more = i < count ? data[i++] : 0;
                        offset += more;
                    } while (more == 255);
                }
                position += offset;
                for (std::size_t k = 0; k < replaced && i < count; ++k, ++position) {
                    // Changes may reach past the end of the seed row; the gap is filled with
                    // white.
                    if (row.size() <= position) row.resize(position + 1, 0);
                    row[position] = data[i++];
                }
            }
            break;
        }
        default:
            result.error = "unknown compression " + std::to_string(compression);
            return;
        }
        // Cuts or pads to whole bytes, 128 of them for a width of 1020. Done before the row
        // becomes the seed, so that later delta rows start from the same length.
        if (result.rasterWidth > 0) row.resize((result.rasterWidth + 7) / 8, 0);
        seed = row;
        rows.push_back(std::move(row));
    }
    // The seed is cleared as well, so a row in compression 3 after the gap is built on white and
    // not on the last printed row.
    void skipRows(int count) {
        for (int i = 0; i < count; ++i) rows.emplace_back();
        std::fill(seed.begin(), seed.end(), 0);
    }
};

} // namespace

PclResult decodePcl(const std::string& text) {
    PclResult result;
    PclState state{result, {}, {}};
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const std::size_t size = text.size();
    std::size_t at = 0;
    while (at < size && result.error.empty()) {
        const uint8_t byte = bytes[at++];
        if (byte == '\f') continue; // page end
        if (byte != ESC) {
            result.error = "text byte " + std::to_string(byte) + " at " + std::to_string(at - 1);
            break;
        }
        if (at >= size) break;
        const uint8_t first = bytes[at++];
        if (first == 'E') {
            state.compression = 0;
            continue;
        }
        if (first < '!' || first > '/' || at >= size) {
            result.error = "unknown escape " + std::to_string(first);
            break;
        }
        const uint8_t group = bytes[at++];
        // Commands that share their first two characters can be joined: ESC *b3m20W is ESC *b3M
        // and then ESC *b20W, so first and group hold for every round. A break on an error leaves
        // this loop only; the outer condition then ends the decoding.
        for (;;) {
            // value, then a parameter character; lower case goes on.
            std::string number;
            while (at < size && (std::isdigit(bytes[at]) || bytes[at] == '-' || bytes[at] == '+' ||
                                 bytes[at] == '.'))
                number += static_cast<char>(bytes[at++]);
            if (at >= size) {
                result.error = "sequence cut short";
                break;
            }
            const uint8_t parameter = bytes[at++];
            // A missing number counts as 0, and a fraction is dropped, as stoi stops at the point:
            // 2.5 gives 2.
            const int value = number.empty() ? 0 : std::stoi(number);
            // Joined and separate commands thus match the same key. The byte as sent stays in
            // parameter, because its case decides at the end of the loop whether more follows.
            const char final = static_cast<char>(std::toupper(parameter));
            const std::string key = {static_cast<char>(first), static_cast<char>(group), final};
            if (key == "*tR") {
                result.resolution = value;
            } else if (key == "*rS") {
                result.rasterWidth = value;
            } else if (key == "*rA") {
                state.inRaster = true;
                // Copied here, so cursor moves count only if they come before the raster starts.
                result.startX = state.cursorX;
                result.startY = state.cursorY;
            } else if (key == "*rB" || key == "*rC") {
                state.inRaster = false;
                result.ended = true;
            } else if (key == "*bM") {
                state.compression = value;
                result.compressions.push_back(value);
            } else if (key == "*bW") {
                if (at + value > size) {
                    result.error = "row data cut short";
                    break;
                }
                state.addRow(bytes + at, static_cast<std::size_t>(value));
                // The row is raw binary right behind the W and may contain any byte, even ESC; it
                // has to be stepped over before parsing goes on.
                at += value;
            } else if (key == "*bY") {
                state.skipRows(value);
            } else if (key == "&lA") {
                result.pageSize = value;
            } else if (key == "&lO") {
                result.orientation = value;
            } else if (key == "*pX") {
                state.cursorX = value;
            } else if (key == "*pY") {
                state.cursorY = value;
            } else if (key == "&lE") {
                result.topMargin = value;
            } else if (key == "*rT") {
                // raster height: the rows sent say it
            } else {
                result.error = "unknown sequence " + key;
                break;
            }
            if (parameter < 'a' || parameter > 'z') break;
        }
    }
    std::size_t widthBytes = 0;
    for (const auto& row : state.rows) widthBytes = std::max(widthBytes, row.size());
    // Without ESC *r#S the widest row sets the width, in steps of 8 dots.
    const int width =
        result.rasterWidth > 0 ? result.rasterWidth : static_cast<int>(widthBytes * 8);
    result.dots = Raster(width, static_cast<int>(state.rows.size()));
    for (std::size_t y = 0; y < state.rows.size(); ++y)
        for (int x = 0; x < width; ++x) {
            const auto& row = state.rows[y];
            // Rows shorter than the width, blank ones among them, read as white to the right. The
            // leftmost dot is the top bit: x = 10 is bit 5 of byte 1.
            if (static_cast<std::size_t>(x / 8) < row.size() && (row[x / 8] >> (7 - x % 8) & 1))
                result.dots.set(x, static_cast<int>(y), 1);
        }
    return result;
}

// Reckons in 1/300" and divides down to dots last. The resolution must not exceed 300, so that a
// dot is at least one unit; with none given the sheet stays blank. A 0 by 0 result tells the
// caller that a dot fell between the dots of the sheet.
Raster pclSheet(const PclResult& decoded, int sheetWidth, int sheetHeight, int logicalOffset_1200) {
    constexpr int unitsPerInch = 300, defaultTopMargin = 150, unitsPerLine = 50;
    Raster sheet(sheetWidth, sheetHeight);
    if (decoded.resolution <= 0) return sheet;
    const int unitsPerDot = unitsPerInch / decoded.resolution;
    // From 1/1200" to 1/300": 284 becomes 71.
    const int offsetUnits = logicalOffset_1200 / 4;
    const int topUnits =
        decoded.topMargin < 0 ? defaultTopMargin : decoded.topMargin * unitsPerLine;
    // A dot prints when the whole of it lies on the logical page, which
    // spans the sheet less the offset on either side.
    const int logicalEnd = sheetWidth * unitsPerDot - offsetUnits;
    for (int y = 0; y < decoded.dots.height; ++y)
        for (int x = 0; x < decoded.dots.width; ++x) {
            if (!decoded.dots.at(x, y)) continue;
            // With an offset of 71 and a start of 1, the first dot lies at 72; at 75 dpi a dot is
            // 4 units, so it lands on column 18.
            const int left = offsetUnits + decoded.startX + x * unitsPerDot;
            const int top = topUnits + decoded.startY + y * unitsPerDot;
            // Comes before the grid check, so a dot that does not print cannot make the whole
            // sheet fail.
            if (left < offsetUnits || left + unitsPerDot > logicalEnd) continue;
            if (left % unitsPerDot != 0 || top % unitsPerDot != 0) return Raster(); // off the grid
            const int column = left / unitsPerDot, row = top / unitsPerDot;
            if (row < sheetHeight) sheet.set(column, row, 1);
        }
    return sheet;
}

// ---- Epson ESC/P2 placement ----------------------------------------------

EscP2Scan scanEscP2(const std::string& text) {
    EscP2Scan scan;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const std::size_t size = text.size();
    std::size_t at = 0;
    // Kept in the stream's own units. Only ESC ( V and ESC ( v change it; a band takes the value
    // in force and does not move it on.
    int position = 0;
    while (at < size && scan.error.empty()) {
        const uint8_t byte = bytes[at++];
        if (byte == '\r') continue;
        if (byte == '\f') {
            scan.formFeed = true;
            continue;
        }
        if (byte != ESC || at >= size) {
            scan.error =
                "unexpected byte " + std::to_string(byte) + " at " + std::to_string(at - 1);
            break;
        }
        const uint8_t command = bytes[at++];
        if (command == '@') continue;
        if (command == '(') {
            if (at + 3 > size) {
                scan.error = "cut short";
                break;
            }
            const uint8_t group = bytes[at];
            // These commands carry the length of their parameters, so groups not handled below can
            // be stepped over without an error.
            const std::size_t length = bytes[at + 1] | bytes[at + 2] << 8;
            at += 3;
            if (at + length > size) {
                scan.error = "cut short";
                break;
            }
            const auto word = [&] { return length >= 2 ? bytes[at] | bytes[at + 1] << 8 : 0; };
            if (group == 'G') scan.graphicsMode = length == 1 && bytes[at] == 1;
            if (group == 'U') scan.unit = bytes[at];
            if (group == 'C') scan.pageLength = word();
            if (group == 'V') position = word();
            // A relative move, signed: 0xFE, 0xFF is -2 and goes back up. ESC ( V above sets the
            // position outright.
            if (group == 'v') position += static_cast<int16_t>(word());
            at += length;
            continue;
        }
        if (command != '.' || at + 6 > size) {
            scan.error = "unknown command ESC " + std::to_string(command);
            break;
        }
        EscP2Band band;
        band.row = position;
        band.compression = bytes[at];
        band.unitsDown = bytes[at + 1];
        band.unitsAcross = bytes[at + 2];
        band.rows = bytes[at + 3];
        band.width = bytes[at + 4] | bytes[at + 5] << 8;
        at += 6;
        // Each row is padded to whole bytes: 24 rows of 1020 dots take 24 * 128 = 3072 bytes once
        // unpacked.
        const std::size_t dataBytes = static_cast<std::size_t>(band.rows) * ((band.width + 7) / 8);
        if (band.compression == 0) {
            at += dataBytes;
        } else {
            // The stream does not say how long the packed data is. The end is found by unpacking
            // until dataBytes have come out, and used then tells how far to move on.
            const std::vector<uint8_t> rest(bytes + at, bytes + size);
            std::size_t used = 0;
            const std::vector<uint8_t> data = unpackBits(rest, used, dataBytes);
            // Also reached when the last run goes past the end of the band, since the sizes then
            // differ too.
            if (data.size() != dataBytes) scan.error = "band data cut short";
            at += used;
        }
        scan.bands.push_back(band);
    }
    return scan;
}

} // namespace printertest

namespace printertest {

// Decodes no dots: it notes where rows and modes begin and how many bytes each plane sends. A row
// is three planes, two sent with V and the last with W.
PaintJetScan scanPaintJet(const std::string& text) {
    PaintJetScan scan;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const std::size_t size = text.size();
    std::size_t at = 0;
    std::size_t plane = 0;
    // Only records the error. The loop below does not test it, so each call inside the loop needs
    // a break after it.
    const auto fail = [&](const std::string& why) {
        scan.error = why + " at " + std::to_string(at);
    };
    while (at < size) {
        const std::size_t start = at;
        if (bytes[at] == '\f') { // page end
            ++at;
            continue;
        }
        if (bytes[at] != ESC || at + 1 >= size) {
            fail("byte outside a command");
            break;
        }
        if (bytes[at + 1] == 'E') {
            at += 2;
            continue;
        }
        if (bytes[at + 1] != '*' || at + 2 >= size) {
            fail("unknown escape");
            break;
        }
        const char group = static_cast<char>(bytes[at + 2]);
        at += 3;
        std::size_t value = 0;
        while (at < size && std::isdigit(bytes[at])) value = value * 10 + (bytes[at++] - '0');
        if (at >= size) {
            fail("command cut short");
            break;
        }
        // Case matters here: joined commands, which end in a lower-case letter, are reported as
        // unknown and not split up as in decodePcl.
        const std::string key = {group, static_cast<char>(bytes[at++])};
        if (key == "bM") {
            // Keeps whole rows in each stretch, so that a stretch can be cut out and decoded by
            // itself.
            if (plane != 0) {
                fail("mode changed between the planes of a row");
                break;
            }
            if (scan.stretches.empty()) scan.firstModeAt = start;
            // firstRow is the number of rows begun so far; the zeros mean that no row has come
            // yet.
            scan.stretches.push_back(
                {static_cast<int>(value), static_cast<int>(scan.planeBytes.size()), 0, 0});
        } else if (key == "bV" || key == "bW") {
            if (scan.stretches.empty()) {
                fail("row before any mode");
                break;
            }
            if ((key == "bW") != (plane == 2)) {
                fail("plane sent with the wrong command");
                break;
            }
            if (at + value > size) {
                fail("row data cut short");
                break;
            }
            PaintJetStretch& stretch = scan.stretches.back();
            // 0 can stand for "not set", because a mode command always comes before the first row
            // and so no row starts at byte 0.
            if (stretch.rowsAt == 0) stretch.rowsAt = start;
            if (plane == 0) scan.planeBytes.emplace_back();
            scan.planeBytes.back()[plane] = value;
            at += value;
            // Moves on with every plane, so the range ends up covering all the stretch's rows and
            // any commands between them.
            stretch.rowsEnd = at;
            plane = (plane + 1) % 3;
        } else if (key == "rS") {
            scan.rasterWidth = static_cast<int>(value);
        } else if (key == "rU") {
            if (value != 3) {
                fail("not 3 planes");
                break;
            }
        } else if (key != "tR" && key != "rT" && key != "rA" && key != "rB") {
            fail("unknown command " + key);
            break;
        }
    }
    if (scan.error.empty() && plane != 0) fail("last row cut short");
    return scan;
}

// Gives pjtoppm one job for each stretch and copies the rows it returns to their place on the
// page. The first error stops the work; rows already copied stay in the result.
PaintJetPage readPaintJetPage(const std::string& bytes) {
    const PaintJetScan scan = scanPaintJet(bytes);
    const int rows = static_cast<int>(scan.planeBytes.size());
    PaintJetPage page{Raster(scan.rasterWidth, rows), scan.error};
    // Everything before the first mode command, such as resolution and width, which each separate
    // job needs again.
    const std::string header = bytes.substr(0, scan.firstModeAt);
    for (std::size_t i = 0; i < scan.stretches.size() && page.error.empty(); ++i) {
        const PaintJetStretch& stretch = scan.stretches[i];
        const std::string where =
            "stretch " + std::to_string(i) + " from row " + std::to_string(stretch.firstRow) + ": ";
        const bool last = i + 1 == scan.stretches.size();
        // A stretch reaches to the first row of the next one, the last to the end: starts at 0 and
        // 40 in a page of 100 rows give 40 and 60 rows.
        const int stretchRows = (last ? rows : scan.stretches[i + 1].firstRow) - stretch.firstRow;
        if (i > 0 && stretch.mode == scan.stretches[i - 1].mode)
            page.error = where + "the mode in force again";
        else if (stretchRows <= 0)
            page.error = where + "no rows";
        if (!page.error.empty()) break;
        bool ok = false;
        const Raster part = readPnm(runFilter(
            "pjtoppm",
            header + "\x1b*b" + std::to_string(stretch.mode) + "M\x1b*r0A" +
                bytes.substr(stretch.rowsAt, stretch.rowsEnd - stretch.rowsAt) + "\x1b*rB",
            ok));
        // The height has to match before anything is copied, as the loop below reads stretchRows
        // rows from part.
        if (!ok)
            page.error = where + "pjtoppm failed";
        else if (part.height != stretchRows)
            page.error = where + std::to_string(part.height) + " rows from pjtoppm";
        else
            for (int y = 0; y < stretchRows; ++y)
                for (int x = 0; x < page.rgb.width; ++x)
                    page.rgb.set(x, stretch.firstRow + y, part.at(x, y));
    }
    return page;
}

} // namespace printertest
