// The PNG row filters undone (None, Sub, Up, Average, Paeth), in place, for
// pictures of one or two bytes a pixel (8- and 16-bit grey): the byte a
// filter predicts from is the one a pixel to the left (`pixelBytes` back)
// and the same byte of the row above. Sub and Up go sixteen bytes at a
// time where SSE2 is there (Sub's carry from block to block by SSSE3's
// byte shuffle where the processor has it); Average and Paeth take each byte from the one
// just made, so they go byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace png_unfilter {

inline constexpr uint8_t filterNone = 0, filterSub = 1, filterUp = 2, filterAverage = 3,
                         filterPaeth = 4;

// Undoes `filter` on the `bytes` bytes of `row`, `above` being the row
// above as it was decoded (all zero for the first row); false for a filter
// type beyond Paeth (the row is left as it was). pixelBytes is 1 or 2.
bool unfilterRow(uint8_t filter, uint8_t* row, const uint8_t* above, std::size_t bytes,
                 int pixelBytes);

// The same without SSSE3's byte shuffle (what a machine that lacks it
// runs), for the tests and the benchmark on machines that have it.
bool unfilterRowSse2(uint8_t filter, uint8_t* row, const uint8_t* above, std::size_t bytes,
                     int pixelBytes);

// The same, one byte at a time: the reference the vector code is tested
// and measured against.
bool unfilterRowScalar(uint8_t filter, uint8_t* row, const uint8_t* above, std::size_t bytes,
                       int pixelBytes);

} // namespace png_unfilter
