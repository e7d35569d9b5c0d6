// Decoders for the printer languages that no program here reads: Epson
// ESC/P bit images and HP PCL raster graphics, written from the printers'
// command references and proven on netpbm's encoders (decoder_proof_test).
// Plus a scanner of ESC/P2 raster streams that finds where each band of
// ESC . graphics sits (escp2topbm gives the dots, but not their places),
// and one of PaintJet streams that finds where the compression mode
// changes (pjtoppm reads one mode a page).
// Each is a pure function over the bytes; what it does not know is an error.
#pragma once

#include <array>
#include <set>
#include <string>
#include <vector>

#include "raster.h"

namespace printertest {

struct EscPResult {
    Raster dots;               // ink bits, in columns of dotsPerInchAcross
    int density = -1;          // m of the bit images (the last one seen)
    std::set<int> densities;   // every m seen
    bool adjacentDots = false; // side by side in an image of m 2 or 3, which drop them
    int passes = 0;            // ESC * commands
    bool formFeed = false;
    std::string error;
};
// Rows of the result are 1/dotsPerInchDown" apart: a dot 1/216" units down
// lands on the nearest row. Columns are 1/dotsPerInchAcross" apart (0: the
// last image's density); the head's place across follows the images' own
// densities and ESC $ (1/60").
EscPResult decodeEscP(const std::string& bytes, int dotsPerInchDown, int dotsPerInchAcross = 0);

struct PclResult {
    Raster dots;                   // ink bits, rows from the start of the raster
    int resolution = 0;            // ESC *t#R
    int rasterWidth = 0;           // ESC *r#S (0 when not given)
    int pageSize = -1;             // ESC &l#A
    int orientation = -1;          // ESC &l#O
    int topMargin = -1;            // ESC &l#E, in lines (-1: not given)
    int startX = 0, startY = 0;    // the cursor at ESC *r1A, in 1/300"
    std::vector<int> compressions; // every ESC *b#M value, in order
    bool ended = false;            // ESC *rB or ESC *rC seen
    std::string error;
};
PclResult decodePcl(const std::string& bytes);

// Where a LaserJet prints the decoded raster: the physical sheet of
// `sheetWidth` x `sheetHeight` dots at the raster's resolution, the raster
// placed at the cursor it started from, counted from the logical page
// (`logicalOffset_1200` in from the sheet's left edge, in 1/1200") and from
// the top margin (1/2" by default, else the lines of ESC &l#E at 6 lines an
// inch); what falls outside the logical page is not printed.
Raster pclSheet(const PclResult& decoded, int sheetWidth, int sheetHeight, int logicalOffset_1200);

struct EscP2Band {
    int row = 0; // absolute vertical position (ESC ( V) in units
    int compression = 0;
    int unitsDown = 0; // v and h of ESC ., in 1/3600"
    int unitsAcross = 0;
    int rows = 0;
    int width = 0;
};
struct EscP2Scan {
    std::vector<EscP2Band> bands;
    int unit = 0;       // ESC ( U, in 1/3600"
    int pageLength = 0; // ESC ( C
    bool graphicsMode = false;
    bool formFeed = false;
    std::string error;
};
EscP2Scan scanEscP2(const std::string& bytes);

// Where the compression mode of a PaintJet raster stream changes, and what
// each row sends; pjtoppm decodes the dots (one mode at a time). Only the
// commands the PaintJet pages use are known: ESC E, ESC *t#R, ESC *r#S,
// #T, #U (3 planes), #A, ESC *rB, ESC *b#M, #V, #W and form feeds.
struct PaintJetStretch {
    int mode = 0;
    int firstRow = 0;
    std::size_t rowsAt = 0, rowsEnd = 0; // its rows' commands and data
};
struct PaintJetScan {
    std::size_t firstModeAt = 0;                        // where the first ESC *b#M starts
    std::vector<PaintJetStretch> stretches;             // one per ESC *b#M, in order
    std::vector<std::array<std::size_t, 3>> planeBytes; // of each row sent
    int rasterWidth = 0;                                // ESC *r#S
    std::string error;
};
PaintJetScan scanPaintJet(const std::string& bytes);

// The PaintJet page as pjtoppm shows it, in RGB at the raster width, one
// row for each row sent. pjtoppm decodes every row in the last mode it was
// given, so the page goes to it cut at each mode command: each stretch of
// one mode is a page of its own behind the job's header, and the rows of
// the stretches are stacked. An error as well where a mode command repeats
// the mode in force or has no rows after it.
struct PaintJetPage {
    Raster rgb;
    std::string error;
};
PaintJetPage readPaintJetPage(const std::string& bytes);

// Run-length decoders, for tests of the shared codes.
std::vector<uint8_t> unpackBits(const std::vector<uint8_t>& code, std::size_t& used,
                                std::size_t limit = SIZE_MAX);

} // namespace printertest
