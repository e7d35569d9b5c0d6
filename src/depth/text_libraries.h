// FreeType, HarfBuzz and fontconfig bound at run time, for the text relief
// alone: the program links none of them. Debian's HarfBuzz brings GLib and
// Graphite with it, and the three cost every start of the program about
// 1.3 MB and 0.7 million instructions that only a map of text needs; the
// first text made loads them now ("libfreetype.so.6", "libharfbuzz.so.0",
// "libfontconfig.so.1", the libraries' own sonames) and looks up every
// function below at once. The binding holds or fails as a whole, with the
// loader's text. The call sites include the libraries' headers for their
// types and call through the binding; a new function needs its line here.
#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb-ft.h>
#include <hb.h>

#include <string>

#define MIRL_TEXT_FUNCTIONS(F)                                                                     \
    F(freetype, FT_Init_FreeType)                                                                  \
    F(freetype, FT_Done_FreeType)                                                                  \
    F(freetype, FT_New_Face)                                                                       \
    F(freetype, FT_Done_Face)                                                                      \
    F(freetype, FT_Set_Char_Size)                                                                  \
    F(freetype, FT_Load_Glyph)                                                                     \
    F(freetype, FT_Outline_Get_CBox)                                                               \
    F(freetype, FT_Outline_Translate)                                                              \
    F(freetype, FT_Outline_Render)                                                                 \
    F(harfbuzz, hb_ft_font_create_referenced)                                                      \
    F(harfbuzz, hb_ft_font_set_load_flags)                                                         \
    F(harfbuzz, hb_font_destroy)                                                                   \
    F(harfbuzz, hb_buffer_create)                                                                  \
    F(harfbuzz, hb_buffer_destroy)                                                                 \
    F(harfbuzz, hb_buffer_add_utf8)                                                                \
    F(harfbuzz, hb_buffer_guess_segment_properties)                                                \
    F(harfbuzz, hb_shape)                                                                          \
    F(harfbuzz, hb_buffer_get_glyph_infos)                                                         \
    F(harfbuzz, hb_buffer_get_glyph_positions)                                                     \
    F(fontconfig, FcInitLoadConfigAndFonts)                                                        \
    F(fontconfig, FcConfigDestroy)                                                                 \
    F(fontconfig, FcNameParse)                                                                     \
    F(fontconfig, FcPatternDestroy)                                                                \
    F(fontconfig, FcConfigSubstitute)                                                              \
    F(fontconfig, FcDefaultSubstitute)                                                             \
    F(fontconfig, FcFontMatch)                                                                     \
    F(fontconfig, FcPatternGetString)                                                              \
    F(fontconfig, FcPatternGetInteger)

// The functions, each under its own name and type.
struct TextLibraries {
#define MIRL_TEXT_POINTER(library, name) decltype(&::name) name = nullptr;
    MIRL_TEXT_FUNCTIONS(MIRL_TEXT_POINTER)
#undef MIRL_TEXT_POINTER
};

// The bound functions (loaded at the first call, kept to the end), or
// nullptr with the loader's one line in why.
const TextLibraries* textLibraries(std::string& why);
