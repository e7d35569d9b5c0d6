// The graphics library as the system calls it: Borland BGI names and
// behaviour. A "driver image" is a driver object of ours; display drivers
// are linked in and registered by name, printer drivers are installed by
// name as user drivers. Devices behind it: the display drivers (an in-memory
// frame buffer, shown in an SDL2 window where a display server exists) and
// the printer drivers (a page encoded into the printer's language).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

enum graphics_errors {
    grOk = 0,
    grNoInitGraph = -1,
    grNotDetected = -2,
    grFileNotFound = -3,
    grInvalidDriver = -4,
    grNoLoadMem = -5,
    grNoScanMem = -6,
    grNoFloodMem = -7,
    grFontNotFound = -8,
    grNoFontMem = -9,
    grInvalidMode = -10,
    grError = -11,
    grIOerror = -12,
    grInvalidFont = -13,
    grInvalidFontNum = -14,
    grInvalidVersion = -18,
};

enum fill_patterns { EMPTY_FILL = 0, SOLID_FILL = 1 };

// Built-in driver numbers the linked display drivers are registered under.
inline constexpr int svga256DriverNumber = 6;
inline constexpr int hercDriverNumber = 7;
inline constexpr int svga16DriverNumber = 8;
// The first number installuserdriver hands out.
inline constexpr int firstUserDriverNumber = 10;

// Mode-word flags the printer drivers read.
inline constexpr int landscapeModeFlag = 0x10;
inline constexpr int printerModeFlag = 0x40;

// The file in the current directory by which the program asks a printer
// driver to abandon the page it is sending: its first byte is this request.
inline constexpr const char* printerCancelFileName = "bgican.$$$";
inline constexpr uint8_t printerCancelByte = 0xFF;

struct GraphicsDriver; // platform/graphics/graphics_driver.h

// The linked display driver images (their names: "SVGA16", "SVGA256", "HERC").
GraphicsDriver* svga16DriverImage();
GraphicsDriver* svga256DriverImage();
GraphicsDriver* hercDriverImage();

// The picture display "PICTURE": a frame in memory only, never shown in a
// window, of width_px x height_px dots in 256 colours with the VGA default
// palette (mode 0). Makes it known as a driver file of that size;
// installuserdriver("PICTURE") reaches it.
// With trueColour the picture also takes true-colour rows
// (putpixelRowRgb), kept beside its colour indices.
void providePictureDriverFile(int width_px, int height_px, bool trueColour = false);

// The dots of the display open now, else of the one closed last (empty
// before any): one colour index a dot, row by row, and the colour
// (0xRRGGBB) the display shows for each of the 256 indices.
struct DisplayPicture {
    int width = 0;
    int height = 0;
    const uint8_t* dots = nullptr;
    const uint32_t* palette = nullptr;
    // A true-colour picture's dots: trueColourSet | 0xRRGGBB where a
    // true-colour row set the dot, 0 where the colour index stands; nullptr
    // for a picture of colour indices only.
    const uint32_t* trueColour = nullptr;
};
inline constexpr uint32_t trueColourSet = 0x1000000;
DisplayPicture lastDisplayPicture();

// How many colours the plots to come draw with at most (the setup's maximum
// colours; 0: as many as the mode has): a display that shows fewer colours
// than a mode has (a terminal's sixel colour registers) still opens the
// mode when the plot stays within them.
void setPlotColourLimit(int colours);
int plotColourLimit();

// The picture display streamed: the same device as providePictureDriverFile
// makes, but holding only `bandRows` rows. Once a dot is drawn `bandRows`
// rows or more below a row, that row goes to `takeRow` (`width_px` dots),
// top to bottom, and the rows left go at closegraph. A dot drawn on a row
// already gone, or a takeRow that says false, makes closegraph fail
// (grError) and no more rows go. Provides it as the driver file "PICTURE"
// in place of the other. With trueColour it takes true-colour rows as the
// other does, and each row goes with its true-colour dots (as
// DisplayPicture's trueColour has them; nullptr without).
using PictureRowTaker = std::function<bool(const uint8_t* dots, const uint32_t* trueColour)>;
void provideStreamedPictureDriverFile(int width_px, int height_px, int bandRows, bool trueColour,
                                      PictureRowTaker takeRow);
// The colours the picture display shows (0xRRGGBB for each index).
const uint32_t* pictureDisplayPalette();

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
    // The end written and the file put in its place; false with the reason.
    bool finish(std::string* why);
    // Nothing is left of the new file (one written in place keeps what it got).
    void abandon();

  private:
    struct State;
    std::unique_ptr<State> state;
    bool notingColours = true;
};

// Binds the image to the built-in number of the driver whose name it carries;
// returns that number, or grInvalidDriver for a name the library does not know.
int registerfarbgidriver(GraphicsDriver* image);
// Installs a driver "file" by name ("EP9PIN", ...); returns its number (10 and
// up). A name no driver file answers to fails later, in initgraph (-3). The
// platform's start-up provides the printer drivers' files (printers/).
int installuserdriver(const char* name, int (*detect)());

void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver);
void closegraph();
int graphresult(); // the last error, then reset to grOk
const char* grapherrormsg(int errorcode);

int getmaxx();
int getmaxy();
int getmaxcolor();

void putpixel(int x, int y, int colour);
// The same as putpixel(x + k, y, colours[k]) for k = 0..count-1 in turn,
// clipped once for the whole row.
void putpixelRow(int x, int y, const int16_t* colours, int count);
void setfillstyle(int pattern, int colour);

// Colours as the open device shows or prints them, 0xRRGGBB.
// setrgbpalette (as BGI's, with channels 0 to 255): the colour `colour` of a
// device with a palette of 256 colours (the SVGA256 modes, the picture
// display, PostScript pages) becomes red, green, blue; on any other device
// it does nothing. hasrgbpalette: whether it would change anything.
void setrgbpalette(int colour, int red, int green, int blue);
bool hasrgbpalette();
// How `colour` (taken modulo the device's count) looks: the screen's
// palette, or the ink on white paper.
uint32_t getrgbcolour(int colour);
// Whether the open device takes true-colour rows, and such a row: the same
// as putpixelRow, with each dot's colour 0xRRGGBB. Nothing on other devices.
bool takestruecolour();
// The open device's dots per inch across and down the picture (a printer's
// resolution, turned with a landscape page); 0 and 0 for a display, whose
// size on the screen is not known.
void getdotsperinch(int* across, int* down);
void putpixelRowRgb(int x, int y, const uint32_t* colours, int count);
void bar(int left, int top, int right, int bottom);

// ---- Pages printed at a size (mirl plot's --size and --dpi) ----------------
// The setup screen never calls these; without them every page is as its
// mode makes it.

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
