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

// Every driver's modes, one driver a line: mode, across, down.
// clang-format off
inline constexpr std::array<PrinterResolution, 13> printerResolutions{{
    {0, 60, 72},   {1, 120, 144}, {2, 240, 216},                 // EP9PIN
    {0, 180, 180}, {1, 360, 360}, {2, 360, 180},                 // EP24PIN
    {0, 75, 75},   {1, 100, 100}, {2, 150, 150}, {3, 300, 300},  // HPLJ2
    {0, 90, 90},   {2, 180, 180},                                // HPPJ
    {0, 720, 720},                                               // PSBGI
}};
// clang-format on

// A driver and where its modes stand in printerResolutions.
struct PrinterModes {
    const char* driverName;
    std::size_t first, count;
    constexpr std::span<const PrinterResolution> resolutions() const {
        return std::span(printerResolutions).subspan(first, count);
    }
};
inline constexpr std::array<PrinterModes, 5> printerModeTable{{
    {"EP9PIN", 0, 3},
    {"EP24PIN", 3, 3},
    {"HPLJ2", 6, 4},
    {"HPPJ", 10, 2},
    {"PSBGI", 12, 1},
}};

// The drivers' rows follow one another and cover the table.
constexpr bool printerModeTableCoversTheResolutions() {
    std::size_t next = 0;
    for (const PrinterModes& driver : printerModeTable) {
        if (driver.first != next || driver.count == 0) return false;
        next += driver.count;
    }
    return next == printerResolutions.size();
}
static_assert(printerModeTableCoversTheResolutions());

} // namespace printers
