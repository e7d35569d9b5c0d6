// A command's private folder and its input file "-". The folder (mode 0700,
// under $TMPDIR or /tmp) is made when first needed and holds what the run
// keeps beside it and nobody else may see: standard input's copy, for the
// readers that take a file by name, and `mirl plot`'s exchange files with
// the printer drivers. It is the run's until removeRunFolder, which the
// commands call on every way out.
#pragma once

#include <string>

#include "app/option_table.h"

// The run's folder, made now if there is none yet; the complaint when it
// cannot be made.
Complaint makeRunFolder();
// The folder's path ("" while there is none).
const std::string& runFolder();

// Copies standard input into the run's folder, under a name that says what
// it holds (standard-input.png or .pcx by its first bytes, else .raw), and
// puts that name in `copied`. The copy is written a block at a time as it
// is read, so memory holds one block, and input past the largest that can
// be plotted is refused. The complaint when it cannot.
Complaint copyStandardInput(std::string& copied);

// Removes the folder and all it holds, if there is one.
void removeRunFolder();
