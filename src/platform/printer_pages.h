// What the program asks of the printer drivers beyond the graphics library:
// a page at a resolution and in the colours the picture needs, the page's
// printable part, rows made as the printer takes them, where the job goes,
// and what became of it. The setup screen never calls these; without them
// every page is as its mode makes it.
#pragma once

#include <cstdint>
#include <string>

// Lengths on paper are in micrometres; an inch is this many.
inline constexpr long micrometresPerInch = 25400;

// What the next printer page is asked to be. It holds for the next
// initgraph alone and is forgotten there.
struct PrinterPageRequest {
    // PostScript: the page at this many dots per inch each way (72 to 2400);
    // 0 keeps the mode's. Printers of a fixed grid ignore it.
    int dotsPerInch = 0;
    // The picture holds only paper (0) and one colour of ink: a language that
    // can says so with 1 bit a dot (PostScript).
    bool twoColours = false;
    // The picture takes true-colour rows (PostScript: an RGB image).
    bool trueColour = false;
    // Ink beyond the part of the sheet every printer prints on (a quarter
    // inch in from its edges) is not sent, and counted (printerLostColumns);
    // a LaserJet always prints its logical page alone.
    bool clipToPrintable = false;
};
void requestPrinterPage(const PrinterPageRequest& request);

// The open printer's page, in the picture's coordinates (x to the right,
// y down, as getmaxx and getmaxy count; in landscape the paper's down is
// the picture's across): dots per inch along each axis, the paper's name
// ("a4", "letter", "210x297mm") and the rectangle every printer can print
// on (a quarter inch in from each edge), corners included.
struct PrinterPageFacts {
    int dotsPerInchX = 0;
    int dotsPerInchY = 0;
    const char* paperName = "";
    int printableLeft = 0, printableTop = 0, printableRight = -1, printableBottom = -1;
};
// False when no printer is open.
bool getprinterpage(PrinterPageFacts* facts);

// The rows of a picture made on demand, top row first.
struct PictureRows {
    virtual ~PictureRows() = default;
    // Colours of picture row `row` (0 the top) into colours[0..width);
    // asked for in order, each row once. False when the picture cannot be
    // made (what it is made from failed): no more rows are asked for, and
    // a printer abandons its page.
    virtual bool makeRow(int row, int16_t* colours) = 0;
    // Rows in true colour (0xRRGGBB a dot) instead, where trueColour() says
    // so and the device takes them (takestruecolour).
    virtual bool trueColour() const { return false; }
    virtual bool makeRowRgb(int, uint32_t*) { return false; }
};
// The same as putpixelRow(x, y + r, row r, width) for r = 0..height-1, the
// rows made by `source` in turn. A printer whose page is not turned takes
// them while it sends the page, band by band, so that a page never lies in
// memory whole: `source` must then live until closegraph, and a page that
// is abandoned asks for no more rows.
void drawrows(int x, int y, int width, int height, PictureRows& source);

// Every printer job from now on goes to this host path (a file, a device or
// a named pipe; never read as a command) instead of the port MIRL_LPT1
// names: the command line's -o.
void setPrinterPortPath(const std::string& path);
// Whether the printer drivers know the paper `name` (PAPERSIZE's value) stands
// for; one they do not is passed over for /etc/papersize, then letter.
bool paperNameKnown(const std::string& name);
// The columns of ink the last printer page lost on its left and right,
// outside the printable area (a quarter inch in from the sheet's edges, a
// LaserJet's logical page); 0 and 0 when none.
void printerLostColumns(int& left, int& right);
// Whether the last page of the printer driver `driverName` was abandoned
// (its cancel file, Esc) rather than printed or failed.
bool printerPageAbandoned(const std::string& driverName);
// Why the last printer job's port failed, "" when it did not (the errno
// text, or how the port's command ended).
const std::string& printerPortFailure();
