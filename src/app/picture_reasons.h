// Why `mirl plot` cannot plot the file it was given, in words a user can
// act on: not there or not a file, a picture of a kind it does not read, a
// picture it reads that is damaged (and where). The setup screen keeps the
// system's own messages.
#pragma once

#include <string>

// Why the file cannot be read at all ("cannot read NAME: No such file or
// directory", "... Is a directory"), or "" when it is a file that opens.
// The name is looked up as the load looks it up (a DOS name, case ignored).
std::string unreadableFileReason(const std::string& name);

// Why the picture decoders refused the file at its start: a kind of
// picture the plot does not read (told by its first bytes: JPEG, GIF,
// netpbm ...), a PCX that is not a 256-colour one, a PNG damaged before its
// first row.
std::string refusedPictureReason(const std::string& name);

// A picture found damaged while it was plotted, at `row` (1 the top one)
// of its `rows`; a row past the last is its end.
std::string damagedPictureReason(const std::string& name, int row, int rows);
