// The graphics library: driver numbers and their drivers, initgraph and
// closegraph, the error state, clipping and the two drawing operations.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/graphics/graphics_driver.h"
#include "platform/printer_pages.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Keeps one driver open at a time and sends every drawing call to it. Drivers enter by name,
// either registered into a fixed number or provided as files that initgraph looks up under an
// installed name. A successful initgraph copies the open device's size, colour mapping and frame
// pointer into shared variables, and the drawing calls clip and convert colours from those, so
// they hold only between a successful initgraph and closegraph. Frame devices then get their dots
// written straight into memory, while others get putPixel or putRow calls. Failures are left in
// one error variable that graphresult reads and clears.
constexpr int driverNumberCount = 32;

// Built-in driver names and the numbers they are known by.
struct BuiltInDriver {
    const char* name;
    int number;
};
constexpr std::array<BuiltInDriver, 3> builtInDrivers{{
    {"SVGA256", svga256DriverNumber},
    {"HERC", hercDriverNumber},
    {"SVGA16", svga16DriverNumber},
}};

// Filled by registerfarbgidriver and looked up before any installed name. The pointers here and in
// driverFiles are not owned, so a driver object must outlive its use by the library.
std::array<GraphicsDriver*, driverNumberCount> driverByNumber{};
std::array<std::string, driverNumberCount> userDriverNames{};
int nextUserDriverNumber = firstUserDriverNumber;
std::vector<GraphicsDriver*> driverFiles;

GraphicsDriver* openDriver = nullptr;
int lastError = grOk;
int fillColour = 0;
int fillPattern = SOLID_FILL;
int errorTextCode = grOk;
const char* errorText = nullptr;
// What the next initgraph asks its driver for (requestPrinterPage).
PrinterPageRequest pendingPageRequest;

bool sameName(const char* a, const char* b) {
    return strcasecmp(a, b) == 0;
}

// Colours reach the driver as their low 8 bits, taken modulo the device's count.
// The open device's extent and its colour of each 8-bit colour, settled at
// initgraph so that putpixel asks the driver nothing but to set the dot.
// Where the count is a power of two (every device's is) the modulo is a mask
// (colourMask), which a row converts many dots at a time; 0 means the table.
// A frame device's dots are set in its frame (framePixels) without a call.
int openWidth = 0;
int openHeight = 0;
std::array<uint8_t, 256> deviceColourOf{};
unsigned colourMask = 0;
uint8_t* framePixels = nullptr;

// Must run after the driver's open, because open is what gives the frame its size and storage.
void settleOpenDevice(GraphicsDriver& driver) {
    FrameBuffer& frame = driver.frame();
    openWidth = frame.width;
    openHeight = frame.height;
    for (int low = 0; low < 256; ++low)
        deviceColourOf[low] = static_cast<uint8_t>(frame.colours > 0 ? low % frame.colours : low);
    // Counts outside 1 to 255 are treated as 256, so the mask keeps the whole low byte. With 16
    // colours, 16 & 15 is 0 and the mask becomes 15; a count such as 10 gives 10 & 9 = 8, so the
    // mask stays 0 and the table is used.
    const int colours = frame.colours > 0 && frame.colours < 256 ? frame.colours : 256;
    colourMask = (colours & (colours - 1)) == 0 ? static_cast<unsigned>(colours - 1) : 0;
    // The size check keeps direct writes inside the storage: a frame that does not hold exactly
    // width times height bytes is drawn through the driver's calls instead.
    const bool framed = driver.isFrameDevice() &&
                        frame.pixels.size() == static_cast<std::size_t>(frame.width) * frame.height;
    framePixels = framed ? frame.pixels.data() : nullptr;
}

// The low byte is taken first, so negative and large colours stay within the table. On a 16-colour
// device 300 becomes 44 and then 12, and -1 becomes 255 and then 15.
uint8_t deviceColour(int colour) {
    return deviceColourOf[colour & 0xFF];
}

// The device colours of `count` colours.
void deviceColours(const int16_t* colours, int count, uint8_t* out) {
    if (colourMask == 0) {
        for (int k = 0; k < count; ++k) out[k] = deviceColour(colours[k]);
        return;
    }
    const auto mask = static_cast<uint16_t>(colourMask);
    int k = 0;
#if defined(__SSE2__)
    // Sixteen at a time: masked to at most 0xFF, packed to bytes.
    const __m128i lanes = _mm_set1_epi16(static_cast<short>(mask));
    // The pack instruction saturates signed 16-bit values to 0..255. The mask has already brought
    // each lane into that range, so no value is altered. A row of 20 dots takes one pass here and
    // leaves 4 for the plain loop below.
    for (; k + 16 <= count; k += 16) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + k));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + k + 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                         _mm_packus_epi16(_mm_and_si128(low, lanes), _mm_and_si128(high, lanes)));
    }
#endif
    for (; k < count; ++k) out[k] = static_cast<uint8_t>(static_cast<uint16_t>(colours[k]) & mask);
}

// Dots converted at a time for a device that takes its rows itself.
constexpr int rowPieceDots = 1024;

GraphicsCallObserver callObserver = nullptr;

void noteCall(const char* operation, int a = 0, int b = 0, int c = 0, int d = 0) {
    if (callObserver) callObserver(operation, a, b, c, d);
}

} // namespace

void setGraphicsCallObserver(GraphicsCallObserver observer) {
    callObserver = observer;
}

// Replaces an entry of the same name, ignoring case, so the list holds one driver per name and the
// newest one provided wins.
void provideDriverFile(GraphicsDriver* driver) {
    for (GraphicsDriver*& known : driverFiles)
        if (sameName(known->name(), driver->name())) {
            known = driver;
            return;
        }
    driverFiles.push_back(driver);
}

GraphicsDriver* openGraphicsDriver() {
    return openDriver;
}

// The image is recognised by its name alone. Registering the same name again replaces the earlier
// driver under that number.
int registerfarbgidriver(GraphicsDriver* image) {
    if (!image) return grInvalidDriver;
    for (const BuiltInDriver& builtIn : builtInDrivers)
        if (sameName(builtIn.name, image->name())) {
            driverByNumber[builtIn.number] = image;
            return builtIn.number;
        }
    return grInvalidDriver;
}

// Only the name is stored; the driver itself is looked up at initgraph, so it may be provided
// after this call. A name installed twice gets its first number back, and grError is returned once
// the numbers below driverNumberCount are used up.
int installuserdriver(const char* name, int (*)()) {
    for (int number = firstUserDriverNumber; number < nextUserDriverNumber; ++number)
        if (sameName(userDriverNames[number].c_str(), name)) return number;
    if (nextUserDriverNumber >= driverNumberCount) return grError;
    userDriverNames[nextUserDriverNumber] = name;
    return nextUserDriverNumber++;
}

void initgraph(int* graphdriver, int* graphmode, const char*) {
    const int number = *graphdriver;
    const int mode = *graphmode;
    noteCall("initgraph", number, mode);
    // Closing comes before the error text is cleared, because a driver's close may set a text of
    // its own that belongs to the previous session.
    if (openDriver) closegraph();
    errorText = nullptr;

    GraphicsDriver* driver = nullptr;
    // The range check guards both arrays. Number 0 and negative numbers fall through to
    // grNotDetected.
    if (number > 0 && number < driverNumberCount) {
        driver = driverByNumber[number];
        if (!driver && !userDriverNames[number].empty()) {
            for (GraphicsDriver* file : driverFiles)
                if (sameName(file->name(), userDriverNames[number].c_str())) driver = file;
            if (!driver) {
                lastError = grFileNotFound;
                *graphdriver = grFileNotFound;
                return;
            }
        }
    }
    if (!driver) {
        lastError = grNotDetected;
        *graphdriver = grNotDetected;
        return;
    }
    // The request has to reach the driver before open, and it is then cleared so that it serves
    // one opening only. An initgraph that finds no driver returns earlier and leaves the request
    // waiting.
    driver->requestPage(pendingPageRequest);
    pendingPageRequest = {};
    // A device whose frame or page cannot be had is the library's "not
    // enough memory to load driver", told as any other error of initgraph.
    int result = grOk;
    try {
        // FrameBuffer::reset throws std::bad_alloc when its storage cannot be had; catching it
        // here turns that into an error code for the caller.
        result = driver->open(mode);
    } catch (const std::bad_alloc&) {
        result = grNoLoadMem;
    }
    if (result != grOk) {
        lastError = result;
        *graphdriver = result;
        return;
    }
    // Set only after open succeeded, so after a failure the drawing calls still see no open device
    // and do nothing.
    openDriver = driver;
    settleOpenDevice(*driver);
    lastError = grOk;
    // Drawing starts with the highest colour, for example 15 on a 16-colour device.
    fillColour = driver->frame().colours - 1;
    fillPattern = SOLID_FILL;
}

void closegraph() {
    noteCall("closegraph");
    if (!openDriver) return;
    GraphicsDriver* driver = openDriver;
    // The shared pointers are cleared before the driver closes, so nothing draws through them once
    // its frame may be given back, and openGraphicsDriver already answers nullptr during close.
    openDriver = nullptr;
    framePixels = nullptr;
    const int result = driver->close();
    // A successful close leaves an earlier, unread error in place.
    if (result != grOk) lastError = result;
}

// Reading the error clears it, so a second call in a row returns grOk. Callers that need the code
// twice must keep it.
int graphresult() {
    const int result = lastError;
    lastError = grOk;
    return result;
}

void setGraphicsErrorText(int code, const char* text) {
    // Only the pointer is kept, so the text must stay valid until it is replaced or the next
    // initgraph drops it.
    errorTextCode = code;
    errorText = text;
}

const char* grapherrormsg(int errorcode) {
    // The driver's text applies to its own code only; other codes still get the library's wording.
    if (errorText && errorcode == errorTextCode) return errorText;
    switch (errorcode) {
    case grOk:
        return "No error";
    case grNoInitGraph:
        return "(BGI) graphics not installed";
    case grNotDetected:
        return "Graphics hardware not detected";
    case grFileNotFound:
        return "Device driver file not found";
    case grInvalidDriver:
        return "Invalid device driver file";
    case grNoLoadMem:
        return "Not enough memory to load driver";
    case grNoScanMem:
        return "Out of memory in scan fill";
    case grNoFloodMem:
        return "Out of memory in flood fill";
    case grFontNotFound:
        return "Font file not found";
    case grNoFontMem:
        return "Not enough memory to load font";
    case grInvalidMode:
        return "Invalid graphics mode for selected driver";
    case grError:
        return "Graphics error";
    case grIOerror:
        return "Graphics I/O error";
    case grInvalidFont:
        return "Invalid font file";
    case grInvalidFontNum:
        return "Invalid font number";
    case grInvalidVersion:
        return "Invalid File Version Number";
    default:
        return "Graphics error";
    }
}

int getmaxx() {
    return openDriver ? openDriver->frame().width - 1 : 0;
}
int getmaxy() {
    return openDriver ? openDriver->frame().height - 1 : 0;
}
int getmaxcolor() {
    return openDriver ? openDriver->frame().colours - 1 : 0;
}

void putpixel(int x, int y, int colour) {
    if (!openDriver) return;
    // One unsigned comparison covers both ends: -1 turns into 4294967295, which is never below the
    // width.
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(openWidth) ||
        static_cast<unsigned>(y) >= static_cast<unsigned>(openHeight))
        return;
    if (framePixels)
        framePixels[static_cast<std::size_t>(y) * openWidth + x] = deviceColour(colour);
    else
        openDriver->putPixel(x, y, deviceColour(colour));
}

namespace {

// The part of the row [x, x + count) at y that lies on the open device:
// its first column and length, and how many dots were cut on the left.
struct RowOnDevice {
    int left = 0, dots = 0, skipped = 0;
};
// Returns false when no dot is left to draw, and row is then unchanged. On a device 320 wide, x =
// -3 with 10 dots gives left 0, dots 7 and skipped 3.
bool clipRow(int x, int y, int count, RowOnDevice& row) {
    if (!openDriver || count <= 0) return false;
    if (static_cast<unsigned>(y) >= static_cast<unsigned>(openHeight)) return false;
    const int64_t first = std::max<int64_t>(x, 0);
    // The sum is made in 64 bits because x + count could overflow an int for a row that starts far
    // to the right.
    const int64_t end = std::min<int64_t>(int64_t{x} + count, openWidth);
    if (first >= end) return false;
    row = {static_cast<int>(first), static_cast<int>(end - first), static_cast<int>(first - x)};
    return true;
}

} // namespace

void putpixelRow(int x, int y, const int16_t* colours, int count) {
    RowOnDevice row;
    if (!clipRow(x, y, count, row)) return;
    // The dots cut on the left are skipped in the source too, so the remaining colours keep their
    // columns.
    colours += row.skipped;
    const int dots = row.dots;
    const int left = row.left;
    if (framePixels) {
        deviceColours(colours, dots, framePixels + static_cast<std::size_t>(y) * openWidth + left);
        return;
    }
    std::array<uint8_t, rowPieceDots> piece;
    // A row of any length goes through the fixed buffer in pieces: 2500 dots are sent as 1024,
    // 1024 and 452.
    for (int done = 0; done < dots; done += rowPieceDots) {
        const int now = std::min(rowPieceDots, dots - done);
        deviceColours(colours + done, now, piece.data());
        openDriver->putRow(left + done, y, piece.data(), now);
    }
}

void setfillstyle(int pattern, int colour) {
    noteCall("setfillstyle", pattern, colour);
    fillPattern = pattern;
    fillColour = colour;
}

// Corners may come in either order and both are included, so a bar from 10 to 10 is one dot wide.
// The call is reported to the observer before the check for an open device.
void bar(int left, int top, int right, int bottom) {
    noteCall("bar", left, top, right, bottom);
    if (!openDriver) return;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const FrameBuffer& frame = openDriver->frame();
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, frame.width - 1);
    bottom = std::min(bottom, frame.height - 1);
    const uint8_t colour = fillPattern == EMPTY_FILL ? 0 : deviceColour(fillColour);
    // A bar wholly off to one side would give a zero or negative width, which memset would take as
    // a huge size. One wholly above or below needs no such check, as the row loop then does not
    // run.
    if (left > right) return;
    const int across = right - left + 1;
    std::array<uint8_t, rowPieceDots> piece;
    piece.fill(colour);
    for (int y = top; y <= bottom; ++y) {
        if (framePixels) {
            std::memset(framePixels + static_cast<std::size_t>(y) * openWidth + left, colour,
                        static_cast<std::size_t>(across));
            continue;
        }
        for (int done = 0; done < across; done += rowPieceDots)
            openDriver->putRow(left + done, y, piece.data(), std::min(rowPieceDots, across - done));
    }
}

void requestPrinterPage(const PrinterPageRequest& request) {
    pendingPageRequest = request;
}

bool getprinterpage(PrinterPageFacts* facts) {
    return openDriver && openDriver->pageFacts(*facts);
}

void drawrows(int x, int y, int width, int height, PictureRows& source) {
    if (!openDriver || width <= 0 || height <= 0) return;
    // Deferred rows bypass the library's clipping, so only a picture lying entirely on the device
    // may be offered to takeRowsLater. The sums are 64-bit so that they cannot wrap and pass the
    // test.
    const bool onDevice =
        x >= 0 && y >= 0 && int64_t{x} + width <= openWidth && int64_t{y} + height <= openHeight;
    if (source.trueColour() && takestruecolour()) {
        // True-colour rows: a wide page keeps each dot as trueColourSet | 0xRRGGBB.
        std::vector<uint32_t> colours(static_cast<std::size_t>(width));
        // The function refers to source instead of copying it. If the driver accepts the rows,
        // source must stay alive until closegraph. The row buffer moves into the function and is
        // reused for each row.
        GraphicsDriver::DeviceRows rows =
            [&source, colours = std::move(colours)](int row, uint8_t* dots) mutable {
                if (!source.makeRowRgb(row, colours.data())) return false;
                for (uint32_t& colour : colours) colour = trueColourSet | (colour & 0xFFFFFF);
                // The driver's buffer must have room for four bytes per dot here, against one byte
                // per dot for indexed rows.
                std::memcpy(dots, colours.data(), colours.size() * sizeof(uint32_t));
                return true;
            };
        if (onDevice && openDriver->takeRowsLater(x, y, width, height, std::move(rows))) return;
        std::vector<uint32_t> row(static_cast<std::size_t>(width));
        // When the driver declines, rows are made and clipped at once. The loop stops at the first
        // row the source cannot make, leaving later rows undrawn.
        for (int r = 0; r < height && source.makeRowRgb(r, row.data()); ++r)
            putpixelRowRgb(x, y + r, row.data(), width);
        return;
    }
    if (onDevice) {
        // The driver may ask for the rows later; they reach it in its colours.
        // (It has them all by its closegraph, before another device settles
        // its colours.)
        std::vector<int16_t> colours(static_cast<std::size_t>(width));
        GraphicsDriver::DeviceRows rows = [&source, colours = std::move(colours),
                                           width](int row, uint8_t* dots) mutable {
            if (!source.makeRow(row, colours.data())) return false;
            deviceColours(colours.data(), width, dots);
            return true;
        };
        if (openDriver->takeRowsLater(x, y, width, height, std::move(rows))) return;
    }
    // A fresh buffer is needed because the earlier one was moved into the function offered to the
    // driver.
    std::vector<int16_t> colours(static_cast<std::size_t>(width));
    for (int row = 0; row < height && source.makeRow(row, colours.data()); ++row)
        putpixelRow(x, y + row, colours.data(), width);
}

void setrgbpalette(int colour, int red, int green, int blue) {
    if (!hasrgbpalette() || colour < 0 || colour > 255) return;
    // Channels are limited to 0..255 before packing, so none spills into its neighbour: red 300,
    // green 128, blue 0 gives 0xFF8000.
    const auto channel = [](int value) { return static_cast<uint32_t>(std::clamp(value, 0, 255)); };
    openDriver->setRgb(static_cast<uint8_t>(colour),
                       channel(red) << 16 | channel(green) << 8 | channel(blue));
}

bool hasrgbpalette() {
    return openDriver && openDriver->hasRgbPalette();
}

// The colour is mapped as for drawing, so on a 16-colour device 17 gives the look of colour 1.
// Without an open device the answer is 0, the same value as black.
uint32_t getrgbcolour(int colour) {
    return openDriver ? openDriver->rgbOf(deviceColour(colour)) : 0;
}

void getdotsperinch(int* across, int* down) {
    // Zeros stand when no device is open, so both outputs are written in every case.
    int x = 0, y = 0;
    if (openDriver) openDriver->dotsPerInch(x, y);
    *across = x;
    *down = y;
}

bool takestruecolour() {
    return openDriver && openDriver->takesTrueColour();
}

void putpixelRowRgb(int x, int y, const uint32_t* colours, int count) {
    RowOnDevice row;
    // Without true-colour support the row is dropped, not converted to palette colours, so callers
    // ask takestruecolour first.
    if (!takestruecolour() || !clipRow(x, y, count, row)) return;
    openDriver->putRowRgb(row.left, y, colours + row.skipped, row.dots);
}
