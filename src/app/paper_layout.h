// A `mirl plot` laid out on paper: the settings given as lengths turned into
// the open printer's dots, the defaults of a picture at a size (a pattern
// of half the eye separation, a maximum elevation of a fifth of it), the
// setting rules and ranges checked in dots, and a picture that does not fit
// the printable part of the page refused with the largest width that does.
#pragma once

#include "app/plot_options.h"
#include "engine/sized_stereogram.h"

struct PaperLayout {
    bool sized = false; // --size: the sized stereogram; else the plot as ever
    SizedGeometry geometry;
    int patternDots = 0;
    int elevationDots = 0;
};

// What the next printer page is asked for by these options and the
// settings in force (PostScript's resolution, a two-colour picture without
// a texture at 1 bit a dot).
PrinterPageRequest paperPageRequest(const PlotOptions& options);

// With the printer open for `options` (their onPaperGeometry()): the
// layout, and for a plot that is not sized the settings in plotSettings
// in dots, the setting rules applied. False after the refusal's
// errorMessage.
bool layOutOnPaper(const PlotOptions& options, PaperLayout& layout);
