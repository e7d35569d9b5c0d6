// The modes of the five printer drivers: for each driver name, the mode
// numbers initgraph takes and the resolution of each on the paper. The
// drivers open their pages from this table, and the device table
// (devices/device_table.cpp) checks at compile time that the resolutions it
// offers by name are the ones the drivers print.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace printers {

// One resolution of a printer: the mode number initgraph passes and the
// dots per inch across and down the paper.
struct PrinterResolution {
    int16_t mode;
    int16_t dotsPerInchAcross;
    int16_t dotsPerInchDown;
};

// Mode, dots per inch across, dots per inch down.
inline constexpr std::array<PrinterResolution, 3> epson9Resolutions{{
    {0, 60, 72},
    {1, 120, 144},
    {2, 240, 216},
}};
inline constexpr std::array<PrinterResolution, 3> epson24Resolutions{{
    {0, 180, 180},
    {1, 360, 360},
    {2, 360, 180},
}};
inline constexpr std::array<PrinterResolution, 4> laserJetResolutions{{
    {0, 75, 75},
    {1, 100, 100},
    {2, 150, 150},
    {3, 300, 300},
}};
inline constexpr std::array<PrinterResolution, 2> paintJetResolutions{{
    {0, 90, 90},
    {2, 180, 180},
}};
inline constexpr std::array<PrinterResolution, 1> postScriptResolutions{{
    {0, 720, 720},
}};

struct PrinterModes {
    const char* driverName;
    std::span<const PrinterResolution> resolutions;
};
inline constexpr std::array<PrinterModes, 5> printerModeTable{{
    {"EP9PIN", epson9Resolutions},
    {"EP24PIN", epson24Resolutions},
    {"HPLJ2", laserJetResolutions},
    {"HPPJ", paintJetResolutions},
    {"PSBGI", postScriptResolutions},
}};

} // namespace printers
