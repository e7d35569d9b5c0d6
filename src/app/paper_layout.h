// A `mirl plot` laid out on paper: the settings given as lengths turned into
// the open printer's dots, the defaults of a picture at a size (a pattern
// of half the eye separation, a maximum elevation of a fifth of it), the
// setting rules and ranges checked in dots, and a picture that does not fit
// the printable part of the page refused with the largest width that does.
#pragma once

#include "app/plot_options.h"
#include "engine/sized_stereogram.h"
#include "platform/printer_pages.h"

struct PaperLayout {
    bool sized = false; // --size: the sized stereogram; else the plot as ever
    SizedGeometry geometry;
    int patternDots = 0;
    int elevationDots = 0;
};

// What the next printer page is asked for by the recipe (PostScript's
// resolution, a two-colour picture without a texture at 1 bit a dot).
PrinterPageRequest paperPageRequest(const PlotRecipe& recipe);

// With the printer open for a recipe laid out on paper (its paper given;
// its pattern width and maximum elevation as the user gave them, in dots or
// 0): the layout, and for a plot that is not sized the settings in
// plotSettings in dots, the setting rules applied. False after the
// refusal's errorMessage.
bool layOutOnPaper(const PlotRecipe& recipe, PaperLayout& layout);
