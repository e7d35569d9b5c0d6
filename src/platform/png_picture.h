// The picture of a display written as a PNG file: whole from its frame, or
// row by row as its rows are made.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics.h"

// Writes a display's picture to the host path `path` as a palette PNG of
// the colours the picture uses (in index order), at the smallest bit depth
// that holds them (1, 2, 4 or 8), each dot the colour the display shows for
// it; a picture with true-colour dots as an 8-bit RGB PNG. A regular file (or a name for a new one)
// is written beside it under a temporary name and renamed over it once complete, so a failure
// leaves no partial file and the old one as it was; anything else (a device, a pipe) is written in
// place. False, with the reason in *why, when the picture could not be written; false too when a
// quit is requested while it is written (nothing is left of the new file).
bool writePalettePng(const std::string& path, const DisplayPicture& picture, std::string* why);

// The same picture written row by row as its rows are made, its colours
// said before the first: the bytes writePalettePng writes when `colours`
// are the indices the rows use. The rows' own indices are noted
// (usedColours), so that the caller can tell, once all are written,
// whether the file says them right; one it does not keep is abandoned.
// A writer destroyed before finish leaves nothing of the new file.
class PalettePngWriter {
  public:
    PalettePngWriter();
    PalettePngWriter(const PalettePngWriter&) = delete;
    PalettePngWriter& operator=(const PalettePngWriter&) = delete;
    ~PalettePngWriter();
    // Opens the file as writePalettePng does and writes the header: the
    // colours marked in `colours`, in index order, as `palette` gives them.
    bool begin(const std::string& path, int width, int height, const uint32_t* palette,
               const std::array<bool, 256>& colours, std::string* why);
    // The same for an RGB picture when `trueColour` (the picture's dots as
    // DisplayPicture's trueColour says, the indices' colours from `palette`).
    bool begin(const std::string& path, int width, int height, const uint32_t* palette,
               const std::array<bool, 256>& colours, bool trueColour, std::string* why);
    // The next row's `width` dots (and an RGB picture's true colours of
    // them); false once writing failed or a quit was requested (then finish
    // fails too).
    bool writeRow(const uint8_t* dots, const uint32_t* trueColour = nullptr);
    // False once a row or the header could not be written.
    bool good() const;
    // The indices of the rows written so far (none when not noted).
    const std::array<bool, 256>& usedColours() const;
    // Whether writeRow notes the rows' indices for usedColours: it does
    // unless told otherwise (a caller that knows them all spares the work).
    void noteUsedColours(bool note) { notingColours = note; }
    // A picture of 16-bit grey samples instead (a depth map), opened as
    // the palette pictures are, and its rows (writeRow is not for it).
    bool beginGrey16(const std::string& path, int width, int height, std::string* why);
    bool writeGreyRow(const uint16_t* samples);
    // The end written and the file put in its place; false with the reason.
    bool finish(std::string* why);
    // Nothing is left of the new file (one written in place keeps what it got).
    void abandon();

  private:
    struct State;
    // The file opened, before the header.
    bool open(const std::string& path, int width, int height, std::string* why);
    // The row, the compressor and the header (grey16: a 16-bit grey one);
    // false with the reason, the file abandoned.
    bool startRows(uint8_t filter, bool grey16, int height, std::string* why);
    std::unique_ptr<State> state;
    bool notingColours = true;
};
