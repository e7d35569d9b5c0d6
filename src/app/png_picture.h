// A display's picture as a PNG file: a palette PNG of the colours the
// picture uses (in index order), at the smallest bit depth that holds them
// (1, 2, 4 or 8), each dot the colour the display shows for it; a picture
// with true-colour dots as an 8-bit RGB PNG.
#pragma once

#include <string>

#include "platform/graphics.h"

// Writes the picture to the host path `path`. A regular file (or a name for
// a new one) is written beside it under a temporary name and renamed over
// it once complete, so a failure leaves no partial file and the old one as
// it was; anything else (a device, a pipe) is written in place. False, with
// the reason in *why, when the picture could not be written; false too when
// a quit is requested while it is written (nothing is left of the new file).
bool writePalettePng(const std::string& path, const DisplayPicture& picture, std::string* why);
