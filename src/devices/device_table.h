// The output devices: every combination of printer or display and
// resolution the system offers is one row of the fixed DeviceTable. Rows of
// one device form a group; each group has one slot in DriverSlots holding
// the number under which the graphics library reaches the group's driver.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

struct DeviceEntry {
    int8_t group;               // device group, 1 to 8
    const char* deviceName;     // shown in the device menu (one item per group)
    const char* resolutionName; // shown in the resolution menu
    const char* driverName;     // the graphics driver of the group
    int16_t mode;               // graphics mode number handed to initgraph
    uint16_t isPrinter;         // 1 for a printer, 0 for a display
};

inline constexpr int deviceCount = 24;
inline constexpr int deviceGroupCount = 8;

// The rows of a group are contiguous, groups are numbered 1, 2, 3, ... in
// table order, and all rows of a group share deviceName, driverName and
// isPrinter. The mode numbers are the drivers' own, not in resolution order
// everywhere.
inline constexpr std::array<DeviceEntry, deviceCount> DeviceTable{{
    {1, "Epson 9 pin", "60x72 dpi", "EP9PIN", 0, 1},
    {1, "Epson 9 pin", "120x144 dpi", "EP9PIN", 1, 1},
    {1, "Epson 9 pin", "240x216 dpi", "EP9PIN", 2, 1},
    {2, "Epson 24 pin", "180x180 dpi", "EP24PIN", 0, 1},
    {2, "Epson 24 pin", "360x180 dpi", "EP24PIN", 2, 1},
    {2, "Epson 24 pin", "360x360 dpi", "EP24PIN", 1, 1},
    {3, "HP LaserJet/DeskJet", "75x75 dpi", "HPLJ2", 0, 1},
    {3, "HP LaserJet/DeskJet", "100x100 dpi", "HPLJ2", 1, 1},
    {3, "HP LaserJet/DeskJet", "150x150 dpi", "HPLJ2", 2, 1},
    {3, "HP LaserJet/DeskJet", "300x300 dpi", "HPLJ2", 3, 1},
    {4, "HP PaintJet", "90x90 dpi", "HPPJ", 0, 1},
    {4, "HP PaintJet", "180x180 dpi", "HPPJ", 2, 1},
    {5, "Generic Postscript", "720x720 dpi", "PSBGI", 0, 1},
    {6, "VGA/EGA 16", "320x200", "SVGA16", 0, 0},
    {6, "VGA/EGA 16", "640x350", "SVGA16", 2, 0},
    {6, "VGA/EGA 16", "VGA 640x480", "SVGA16", 3, 0},
    {6, "VGA/EGA 16", "SVGA 800x600", "SVGA16", 4, 0},
    {6, "VGA/EGA 16", "SVGA 1024x768", "SVGA16", 5, 0},
    {7, "VGA 256", "320x200", "SVGA256", 0, 0},
    {7, "VGA 256", "640x400", "SVGA256", 1, 0},
    {7, "VGA 256", "SVGA 640x480", "SVGA256", 2, 0},
    {7, "VGA 256", "SVGA 800x600", "SVGA256", 3, 0},
    {7, "VGA 256", "SVGA 1024x768", "SVGA256", 4, 0},
    {8, "Mono Graphics", "720x350", "HERC", 0, 0},
}};
static_assert(DeviceTable.size() == deviceCount);

// The invariants the menus rely on, checked when the table is compiled.
constexpr bool deviceTableIsWellFormed() {
    if (DeviceTable[0].group != 1) return false;
    for (int i = 1; i < deviceCount; ++i) {
        const DeviceEntry& row = DeviceTable[i];
        const DeviceEntry& before = DeviceTable[i - 1];
        if (row.group == before.group) {
            if (row.isPrinter != before.isPrinter) return false;
            if (std::string_view(row.deviceName) != before.deviceName) return false;
            if (std::string_view(row.driverName) != before.driverName) return false;
        } else if (row.group != before.group + 1) {
            return false;
        }
    }
    return DeviceTable[deviceCount - 1].group == deviceGroupCount;
}
static_assert(deviceTableIsWellFormed());

// The devices' state in one record: the driver slots. Slot k belongs to
// group k (1 to 8); all 0 when the program starts. The system's name
// DriverSlots stays a reference into devicesState, so its users read as
// before and a test puts the slots back with devicesState.reset().
struct DevicesState {
    int16_t DriverSlots[deviceGroupCount] = {};

    // Back to the start values.
    void reset() { *this = DevicesState{}; }
};
extern constinit DevicesState devicesState;
inline constinit auto& DriverSlots = devicesState.DriverSlots;

// An entry's group and its position within the group (the number of earlier
// rows of the same group). An index outside the table gives group 0,
// position 0.
struct DevicePlace {
    int8_t group;
    int16_t position;
};
DevicePlace deviceGroupOf(int16_t entry);

// The index of the first row of `group`, plus position (not compared with
// the size of the group); 0 when no row has that group.
int16_t deviceIndex(int8_t group, int16_t position);

// The driver number in the slot of the entry's group.
void setDriverSlot(int16_t entry, int16_t driverNumber);
int16_t getDriverSlot(int16_t entry);

// Start-up, before any device is opened: registers the three linked display
// drivers and fills slots 6, 7 and 8.
void registerDisplayDrivers();
// Start-up: installs each printer group's driver by its name and stores the
// number it got in the group's slot (slots 1 to 5). The driver files behind
// the names are the platform's (its start-up provides them).
void installPrinterDrivers();
