// The sixel encoder for palette frames. A sixel line covers six dot rows;
// for each colour present in the line the encoder writes one pass across it
// (a sixel character per column: which of the six dots get the colour), the
// passes joined by "$" (back to the line's start), the lines by "-"; runs of
// equal characters and the gaps between a colour's columns go out as
// repeats ("!n?"). A band of few colours (a two-colour stereogram) builds
// each colour's pass as a row of sixels and writes its runs; a band of many
// builds, in one scan of the dots, per colour the list of the columns where
// it appears (an entry pool reused for every line), so the cost follows the
// dots, not dots x colours.
#include <array>
#include <cstring>

#include "platform/terminal_picture/picture_encoders.h"

namespace {

constexpr int sixelRows = 6;
constexpr char sixelBase = '?';   // 63: the character of a sixel with no dot set
constexpr int shortestRepeat = 4; // "!n?" is shorter than the characters from 4 on
constexpr int fewColours = 16;    // up to this many in a band: a sixel row per colour

void appendRun(std::string& out, char sixel, int count) {
    if (count >= shortestRepeat) {
        out.push_back('!');
        appendDecimal(out, static_cast<uint32_t>(count));
        out.push_back(sixel);
    } else {
        out.append(static_cast<std::size_t>(count), sixel);
    }
}

// A channel 0..255 in the percent sixel colour registers take, rounded.
uint32_t percentOf(uint32_t channel) {
    return (channel * 100 + 127) / 255;
}

} // namespace

void SixelEncoder::encodeBand(const FrameBuffer& frame, const Palette& palette, int scale,
                              int firstRow, int rowCount, std::string& out) {
    const int width = frame.width;
    const int scaledWidth = width * scale;
    const int endRow = firstRow + rowCount;
    entries_.resize(static_cast<std::size_t>(width) * sixelRows);

    // The registers the band uses, defined once at its start.
    std::array<bool, 256> used{};
    for (int row = firstRow / scale; row <= (endRow - 1) / scale; ++row) {
        const uint8_t* dots = &frame.pixels[static_cast<std::size_t>(row) * width];
        for (int x = 0; x < width; ++x) used[dots[x]] = true;
    }
    // Transparent background (P2=1), square dots ("1;1), the band's size.
    out += "\033P0;1;0q\"1;1;";
    appendDecimal(out, static_cast<uint32_t>(scaledWidth));
    out.push_back(';');
    appendDecimal(out, static_cast<uint32_t>(rowCount));
    for (int colour = 0; colour < 256; ++colour) {
        if (!used[colour]) continue;
        out.push_back('#');
        appendDecimal(out, static_cast<uint32_t>(colour));
        out += ";2;";
        appendDecimal(out, percentOf(palette[colour] >> 16 & 0xFF));
        out.push_back(';');
        appendDecimal(out, percentOf(palette[colour] >> 8 & 0xFF));
        out.push_back(';');
        appendDecimal(out, percentOf(palette[colour] & 0xFF));
    }

    int colourCount = 0;
    for (bool inBand : used) colourCount += inBand;
    if (colourCount <= fewColours) masks_.resize(static_cast<std::size_t>(width) * 256);
    for (int lineTop = firstRow; lineTop < endRow; lineTop += sixelRows) {
        // The frame row under each of the line's six dot rows (null: below the band).
        std::array<const uint8_t*, sixelRows> rows{};
        for (int r = 0; r < sixelRows; ++r)
            if (lineTop + r < endRow)
                rows[r] = &frame.pixels[static_cast<std::size_t>((lineTop + r) / scale) * width];
        if (colourCount <= fewColours)
            encodeLineByMasks(rows.data(), width, scale, out);
        else
            encodeLineByLists(rows.data(), width, scale, out);
        if (lineTop + sixelRows < endRow) out.push_back('-');
    }
    out += "\033\\";
}

void SixelEncoder::encodeLineByMasks(const uint8_t* const* rows, int width, int scale,
                                     std::string& out) {
    coloursInLine_.clear();
    uint8_t* const masks = masks_.data();
    for (int r = 0; r < sixelRows && rows[r]; ++r) {
        const uint8_t bit = static_cast<uint8_t>(1u << r);
        const uint8_t* dots = rows[r];
        for (int x = 0; x < width; ++x) {
            const uint8_t colour = dots[x];
            if (!inLine_[colour]) [[unlikely]] {
                inLine_[colour] = 1;
                coloursInLine_.push_back(colour);
            }
            masks[static_cast<std::size_t>(colour) * width + x] |= bit;
        }
    }
    for (std::size_t c = 0; c < coloursInLine_.size(); ++c) {
        const uint8_t colour = coloursInLine_[c];
        inLine_[colour] = 0;
        uint8_t* sixels = &masks_[static_cast<std::size_t>(colour) * width];
        if (c > 0) out.push_back('$');
        out.push_back('#');
        appendDecimal(out, static_cast<uint32_t>(colour));
        int end = width;
        while (end > 0 && sixels[end - 1] == 0) --end; // no gap at the end
        for (int x = 0; x < end;) {
            const uint8_t bits = sixels[x];
            int runEnd = x + 1;
            while (runEnd < end && sixels[runEnd] == bits) ++runEnd;
            appendRun(out, static_cast<char>(sixelBase + bits), (runEnd - x) * scale);
            x = runEnd;
        }
        std::memset(sixels, 0, static_cast<std::size_t>(width));
    }
}

void SixelEncoder::encodeLineByLists(const uint8_t* const* rows, int width, int scale,
                                     std::string& out) {
    coloursInLine_.clear();
    std::fill(lastX_.begin(), lastX_.end(), -1);
    int usedEntries = 0;
    for (int x = 0; x < width; ++x) {
        for (int r = 0; r < sixelRows; ++r) {
            if (!rows[r]) break;
            const uint8_t colour = rows[r][x];
            const uint8_t bit = static_cast<uint8_t>(1u << r);
            if (lastX_[colour] == x) {
                entries_[tail_[colour]].bits |= bit;
                continue;
            }
            const int index = usedEntries++;
            entries_[index] = {x, -1, bit};
            if (lastX_[colour] < 0) {
                head_[colour] = index;
                coloursInLine_.push_back(colour);
            } else {
                entries_[tail_[colour]].next = index;
            }
            tail_[colour] = index;
            lastX_[colour] = x;
        }
    }

    for (std::size_t c = 0; c < coloursInLine_.size(); ++c) {
        const uint8_t colour = coloursInLine_[c];
        if (c > 0) out.push_back('$');
        out.push_back('#');
        appendDecimal(out, static_cast<uint32_t>(colour));
        int column = 0; // the next frame column the pass would paint
        for (int e = head_[colour]; e >= 0;) {
            const Entry& first = entries_[e];
            if (first.x > column) appendRun(out, sixelBase, (first.x - column) * scale);
            // Neighbouring columns with the same dots make one run.
            int runEnd = first.x + 1;
            int next = first.next;
            while (next >= 0 && entries_[next].x == runEnd && entries_[next].bits == first.bits) {
                ++runEnd;
                next = entries_[next].next;
            }
            appendRun(out, static_cast<char>(sixelBase + first.bits), (runEnd - first.x) * scale);
            column = runEnd;
            e = next;
        }
    }
}
