// What a PNG reader keeps of the chunks beside the picture. libpng
// allocates a chunk's declared length before it reads it, so a few bytes
// that declare a 2 GB text would cost 2 GB: every reader bounds those
// chunks alike. The map import tells libpng to skip them unread; the
// simplified reader (colours, textures) cannot be told, so its file is read
// through a filter that drops them from the stream before libpng sees them.
#pragma once

#include <png.h>

#include <cstdio>

// The largest chunk beside the picture that is read, and how many are.
constexpr png_alloc_size_t largestAncillaryBytes = png_alloc_size_t{64} << 10;
constexpr png_uint_32 mostAncillaryChunks = 16;

// A stream of the PNG in `source` (at its start) without the ancillary
// chunks past those bounds, skipped unread (the critical ones, and the
// small ancillary ones that say how to show the colours, pass unchanged).
// Closing it leaves `source` open. nullptr when no stream could be made.
FILE* openBoundedPngStream(FILE* source);
