// The small "$$$" files in the current directory that the program shares
// with the printer drivers: "bgicnf.$$$", the drivers' configuration, which
// the program only deletes so that every printer plot starts from the
// driver's own settings, and "bgican.$$$", one byte 0xFF whose presence asks
// the driver to abandon the page (its name and byte are the drivers', in
// platform/graphics.h). Both lie in the printer exchange folder: the
// current directory unless a run named one of its own (graphics.h).
#pragma once

#include <cstdint>

inline constexpr const char* printerConfigFileName = "bgicnf.$$$";

// Deletes "bgicnf.$$$"; a missing file is no error. Shows nothing.
void deletePrinterConfig();
// Creates (or empties) "bgican.$$$" and writes the byte 0xFF: 1, or 0 when
// the file cannot be created. A write error is not detected.
int16_t cancelPrinting();
