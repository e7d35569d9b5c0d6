// What the engine draws for a file, a device and the setup values: the
// reference the whole-program tests compare the window and the printed page
// with. It plots like the plot run does, on the in-memory display or on the
// printer driver's page, and writes the picture as a PPM (displays, through
// the mode's palette) or a PBM (printers: paper white, any ink black).
//
//   render_reference FILE PATTERN ELEVATION COLOURS SEED DRIVER MODE OUT
//     DRIVER: SVGA16, SVGA256, HERC or a printer driver name; for a printer
//     MODE gets the printer flag. A picture (not ".RAW") is converted into
//     "reference.raw" in the current directory first.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/elevation_file.h"
#include "engine/engine_state.h"
#include "engine/pcx_import.h"
#include "engine/random_generator.h"
#include "engine/stereogram.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/graphics/display_window.h"
#include "platform/printers/printer_driver.h"
#include "support/headless.h"
#include "support/printer_drivers.h"

namespace {

bool writeDisplay(const FrameBuffer& frame, const Palette& palette, const char* path) {
    FILE* out = std::fopen(path, "wb");
    if (!out) return false;
    std::fprintf(out, "P6\n%d %d\n255\n", frame.width, frame.height);
    for (uint8_t index : frame.pixels) {
        const uint32_t rgb = palette[index];
        const unsigned char bytes[3] = {static_cast<unsigned char>(rgb >> 16),
                                        static_cast<unsigned char>(rgb >> 8),
                                        static_cast<unsigned char>(rgb)};
        std::fwrite(bytes, 1, 3, out);
    }
    return std::fclose(out) == 0;
}

// The sheet as it comes out of the printer: paper white, any ink black.
bool writePaper(const printers::PrinterPage& page, const char* path) {
    FILE* out = std::fopen(path, "wb");
    if (!out) return false;
    std::fprintf(out, "P4\n%d %d\n", page.paperWidth(), page.paperHeight());
    for (int row = 0; row < page.paperHeight(); ++row)
        for (int column = 0; column < page.paperWidth(); column += 8) {
            unsigned char bits = 0;
            for (int b = 0; b < 8 && column + b < page.paperWidth(); ++b)
                if (page.paperAt(column + b, row) != 0)
                    bits |= static_cast<unsigned char>(0x80 >> b);
            std::fputc(bits, out);
        }
    return std::fclose(out) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 9) {
        std::fprintf(stderr, "usage: %s FILE PATTERN ELEVATION COLOURS SEED DRIVER MODE OUT\n",
                     argv[0]);
        return 2;
    }
    headless::start();
    setenv("MIRL_LPT1", "/dev/null", 1); // a printer's page itself is not wanted
    const std::string file = argv[1];
    const int16_t patternWidth = static_cast<int16_t>(std::atoi(argv[2]));
    const int16_t maxElevation = static_cast<int16_t>(std::atoi(argv[3]));
    plotSettings.maxColors = static_cast<int16_t>(std::atoi(argv[4]));
    const int seed = std::atoi(argv[5]);
    const std::string driverName = argv[6];
    int mode = std::atoi(argv[7]);

    const bool raw = isRawFileName(file.c_str());
    if (!raw && !importPcx(file.c_str(), "reference.raw", 1)) {
        std::fprintf(stderr, "cannot convert %s\n", file.c_str());
        return 1;
    }
    FILE* elevation = dos::fopen(raw ? file.c_str() : "reference.raw", "rb");
    if (!elevation) {
        std::fprintf(stderr, "cannot open %s\n", file.c_str());
        return 1;
    }
    readElevationHeader(elevation, &elevationHeader);

    int driver = 0;
    const Palette* palette = nullptr;
    if (driverName == "SVGA16") {
        driver = registerfarbgidriver(svga16DriverImage());
        palette = &egaPalette();
    } else if (driverName == "SVGA256") {
        driver = registerfarbgidriver(svga256DriverImage());
        palette = &vgaDefaultPalette();
    } else if (driverName == "HERC") {
        driver = registerfarbgidriver(hercDriverImage());
        palette = &monochromePalette();
    } else {
        providePrinterDriverFiles();
        driver = installuserdriver(driverName.c_str(), nullptr);
        mode |= printerModeFlag;
        isPrinter = 1;
    }
    initgraph(&driver, &mode, "");
    if (const int error = graphresult(); error != grOk) {
        std::fprintf(stderr, "initgraph: %s\n", grapherrormsg(error));
        return 1;
    }
    if (getmaxcolor() + 1 < plotSettings.maxColors)
        plotSettings.maxColors = static_cast<int16_t>(getmaxcolor() + 1);
    seedGenerator(static_cast<uint32_t>(seed));
    plotStereogram(elevation, elevationHeader.width, elevationHeader.length,
                   elevationHeader.dataSize, patternWidth, maxElevation);
    bool written = false;
    if (palette)
        written = writeDisplay(lastDisplayFrame(), *palette, argv[8]);
    else if (auto* printer = dynamic_cast<printers::PrinterDriver*>(openGraphicsDriver()))
        written = writePaper(printer->drawnPage(), argv[8]);
    closegraph();
    dos::fclose(elevation);
    return written ? 0 : 1;
}
