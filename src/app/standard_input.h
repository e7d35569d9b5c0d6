// A command's input file "-": standard input read to its end and kept as a
// file in a private folder of its own (mode 0700) under $TMPDIR or /tmp,
// for the readers that take a file by name. The copy is the run's until
// removeStandardInputCopy, which the commands call on every way out.
#pragma once

#include <string>

#include "app/option_table.h"

// Copies standard input into a new private folder, under a name that says
// what it holds (standard-input.png or .pcx by its first bytes, else .raw),
// and puts that name in `copied`. The complaint when it cannot.
Complaint copyStandardInput(std::string& copied);

// Removes the folder of the copy, if there is one.
void removeStandardInputCopy();
