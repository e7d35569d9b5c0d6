// PCX import: a 256-colour PCX picture becomes an elevation file, each pixel's
// palette index its elevation (maxValue 255), behind a small progress window.
#pragma once

#include <cstdint>

// Converts the picture into outputName with dataSize bytes a sample (1 or 2;
// written into the header). Returns 1 on success, 0 on any failure; a failure
// after the output was created leaves it empty or partly written.
int16_t importPcx(const char* pictureName, const char* outputName, int16_t dataSize);
