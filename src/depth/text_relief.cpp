/*
 * Makes a height field from text in two rounds. makeTextRelief finds the font file, shapes the
 * text at a fixed measuring size and takes its ink box; from that come the picture's size and the
 * scale, and the text is shaped again at the final size. The glyphs are then rendered through
 * paintSpans into a coverage picture, which bevelled turns into heights. shapeLines and inkBox
 * both work at the size the face has at that moment, so the size must be set before them and stay
 * the same between them. FreeType, HarfBuzz and fontconfig objects sit in small owners that
 * release them on every return.
 */
#include "depth/text_relief.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "depth/text_libraries.h"
#include "depth/view.h"

namespace {

// The size the text is first shaped at, to measure it: pixels per em.
constexpr double measuringEm = 256;
// The margin around the text, a share of the picture's width.
constexpr double marginShare = 0.05;
// The letters stand a fifth of their em high; the default bevel is a
// twentieth of it wide.
constexpr double reliefShareOfEm = 0.2;
constexpr double bevelShareOfEm = 0.05;

// The libraries' objects, each given back with its own function.
struct FreeTypeLibrary {
    // The table must outlive the owner, which calls through it when destroyed. The null test
    // covers an initialisation that failed.
    const TextLibraries& t;
    FT_Library library = nullptr;
    ~FreeTypeLibrary() {
        if (library) t.FT_Done_FreeType(library);
    }
};
// Declared after its library, so that it is destroyed first: FT_Done_FreeType releases the faces
// still open, and a later FT_Done_Face would touch freed memory.
struct FreeTypeFace {
    const TextLibraries& t;
    FT_Face face = nullptr;
    ~FreeTypeFace() {
        if (face) t.FT_Done_Face(face);
    }
};
struct ShapedBuffer {
    const TextLibraries& t;
    hb_buffer_t* buffer = t.hb_buffer_create();
    ~ShapedBuffer() { t.hb_buffer_destroy(buffer); }
};
struct HarfBuzzFont {
    const TextLibraries& t;
    hb_font_t* font;
    ~HarfBuzzFont() { t.hb_font_destroy(font); }
};
struct FontPattern {
    const TextLibraries& t;
    FcPattern* pattern;
    ~FontPattern() {
        if (pattern) t.FcPatternDestroy(pattern);
    }
};
struct FontConfiguration {
    const TextLibraries& t;
    FcConfig* config;
    ~FontConfiguration() {
        if (config) t.FcConfigDestroy(config);
    }
};

// One glyph placed: its index and where its origin is, in 26.6 pixels
// (y up, the first line's baseline at 0).
struct PlacedGlyph {
    unsigned index;
    FT_Pos x, y;
};

// The lines shaped at the face's current size, one under the other.
std::vector<PlacedGlyph> shapeLines(const TextLibraries& t, FT_Face face, const std::string& text) {
    // The HarfBuzz font takes its scale from the face when it is created, so a new one is made on
    // each call, after the size is set.
    HarfBuzzFont font{t, t.hb_ft_font_create_referenced(face)};
    // The same hinting choice as where the outlines are loaded, so that advances and shapes agree.
    t.hb_ft_font_set_load_flags(font.font, FT_LOAD_NO_HINTING);
    std::vector<PlacedGlyph> glyphs;
    const FT_Pos lineAdvance = face->size->metrics.height;
    std::size_t start = 0;
    for (FT_Pos baseline = 0;; baseline -= lineAdvance) {
        // Without a further newline find gives npos, which min brings down to the text's end.
        // "A\nB" gives the ranges 0 to 1 and 2 to 3; an empty text is one line without glyphs.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        ShapedBuffer line{t};
        // The length is given, so no terminator is needed; the 0 and -1 make the whole line the
        // part to shape.
        t.hb_buffer_add_utf8(line.buffer, text.data() + start, static_cast<int>(end - start), 0,
                             -1);
        // Sets direction, script and language from the characters, so it must come after the text
        // is added and before shaping.
        t.hb_buffer_guess_segment_properties(line.buffer);
        t.hb_shape(font.font, line.buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* info = t.hb_buffer_get_glyph_infos(line.buffer, &count);
        const hb_glyph_position_t* at = t.hb_buffer_get_glyph_positions(line.buffer, &count);
        FT_Pos x = 0, y = 0;
        for (unsigned k = 0; k < count; ++k) {
            // After hb_shape the codepoint field holds a glyph index, no longer a character. The
            // offsets shift this glyph alone, while the advances below move the pen for those that
            // follow.
            glyphs.push_back(
                {info[k].codepoint, x + at[k].x_offset, baseline + y + at[k].y_offset});
            x += at[k].x_advance;
            y += at[k].y_advance;
        }
        if (end >= text.size()) break;
        start = end + 1;
    }
    return glyphs;
}

// The ink's box of the placed glyphs, in 26.6 pixels; false when none has ink.
bool inkBox(const TextLibraries& t, FT_Face face, const std::vector<PlacedGlyph>& glyphs,
            FT_BBox& box) {
    bool any = false;
    // Starts inside out, so the first glyph with ink sets all four sides.
    box = {std::numeric_limits<FT_Pos>::max(), std::numeric_limits<FT_Pos>::max(),
           std::numeric_limits<FT_Pos>::min(), std::numeric_limits<FT_Pos>::min()};
    for (const PlacedGlyph& g : glyphs) {
        // A glyph that does not load is left out of the box, and so is one without points, such as
        // a space; the rest still count.
        if (t.FT_Load_Glyph(face, g.index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) continue;
        if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_points == 0)
            continue;
        FT_BBox b;
        // The box of the control points: it may be larger than the curves themselves but does not
        // cut them.
        t.FT_Outline_Get_CBox(&face->glyph->outline, &b);
        box.xMin = std::min(box.xMin, b.xMin + g.x), box.yMin = std::min(box.yMin, b.yMin + g.y);
        box.xMax = std::max(box.xMax, b.xMax + g.x), box.yMax = std::max(box.yMax, b.yMax + g.y);
        any = true;
    }
    // A box without width or height is refused too, because the caller divides by both.
    return any && box.xMax > box.xMin && box.yMax > box.yMin;
}

// The coverage the spans give, the largest where glyphs overlap.
struct Coverage {
    // Row by row from the top, width times height values; owned by the caller.
    std::vector<float>* dots;
    int width, height;
};
// Called back by FT_Outline_Render with the spans of one scanline; user is the Coverage set in the
// raster parameters. In a picture 10 dots high, y = 0 lands in row 9.
void paintSpans(int y, int count, const FT_Span* spans, void* user) {
    const Coverage& c = *static_cast<Coverage*>(user);
    const int row = c.height - 1 - y; // FreeType's rows count up from the bottom
    if (row < 0 || row >= c.height) return;
    for (int k = 0; k < count; ++k)
        for (int x = std::max(0, int{spans[k].x}); x < std::min(c.width, spans[k].x + spans[k].len);
             ++x) {
            float& dot =
                (*c.dots)[static_cast<std::size_t>(row) * static_cast<std::size_t>(c.width) +
                          static_cast<std::size_t>(x)];
            // The larger value and not the sum, so dots that two glyphs share stay within 0 to 1.
            dot = std::max(dot, spans[k].coverage / 255.0f);
        }
}

// The squared distance of every sample to the nearest sample where f is 0,
// along one line (f: 0 or infinite), by the lower envelope of parabolas.
void distanceAlong(float* f, std::size_t n, std::size_t stride, std::vector<float>& line,
                   std::vector<int>& hull, std::vector<float>& bounds) {
    // The scratch vectors come from the caller so that their memory serves line after line.
    line.resize(n), hull.resize(n), bounds.resize(n + 1);
    // A copy, because f is overwritten below while the old values are still needed.
    for (std::size_t k = 0; k < n; ++k) line[k] = f[k * stride];
    int top = 0;
    hull[0] = 0;
    // Parabola hull[k] is the lowest from bounds[k] to bounds[k + 1]; the infinities at both ends
    // close the range.
    bounds[0] = -INFINITY, bounds[1] = INFINITY;
    for (int q = 1; q < static_cast<int>(n); ++q) {
        // An infinite parabola is nowhere the lowest, and subtracting two infinities would give
        // NaN.
        if (std::isinf(line[static_cast<std::size_t>(q)])) continue;
        for (;;) {
            const int p = hull[static_cast<std::size_t>(top)];
            // Just the entry put in for sample 0 can be infinite here; the first finite sample
            // takes its place.
            if (std::isinf(line[static_cast<std::size_t>(p)])) { // nothing below it yet
                hull[0] = q;
                top = 0;
                break;
            }
            // Where the two parabolas cross. For zeros at p = 0 and q = 4 that is 16 / 8 = 2, half
            // way.
            const float s = ((line[static_cast<std::size_t>(q)] + static_cast<float>(q * q)) -
                             (line[static_cast<std::size_t>(p)] + static_cast<float>(p * p))) /
                            static_cast<float>(2 * q - 2 * p);
            // The new parabola is already below the top one where that one's stretch begins, so
            // the top one is dropped and the one beneath it is tried.
            if (s <= bounds[static_cast<std::size_t>(top)] && top > 0) {
                --top;
                continue;
            }
            ++top;
            hull[static_cast<std::size_t>(top)] = q;
            bounds[static_cast<std::size_t>(top)] = s;
            break;
        }
        bounds[static_cast<std::size_t>(top) + 1] = INFINITY;
    }
    int h = 0;
    // Both q and the bounds rise, so h only moves forward. With zeros at 0 and 4 in a line of
    // five, the results are 0, 1, 4, 1, 0. A line without a finite sample stays infinite.
    for (int q = 0; q < static_cast<int>(n); ++q) {
        while (bounds[static_cast<std::size_t>(h) + 1] < static_cast<float>(q)) ++h;
        const int p = hull[static_cast<std::size_t>(h)];
        const float dq = static_cast<float>(q - p);
        f[static_cast<std::size_t>(q) * stride] = line[static_cast<std::size_t>(p)] + dq * dq;
    }
}

// Each dot's height: its distance to the letter's edge over the bevel.
void bevelled(const Coverage& c, double bevelDots, std::vector<float>& heights) {
    const auto w = static_cast<std::size_t>(c.width), h = static_cast<std::size_t>(c.height);
    std::vector<float> distance(w * h);
    // A dot at least half covered is inside and still to be measured; the others are the zeros
    // that distances are taken from.
    for (std::size_t k = 0; k < distance.size(); ++k)
        distance[k] = (*c.dots)[k] >= 0.5f ? INFINITY : 0.0f;
    std::vector<float> line;
    std::vector<int> hull;
    std::vector<float> bounds;
    for (std::size_t x = 0; x < w; ++x) distanceAlong(&distance[x], h, w, line, hull, bounds);
    // The rows start from the squared distances the columns left, so the two passes add up to the
    // Euclidean one: 4 down and 3 across give 16 + 9 = 25.
    for (std::size_t y = 0; y < h; ++y) distanceAlong(&distance[y * w], w, 1, line, hull, bounds);
    // A bevel under one dot counts as one, which rules out a division by zero and leaves the
    // anti-aliased rim as it is.
    const float perBevel = 1.0f / static_cast<float>(std::max(bevelDots, 1.0));
    heights.resize(w * h);
    for (std::size_t k = 0; k < heights.size(); ++k) {
        const float cover = (*c.dots)[k];
        // Inside, half a dot less than the distance to the nearest dot outside.
        const float edge = cover >= 0.5f ? std::max(cover, std::sqrt(distance[k]) - 0.5f) : cover;
        // With a bevel of 4 dots and the nearest outside dot 3 away, the height is (3 - 0.5) / 4 =
        // 0.625. If no dot is outside, the distance is infinite and the height is capped at 1.
        heights[k] = std::min(1.0f, edge * perBevel);
    }
}

} // namespace

bool findFontFile(const std::string& font, std::string& file, int& index, std::string& why) {
    struct stat status {};
    // A name with a slash, or one that exists relative to the working directory, is taken as a
    // file without asking fontconfig. A path with a slash is not tested here; a wrong one fails
    // when the face is opened.
    if (font.find('/') != std::string::npos || ::stat(font.c_str(), &status) == 0) {
        file = font;
        index = 0;
        return true;
    }
    const TextLibraries* t = textLibraries(why);
    if (!t) return false;
    // A configuration of our own, gone with the match: fontconfig's
    // default one would stay until the program ends.
    const FontConfiguration config{*t, t->FcInitLoadConfigAndFonts()};
    const FontPattern pattern{*t, t->FcNameParse(reinterpret_cast<const FcChar8*>(font.c_str()))};
    if (!config.config || !pattern.pattern) {
        why = "'" + font + "' is not a font name";
        return false;
    }
    // Both substitutions must be done before FcFontMatch: they add the configuration's rules and
    // the defaults for what the pattern leaves open.
    t->FcConfigSubstitute(config.config, pattern.pattern, FcMatchPattern);
    t->FcDefaultSubstitute(pattern.pattern);
    FcResult result = FcResultNoMatch;
    const FontPattern match{*t, t->FcFontMatch(config.config, pattern.pattern, &result)};
    FcChar8* path = nullptr;
    int face = 0;
    const bool found =
        match.pattern && t->FcPatternGetString(match.pattern, FC_FILE, 0, &path) == FcResultMatch;
    if (found) {
        // The path belongs to the matched pattern, so it is copied out before that is destroyed on
        // return.
        file = reinterpret_cast<const char*>(path);
        if (t->FcPatternGetInteger(match.pattern, FC_INDEX, 0, &face) != FcResultMatch) face = 0;
        index = face;
    }
    if (!found) why = "no font found for '" + font + "'";
    return found;
}

bool makeTextRelief(const TextRequest& request, int width, int height, HeightField& field,
                    std::string& why) {
    std::string file;
    int index = 0;
    if (!findFontFile(request.font, file, index, why)) return false;
    const TextLibraries* libraries = textLibraries(why);
    if (!libraries) return false;
    const TextLibraries& t = *libraries;
    FreeTypeLibrary library{t};
    FreeTypeFace face{t};
    // The order matters: the face needs the library, and the scalable test reads the face.
    // Bitmap-only fonts are turned away, since the relief is made from outlines.
    if (t.FT_Init_FreeType(&library.library) != 0 ||
        t.FT_New_Face(library.library, file.c_str(), index, &face.face) != 0 ||
        !FT_IS_SCALABLE(face.face)) {
        why = "cannot read the font " + file + " (an outline font)";
        return false;
    }
    // Measured at one size, then shaped again at the size that fits.
    t.FT_Set_Char_Size(face.face, 0, static_cast<FT_F26Dot6>(measuringEm * 64), 72, 72);
    FT_BBox box;
    if (!inkBox(t, face.face, shapeLines(t, face.face, request.text), box)) {
        why = "the text has no letters to show in " + file;
        return false;
    }
    const double inkWide = static_cast<double>(box.xMax - box.xMin) / 64,
                 inkHigh = static_cast<double>(box.yMax - box.yMin) / 64;
    if (width <= 0 && height <= 0) width = defaultDepthWidth;
    if (width <= 0)
        width = static_cast<int>(std::lround(height * inkWide / inkHigh / (1 - 2 * marginShare)));
    const double margin = marginShare * width;
    // For 1000 dots across and ink of 400 by 100, the margin is 50 and the height 900 * 100 / 400
    // + 100 = 325.
    if (height <= 0)
        height =
            static_cast<int>(std::lround((width - 2 * margin) * inkHigh / inkWide + 2 * margin));
    width = std::clamp(width, 1, largestDepthSide);
    height = std::clamp(height, 1, largestDepthSide);
    // The tighter direction decides, so the text keeps its proportions; in that example both give
    // 2.25 and an em of 576.
    const double fit = std::min((width - 2 * margin) / inkWide, (height - 2 * margin) / inkHigh);
    // The margin is a share of the width, so a low, wide picture can have no height left: 80 - 100
    // at 1000 by 80. Written this way the test would refuse NaN as well.
    if (!(fit > 0)) {
        why = "the picture is too small for the text";
        return false;
    }
    const double em = measuringEm * fit;
    t.FT_Set_Char_Size(face.face, 0, static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72);
    const std::vector<PlacedGlyph> glyphs = shapeLines(t, face.face, request.text);
    // Measured afresh, since the em was rounded to a 64th and the centring must use the positions
    // that will be drawn.
    if (!inkBox(t, face.face, glyphs, box)) {
        why = "the text has no letters to show at this size";
        return false;
    }
    // The ink centred on the picture (26.6 pixels, y up from its bottom).
    const FT_Pos shiftX = width * 32 - (box.xMin + box.xMax) / 2;
    const FT_Pos shiftY = height * 32 - (box.yMin + box.yMax) / 2;
    std::vector<float> coverage(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                                0.0f);
    Coverage painted{&coverage, width, height};
    for (const PlacedGlyph& g : glyphs) {
        if (t.FT_Load_Glyph(face.face, g.index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
            face.face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            continue;
        FT_Outline* outline = &face.face->glyph->outline;
        // Moves the outline in the face's glyph slot, which the next load overwrites, so each
        // glyph is shifted once and must be rendered before the next is loaded.
        t.FT_Outline_Translate(outline, g.x + shiftX, g.y + shiftY);
        FT_Raster_Params params{};
        // Direct mode hands the spans to paintSpans and needs no bitmap; with the clip flag they
        // are limited to clip_box, given in whole pixels.
        params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
        params.gray_spans = paintSpans;
        params.user = &painted;
        params.clip_box = {0, 0, width, height};
        t.FT_Outline_Render(library.library, outline, &params);
    }
    field.width = width;
    field.height = height;
    field.reliefDots = reliefShareOfEm * em;
    // A negative bevel picks the default, 28.8 dots for an em of 576; 0 is taken as asked.
    bevelled(painted, request.bevelDots >= 0 ? request.bevelDots : bevelShareOfEm * em,
             field.heights);
    return true;
}
