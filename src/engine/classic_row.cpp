// The classic synthesis of a row. Every access stays inside the row whatever
// the file holds: elevations are clamped to 0..maxValue before they are
// scaled, and a source cell past the row's end is taken from its last cell.
#include "engine/classic_row.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/colour_source.h"
#include "engine/engine_state.h"

namespace {

// The depth shift of every cell value, made for the plot's maxValue and
// maximum elevation and kept until they change: the synthesis looks a shift
// up instead of dividing for each cell. The table is indexed by the cell's
// 16 bits as unsigned, so that the clamping to 0..maxValue is in the table
// too: negative values (32768 and up) shift by 0, values above maxValue by
// the shift of maxValue. All zero at start (maxValue 0: not made yet, as a
// plot's maxValue is at least 1), so the table is zero-filled storage that
// takes no room in the program file.
struct DepthShifts {
    int32_t maxValue = 0;
    int32_t elevation = 0;
    std::array<int16_t, 65536> shiftOf{};
};
DepthShifts depthShiftTable;

// The table for maxValue 1..32767 and elevation 0..32767. The quotients
// e * elevation / maxValue are counted up as e grows, the remainder carried,
// so that building the table takes no division either: the same integers
// as the division.
const int16_t* depthShifts(int32_t maxValue, int32_t elevation) {
    DepthShifts& table = depthShiftTable;
    if (table.maxValue != maxValue || table.elevation != elevation) {
        int32_t quotient = 0, remainder = 0; // e * elevation = quotient * maxValue + remainder
        for (int32_t e = 0; e <= maxValue; ++e) {
            table.shiftOf[static_cast<std::size_t>(e)] = static_cast<int16_t>(quotient);
            remainder += elevation;
            while (remainder >= maxValue) {
                remainder -= maxValue;
                ++quotient;
            }
        }
        const int16_t largest = table.shiftOf[static_cast<std::size_t>(maxValue)];
        std::fill(table.shiftOf.begin() + maxValue + 1, table.shiftOf.begin() + 32768, largest);
        std::fill(table.shiftOf.begin() + 32768, table.shiftOf.end(), int16_t{0});
        table.maxValue = maxValue;
        table.elevation = elevation;
    }
    return table.shiftOf.data();
}

} // namespace

void turnDepthInsideOut(int16_t* row, int cells, int maxValue) {
    const auto top = static_cast<int16_t>(std::clamp(maxValue, 1, 32767));
    for (int k = 0; k < cells; ++k)
        row[k] = static_cast<int16_t>(top - std::clamp<int16_t>(row[k], 0, top));
}

void centreDepthRow(int16_t* row, int16_t width, int16_t half) {
    centreDepthRowIn(row, rowBufferCells, width, half);
}

void centreDepthRowIn(int16_t* row, int cells, int width, int half) {
    const int shift = std::clamp<int>(half, 0, cells);
    const int samples = std::clamp<int>(width, 0, cells - shift);
    std::memmove(row + shift, row, static_cast<std::size_t>(samples) * sizeof *row);
    // The cells that moved out on the right come back in on the left.
    std::memmove(row, row + samples, static_cast<std::size_t>(shift) * sizeof *row);
}

void synthesiseRow(int16_t* row, int16_t end, int16_t start, int16_t maxElevation) {
    synthesiseRowIn(row, rowBufferCells, end, start, maxElevation, elevationHeader.maxValue);
}

void synthesiseRowIn(int16_t* row, int cells, int end, int start, int maxElevation, int maxValue) {
    const int32_t top = std::clamp(maxValue, 1, 32767);
    const int32_t elevation = std::clamp(maxElevation, 0, 32767);
    const int16_t* shiftOf = depthShifts(top, elevation);
    const int last = std::min<int>(end, cells);
    int i = std::max<int>(start, 0);
    // Up to `safe` no source can lie past the buffer's last cell, whatever
    // the cell holds: the largest shift is the shift of maxValue.
    const int safe = std::min<int>(last, cells + start - shiftOf[top]);
    // A cell that is its own source (shifted by the whole pattern, or at the
    // buffer's end) keeps its elevation as its colour: clamped, as for its
    // shift, so that a sample out of range draws what maxValue would.
    const auto colourOf = [&](int cell, int32_t source) {
        return source == cell ? std::clamp<int16_t>(row[cell], 0, static_cast<int16_t>(top))
                              : row[source];
    };
    for (; i < safe; ++i) row[i] = colourOf(i, i - start + shiftOf[static_cast<uint16_t>(row[i])]);
    for (; i < last; ++i) {
        const int32_t source =
            std::min<int32_t>(i - start + shiftOf[static_cast<uint16_t>(row[i])], cells - 1);
        row[i] = colourOf(i, source);
    }
}

void fillStrip(ColourSource& colours, int y, int16_t* row, int count) {
    for (int x = 0; x < count; ++x) row[x] = colours.colourAt(x, y);
}
