// What a device driver of the graphics library is: an object with a name,
// opened in a mode, drawn on pixel by pixel (or a row of pixels at a time),
// closed. The library clips before it calls putPixel and putRow, so drivers
// only see points on the device. A frame device (isFrameDevice) is one
// whose dots are nothing but the bytes of its frame: the library then sets
// them there itself, without a call per dot.
// Internal to the platform layer (display drivers, printer drivers, tests).
#pragma once

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics.h"
#include "platform/printer_pages.h"

// Storage that comes zeroed from calloc, so that a new element needs no
// write of its own (a large frame is fresh pages from the kernel, already
// zero: no pass over megabytes before the first dot). Only as long as the
// vector never shrinks and grows again within its capacity, which
// FrameBuffer::reset makes sure of by starting from empty storage.
//
// A frame of a few megabytes and more (a picture at a large map's own size)
// is mapped from the kernel directly, whole 2 MB pages asked for where the
// system offers transparent huge pages on request: its first touches then
// fault once per 2 MB instead of once per 4 KB.
inline constexpr std::size_t hugePageBytes = std::size_t{2} << 20;
inline constexpr std::size_t mappedFrameBytes = 2 * hugePageBytes;

template <typename T> struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <typename U> ZeroedAllocator(const ZeroedAllocator<U>&) {}
    static std::size_t mappedBytes(std::size_t count) {
        return (count * sizeof(T) + hugePageBytes - 1) / hugePageBytes * hugePageBytes;
    }
    T* allocate(std::size_t count) {
        if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        if (count * sizeof(T) >= mappedFrameBytes) {
            void* cells = ::mmap(nullptr, mappedBytes(count), PROT_READ | PROT_WRITE,
                                 MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (cells == MAP_FAILED) throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
            ::madvise(cells, mappedBytes(count), MADV_HUGEPAGE); // a hint: refused, still zeroed
#endif
            return static_cast<T*>(cells);
        }
        if (void* cells = std::calloc(count, sizeof(T))) return static_cast<T*>(cells);
        throw std::bad_alloc();
    }
    void deallocate(T* cells, std::size_t count) {
        if (count * sizeof(T) >= mappedFrameBytes)
            ::munmap(cells, mappedBytes(count));
        else
            std::free(cells);
    }
    template <typename U> void construct(U*) {} // zero already
    template <typename U, typename... Args> void construct(U* cell, Args&&... args) {
        ::new (static_cast<void*>(cell)) U(std::forward<Args>(args)...);
    }
    template <typename U> bool operator==(const ZeroedAllocator<U>&) const {
        return true;
    }
};
using FramePixels = std::vector<uint8_t, ZeroedAllocator<uint8_t>>;

// A picture in memory: one byte (a colour index) per pixel, row by row.
struct FrameBuffer {
    int width = 0;
    int height = 0;
    int colours = 0;
    FramePixels pixels;

    // The new size, every pixel 0 (fresh zeroed storage, the old given back).
    // A frame that cannot be had throws std::bad_alloc and leaves no frame.
    void reset(int newWidth, int newHeight, int newColours) {
        width = height = colours = 0;
        pixels = FramePixels();
        pixels.resize(static_cast<std::size_t>(newWidth) * newHeight);
        width = newWidth;
        height = newHeight;
        colours = newColours;
    }
    uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    uint8_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct GraphicsDriver {
    virtual ~GraphicsDriver() = default;
    // The name the image carries ("SVGA256", "EP9PIN", ...).
    virtual const char* name() const = 0;
    // Switches to `modeWord` (the mode, plus flag bits for printers);
    // grOk or a graphics error code.
    virtual int open(int modeWord) = 0;
    // The page or screen of the open mode.
    virtual FrameBuffer& frame() = 0;
    // Called for every point that lies on the device (colour already taken
    // modulo the device's colour count).
    virtual void putPixel(int x, int y, uint8_t colour) { frame().at(x, y) = colour; }
    // Called for `count` points (x + k, y), all on the device: the same as
    // putPixel for each, k ascending.
    virtual void putRow(int x, int y, const uint8_t* colours, int count) {
        for (int k = 0; k < count; ++k) putPixel(x + k, y, colours[k]);
    }
    // True when putPixel only stores the colour in frame().pixels, whose
    // storage stays put from open to close.
    virtual bool isFrameDevice() const { return false; }
    // How a colour looks on the device (0xRRGGBB): by default black and white.
    virtual uint32_t rgbOf(uint8_t colour) const { return colour == 0 ? 0x000000 : 0xFFFFFF; }
    // Whether setRgb changes how a colour looks (devices of 256 colours with
    // a palette); setRgb does nothing where they are fixed.
    virtual bool hasRgbPalette() const { return false; }
    virtual void setRgb(uint8_t, uint32_t) {}
    // True-colour rows (points all on the device), where the device takes them.
    virtual bool takesTrueColour() const { return false; }
    virtual void putRowRgb(int, int, const uint32_t*, int) {}
    // Dots per inch across and down the picture; 0 where not known.
    virtual void dotsPerInch(int& across, int& down) const { across = down = 0; }
    // Gives the device back; a printer sends its page now. grOk or an error.
    virtual int close() { return grOk; }

    // What the next open is asked for (initgraph passes it on before open).
    virtual void requestPage(const PrinterPageRequest&) {}
    // A printer's page facts; false for other devices.
    virtual bool pageFacts(PrinterPageFacts&) const { return false; }
    // Takes the rows [y, y + height) of columns [x, x + width), all on the
    // device, from `rows` (device colours, a row at a time, in order) when
    // it needs them, up to close (a row that cannot be made: false). False:
    // the library draws them now.
    using DeviceRows = std::function<bool(int row, uint8_t* dots)>;
    virtual bool takeRowsLater(int, int, int, int, DeviceRows) { return false; }
};

// A driver "file": printer drivers make themselves known to the library
// under their name; installuserdriver finds them here.
void provideDriverFile(GraphicsDriver* driver);

// A text grapherrormsg gives for `code` instead of its own until the next
// initgraph (a driver that knows better what went wrong); nullptr: its own.
void setGraphicsErrorText(int code, const char* text);

// The driver open now, or nullptr.
GraphicsDriver* openGraphicsDriver();

// What the in-memory and window display drivers share: the mode table.
struct DisplayMode {
    int width;
    int height;
    int colours;
};

// Told of the library's calls that tests look at ("initgraph" with the
// driver and mode, "closegraph", "bar" with its corners, "setfillstyle"
// with pattern and colour). The tests' call log sets it; the program never.
using GraphicsCallObserver = void (*)(const char* operation, int a, int b, int c, int d);
void setGraphicsCallObserver(GraphicsCallObserver observer);
