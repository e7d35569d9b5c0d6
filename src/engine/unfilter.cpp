// Sub is a running sum along the row: sixteen bytes at once it is four
// shifted adds (a prefix sum at byte or pixel steps) plus the last pixel of
// the block before, broadcast. Up is a plain add of the row above.
#include "engine/unfilter.h"

#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
#endif

namespace png_unfilter {

namespace {

int absolute(int v) {
    const int sign = v >> 31;
    return (v ^ sign) - sign;
}

// Without a branch: the byte after the one just made waits on it, so a
// mispredicted branch would stall the whole row.
uint8_t paethPredictor(int left, int above, int aboveLeft) {
    const int toLeft = absolute(above - aboveLeft);
    const int toAbove = absolute(left - aboveLeft);
    const int toBoth = absolute(left + above - 2 * aboveLeft);
    const int useLeft = -static_cast<int>((toLeft <= toAbove) & (toLeft <= toBoth));
    const int useAbove = -static_cast<int>(toAbove <= toBoth);
    const int other = (above & useAbove) | (aboveLeft & ~useAbove);
    return static_cast<uint8_t>((left & useLeft) | (other & ~useLeft));
}

void subScalar(uint8_t* row, std::size_t from, std::size_t bytes, std::size_t pixelBytes) {
    for (std::size_t i = from < pixelBytes ? pixelBytes : from; i < bytes; ++i)
        row[i] = static_cast<uint8_t>(row[i] + row[i - pixelBytes]);
}

void upScalar(uint8_t* row, const uint8_t* above, std::size_t from, std::size_t bytes) {
    for (std::size_t i = from; i < bytes; ++i) row[i] = static_cast<uint8_t>(row[i] + above[i]);
}

// Average and Paeth keep the pixel to the left (and the one above it) in
// registers: read back from the row, each byte would wait for its own store.
template <int PixelBytes> void averageRow(uint8_t* row, const uint8_t* above, std::size_t bytes) {
    unsigned left[PixelBytes] = {};
    for (std::size_t i = 0; i + PixelBytes <= bytes; i += PixelBytes)
        for (int k = 0; k < PixelBytes; ++k) {
            left[k] = (row[i + k] + ((left[k] + above[i + k]) >> 1)) & 0xFF;
            row[i + k] = static_cast<uint8_t>(left[k]);
        }
}

template <int PixelBytes> void paethRow(uint8_t* row, const uint8_t* above, std::size_t bytes) {
    int left[PixelBytes] = {}, aboveLeft[PixelBytes] = {};
    for (std::size_t i = 0; i + PixelBytes <= bytes; i += PixelBytes)
        for (int k = 0; k < PixelBytes; ++k) {
            const int up = above[i + k];
            left[k] = (row[i + k] + paethPredictor(left[k], up, aboveLeft[k])) & 0xFF;
            aboveLeft[k] = up;
            row[i + k] = static_cast<uint8_t>(left[k]);
        }
}

#if defined(__SSE2__)
// The last pixel (byte or two bytes) of `v` in every place.
template <int PixelBytes> __m128i lastPixelEverywhere(__m128i v) {
    if constexpr (PixelBytes == 1) v = _mm_unpackhi_epi8(v, v);
    v = _mm_shufflehi_epi16(v, 0xFF);
    return _mm_unpackhi_epi64(v, v);
}

// One block of Sub: the running sum of its bytes (or pixels), plus the
// carry from the block before.
template <int PixelBytes> inline __m128i subBlock(__m128i v, __m128i carry) {
    if constexpr (PixelBytes == 1) v = _mm_add_epi8(v, _mm_slli_si128(v, 1));
    v = _mm_add_epi8(v, _mm_slli_si128(v, 2));
    v = _mm_add_epi8(v, _mm_slli_si128(v, 4));
    v = _mm_add_epi8(v, _mm_slli_si128(v, 8));
    return _mm_add_epi8(v, carry);
}

template <int PixelBytes> std::size_t subVector(uint8_t* row, std::size_t bytes) {
    __m128i carry = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 16 <= bytes; i += 16) {
        auto* at = reinterpret_cast<__m128i*>(row + i);
        const __m128i v = subBlock<PixelBytes>(_mm_loadu_si128(at), carry);
        _mm_storeu_si128(at, v);
        carry = lastPixelEverywhere<PixelBytes>(v);
    }
    return i;
}

// The same with the carry made by one byte shuffle instead of three: the
// carry is what each block waits on. Compiled for SSSE3 alone, called only
// where the processor has it.
template <int PixelBytes>
#if defined(__GNUC__)
__attribute__((target("ssse3")))
#endif
std::size_t
subVectorSsse3(uint8_t* row, std::size_t bytes) {
    // Where each place's byte of the last pixel stands.
    const __m128i lastPixel = PixelBytes == 1 ? _mm_set1_epi8(15) : _mm_set1_epi16(0x0F0E);
    __m128i carry = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 16 <= bytes; i += 16) {
        auto* at = reinterpret_cast<__m128i*>(row + i);
        const __m128i v = subBlock<PixelBytes>(_mm_loadu_si128(at), carry);
        _mm_storeu_si128(at, v);
        carry = _mm_shuffle_epi8(v, lastPixel);
    }
    return i;
}

bool hasSsse3() {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
#else
    return false;
#endif
}

std::size_t upVector(uint8_t* row, const uint8_t* above, std::size_t bytes) {
    std::size_t i = 0;
    for (; i + 16 <= bytes; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_add_epi8(v, b));
    }
    return i;
}
#endif

} // namespace

bool unfilterRowScalar(uint8_t filter, uint8_t* row, const uint8_t* above, std::size_t bytes,
                       int pixelBytes) {
    const auto step = static_cast<std::size_t>(pixelBytes);
    switch (filter) {
    case filterNone:
        return true;
    case filterSub:
        subScalar(row, 0, bytes, step);
        return true;
    case filterUp:
        upScalar(row, above, 0, bytes);
        return true;
    case filterAverage:
        if (pixelBytes == 1)
            averageRow<1>(row, above, bytes);
        else
            averageRow<2>(row, above, bytes);
        return true;
    case filterPaeth:
        if (pixelBytes == 1)
            paethRow<1>(row, above, bytes);
        else
            paethRow<2>(row, above, bytes);
        return true;
    default:
        return false;
    }
}

namespace {

bool unfilterRowWith(bool ssse3, uint8_t filter, uint8_t* row, const uint8_t* above,
                     std::size_t bytes, int pixelBytes) {
#if defined(__SSE2__)
    if (filter == filterSub) {
        std::size_t done = 0;
        if (ssse3)
            done = pixelBytes == 1 ? subVectorSsse3<1>(row, bytes) : subVectorSsse3<2>(row, bytes);
        else
            done = pixelBytes == 1 ? subVector<1>(row, bytes) : subVector<2>(row, bytes);
        subScalar(row, done, bytes, static_cast<std::size_t>(pixelBytes));
        return true;
    }
    if (filter == filterUp) {
        upScalar(row, above, upVector(row, above, bytes), bytes);
        return true;
    }
#else
    (void)ssse3;
#endif
    return unfilterRowScalar(filter, row, above, bytes, pixelBytes);
}

} // namespace

bool unfilterRow(uint8_t filter, uint8_t* row, const uint8_t* above, std::size_t bytes,
                 int pixelBytes) {
    return unfilterRowWith(hasSsse3(), filter, row, above, bytes, pixelBytes);
}

bool unfilterRowSse2(uint8_t filter, uint8_t* row, const uint8_t* above, std::size_t bytes,
                     int pixelBytes) {
    return unfilterRowWith(false, filter, row, above, bytes, pixelBytes);
}

} // namespace png_unfilter
