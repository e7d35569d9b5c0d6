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
// The folder the exchange files with the printer drivers lie in ("bgican.$$$",
// "bgicnf.$$$"): "" (as at start) for the current directory; a run that
// must not share them with others beside it names a folder of its own.
void setPrinterExchangeFolder(const std::string& folder);
// The name by which exchange file `name` is opened, in that folder.
std::string printerExchangeFile(const char* name);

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
