// What a single-image stereogram holds, for wall-eyed viewing: the repeat
// of its background found from the picture, and each pixel's separation
// found by matching small windows on its two sides, drawn as grey levels.
// Works on any program's pictures, in any number of colours or a texture:
// colours are compared by how far apart they are, not for equality.
#pragma once

#include <cstdint>
#include <vector>

// A picture as colours 0xRRGGBB, row by row.
struct ColourPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> colours;
};

// A grey picture of the same size: 0 farthest found to 255 nearest found,
// 0 too where nothing matches; `found` tells the two apart (1 where a
// separation was found, 0 where the pixel matched nothing); `matched`
// counts the pixels found.
struct DepthPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> greys;
    std::vector<uint8_t> found;
    long matched = 0;
};

// The repeat of the background found from the picture: the farthest level's
// separation (the largest one that is not the sum of two nearer ones), or 0
// when the picture is too narrow or nothing repeats. `rival` is another
// repeat the picture fits about as well (half or twice it, or a second level
// farther than twice the nearest): then `width` is not to be trusted.
struct PictureRepeat {
    int width = 0;
    int rival = 0;
};
PictureRepeat findRepeat(const ColourPicture& picture);

// findRepeat's width when it has no rival, else 0.
int findPatternWidth(const ColourPicture& picture);

// Each pixel's separation, searched from half the pattern width up to the
// pattern width and a little beyond, to an eighth of a dot: `eighths` 0
// where nothing matches, else the separation is lowest - 1 + eighths / 8.
struct RevealedSeparations {
    int repeat = 0; // the pattern width searched about
    int lowest = 0;
    std::vector<uint16_t> eighths;
};
// patternWidth 0: found with findPatternWidth. 0 everywhere when no repeat
// is found (or the colours are not width x height).
RevealedSeparations revealSeparations(const ColourPicture& picture, int patternWidth);

// The separations as grey levels (smaller separations nearer, brighter;
// for a stereogram made to be viewed cross-eyed, larger ones).
DepthPicture revealDepth(const ColourPicture& picture, int patternWidth, bool crossEyed = false);
