// Text as a relief: the words shaped by HarfBuzz in a font fontconfig finds
// (or a font file), their outlines filled by FreeType with anti-aliased
// edges, as raised letters on a plane: the plane at 0, the letters' tops
// at 1, a bevel between them so the letters' edges are slopes, not cliffs
// (each dot's height from its distance to the letter's edge, an exact
// Euclidean distance transform). The lines ('\n' between them) are centred
// and fitted to the picture inside a margin of a twentieth of its width.
// Outlines are not hinted, so the same text in the same font gives the
// same relief at any size, only scaled.
#pragma once

#include <string>

#include "depth/height_field.h"

struct TextRequest {
    std::string text;
    std::string font = "DejaVu Sans:bold"; // a fontconfig pattern or a font file
    double bevelDots = -1; // the slope's width; < 0: a twentieth of the letters' size
};

// The relief in a picture of width x height dots (0 for either: from the
// other and the text's shape; both 0: defaultDepthWidth across).
bool makeTextRelief(const TextRequest& request, int width, int height, HeightField& field,
                    std::string& why);

// The font file and face index fontconfig gives for a pattern, or the
// pattern itself when it names a file. False with why.
bool findFontFile(const std::string& font, std::string& file, int& index, std::string& why);
