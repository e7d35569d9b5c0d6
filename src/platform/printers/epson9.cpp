// Epson 9-pin ESC/P bit images. The eight pins of the head lie 1/72" apart;
// the paper moves in steps of 1/216" (ESC J). A band of the page is printed
// in passes, the paper fed between them so that the passes interleave:
//
//   72 dpi down   one pass, 8 rows a band;
//   144 dpi down  two passes, 16 rows a band; the second pass should sit
//                 1/144" (1.5/216") below the first, which 1/216" steps
//                 cannot reach: it is fed 1/216" (the odd rows sit 1/432"
//                 high), and the band is closed with 23/216" so that the
//                 error never adds up from band to band;
//   216 dpi down  three passes 1/216" apart, 24 rows a band.
//
// Across: 60 dpi is ESC * 0 and 120 dpi ESC * 1. At 240 dpi the dots of one
// sweep may not touch their neighbours (ESC * 3 prints no adjacent dots),
// so every pass goes twice over the line at 120 dpi (ESC * 1), which sends
// a byte for each column it prints, not a byte of nothing for each column
// between: the even columns, then the odd ones, moved right by one 1/240"
// column first (an ESC * 3 image of one empty column).
//
// Rows of paper below the last ink are not sent; a band without ink is only
// fed over. Each sweep is printed from the 1/60" step (ESC $) at or before
// its first dot of ink up to its last, the paper left of the picture
// skipped instead of sent as empty columns.
#include <algorithm>
#include <array>

#include "platform/printers/encoders.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace printers {
namespace {

constexpr uint8_t ESC = 0x1B;
constexpr int pinsPerHead = 8;
constexpr int stepsPerInch = 216; // ESC J units
constexpr int stepsPerBand = 24;  // a band is 8 pins x 1/72" = 24/216"
constexpr int largestFeed = 255;  // ESC J n takes one byte
constexpr int adjacentDotsForbiddenDpi = 240;
constexpr uint8_t doubleDensity = 1;     // ESC * 1, 120 dpi
constexpr uint8_t quadrupleDensity = 3;  // ESC * 3, 240 dpi
constexpr int positionStepsPerInch = 60; // ESC $ units

struct Interleave {
    int passes;
    std::array<int, 3> passOffsetSteps; // where each pass sits below the band's top
};

Interleave interleaveFor(int dotsPerInchDown) {
    if (dotsPerInchDown == stepsPerInch) return {3, {0, 1, 2}}; // a row a step
    if (dotsPerInchDown == 144) return {2, {0, 1, 0}};
    return {1, {0, 0, 0}};
}

uint8_t densityFor(int dotsPerInchAcross) {
    switch (dotsPerInchAcross) {
    case 60:
        return 0; // single density
    case 120:
        return 1; // double density
    default:
        return 3; // quadruple density, no adjacent dots
    }
}

void feed(PrintOutput& out, int steps) {
    while (steps > 0) {
        const int now = std::min(steps, largestFeed);
        out.put(ESC);
        out.put('J');
        out.put(static_cast<uint8_t>(now));
        steps -= now;
    }
}

// Moves the head to `sixtieths` 1/60" from the left margin (it is there
// after a carriage return when that is 0).
void moveAcross(PrintOutput& out, int sixtieths) {
    if (sixtieths == 0) return;
    out.put(ESC);
    out.put('$');
    out.putWordLE(static_cast<unsigned>(sixtieths));
}

void bitImage(PrintOutput& out, uint8_t density, const uint8_t* columns, int count) {
    out.put(ESC);
    out.put('*');
    out.put(density);
    out.putWordLE(static_cast<unsigned>(count));
    out.put(columns, static_cast<std::size_t>(count));
}

// The column bytes of a pass: bit 0x80 >> pin of column x set where the row
// of that pin has ink at x.
void gatherColumns(const std::array<const uint8_t*, pinsPerHead>& pinRows, int across,
                   uint8_t* columns) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; x + 16 <= across; x += 16) {
        __m128i column = zero;
        for (int pin = 0; pin < pinsPerHead; ++pin) {
            const __m128i dots = _mm_loadu_si128(
                reinterpret_cast<const __m128i*>(pinRows[static_cast<std::size_t>(pin)] + x));
            const __m128i paper = _mm_cmpeq_epi8(dots, zero);
            const __m128i bit = _mm_set1_epi8(static_cast<char>(0x80 >> pin));
            column = _mm_or_si128(column, _mm_andnot_si128(paper, bit));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(columns + x), column);
    }
#endif
    for (; x < across; ++x) {
        unsigned column = 0;
        for (int pin = 0; pin < pinsPerHead; ++pin)
            column |= static_cast<unsigned>(pinRows[static_cast<std::size_t>(pin)][x] != 0)
                      << (7 - pin);
        columns[x] = static_cast<uint8_t>(column);
    }
}

} // namespace

void encodeEpson9(const PrinterPage& page, const PrinterResolution& resolution, PrintOutput& out) {
    const Interleave interleave = interleaveFor(resolution.dotsPerInchDown);
    const int rowsPerBand = pinsPerHead * interleave.passes;
    const uint8_t density = densityFor(resolution.dotsPerInchAcross);
    const bool splitColumns = resolution.dotsPerInchAcross == adjacentDotsForbiddenDpi;
    const InkBounds ink = page.paperInk();
    // Columns right of the last ink are never printed: the rows are read
    // up to it.
    const int across = ink.empty() ? 0 : ink.right + 1;

    out.put(ESC);
    out.put('@');
    std::vector<uint8_t> rows(static_cast<std::size_t>(rowsPerBand) * across);
    std::vector<uint8_t> columns(across);
    std::vector<uint8_t> passColumns(across);
    int headSteps = 0; // where the head is, in 1/216" from the top of the paper

    if (!ink.empty()) {
        for (int bandTop = ink.top - ink.top % rowsPerBand; bandTop <= ink.bottom;
             bandTop += rowsPerBand) {
            const int bandRows = std::min(rowsPerBand, page.paperHeight() - bandTop);
            for (int r = 0; r < rowsPerBand; ++r) {
                uint8_t* row = rows.data() + static_cast<std::size_t>(r) * across;
                if (r < bandRows)
                    page.paperRowPart(bandTop + r, 0, across, row);
                else
                    std::fill(row, row + across, 0);
            }
            const int bandSteps = bandTop / rowsPerBand * stepsPerBand;
            for (int pass = 0; pass < interleave.passes; ++pass) {
                // Pin k of this pass prints band row pass + k * passes.
                std::array<const uint8_t*, pinsPerHead> pinRows;
                for (int pin = 0; pin < pinsPerHead; ++pin)
                    pinRows[static_cast<std::size_t>(pin)] =
                        rows.data() +
                        static_cast<std::size_t>(pass + pin * interleave.passes) * across;
                gatherColumns(pinRows, across, columns.data());
                int used = across;
                while (used > 0 && columns[used - 1] == 0) --used;
                if (used == 0) continue;
                const int target = bandSteps + interleave.passOffsetSteps[pass];
                feed(out, target - headSteps);
                headSteps = target;
                // Columns to a 1/60" step; the sweeps start at the step at
                // or before the pass's first ink.
                const int perStep = resolution.dotsPerInchAcross / positionStepsPerInch;
                int first = 0;
                while (columns[first] == 0) ++first;
                const int start = first / perStep * perStep;
                if (!splitColumns) {
                    moveAcross(out, start / perStep);
                    bitImage(out, density, columns.data() + start, used - start);
                    out.put('\r');
                    continue;
                }
                for (int parity = 0; parity < 2; ++parity) {
                    // The columns start + parity, start + parity + 2, ...
                    int count = 0;
                    for (int x = start + parity; x < used; x += 2) {
                        passColumns[static_cast<std::size_t>(count++)] = columns[x];
                    }
                    while (count > 0 && passColumns[static_cast<std::size_t>(count - 1)] == 0)
                        --count;
                    if (count == 0) continue;
                    moveAcross(out, start / perStep);
                    if (parity == 1) {
                        const uint8_t emptyColumn = 0;
                        bitImage(out, quadrupleDensity, &emptyColumn, 1);
                    }
                    bitImage(out, doubleDensity, passColumns.data(), count);
                    out.put('\r');
                }
            }
            if (!out.band()) return;
        }
    }
    out.endJob('@');
}

} // namespace printers
