// The driver slots and the look-ups between table rows and (group,
// position), and the start-up that makes every group's driver reachable.
#include "devices/device_table.h"

#include "platform/graphics.h"
#include "platform/printers/printer_driver.h"
#include "platform/printers/printer_modes.h"

constinit DevicesState devicesState;

namespace {

bool inTable(int16_t entry) {
    return entry >= 0 && entry < deviceCount;
}

// The slot of the entry's group, or nullptr for an index outside the table.
int16_t* slotOf(int16_t entry) {
    if (!inTable(entry)) return nullptr;
    return &DriverSlots[DeviceTable[entry].group - 1];
}

// The printer rows name their resolutions as "<across>x<down> dpi"; the
// drivers print by the numbers of printer_modes.h. Every printer row must
// name its driver's resolution for its mode, and every mode of a driver
// must have its row.
struct DotsPerInch {
    int across = -1, down = -1;
};
constexpr DotsPerInch parseDotsPerInch(std::string_view name) {
    DotsPerInch dpi;
    std::size_t at = 0;
    auto number = [&](int& value) {
        value = 0;
        const std::size_t start = at;
        while (at < name.size() && name[at] >= '0' && name[at] <= '9')
            value = value * 10 + (name[at++] - '0');
        if (at == start) value = -1;
    };
    number(dpi.across);
    if (at >= name.size() || name[at++] != 'x') return {};
    number(dpi.down);
    if (name.substr(at) != " dpi") return {};
    return dpi;
}

constexpr bool printerRowsMatchTheDrivers() {
    std::size_t printerRows = 0;
    for (const DeviceEntry& row : DeviceTable) {
        if (!row.isPrinter) continue;
        ++printerRows;
        const DotsPerInch named = parseDotsPerInch(row.resolutionName);
        bool found = false;
        for (const printers::PrinterModes& driver : printers::printerModeTable) {
            if (std::string_view(driver.driverName) != row.driverName) continue;
            for (const printers::PrinterResolution& mode : driver.resolutions())
                if (mode.mode == row.mode)
                    found = mode.dotsPerInchAcross == named.across &&
                            mode.dotsPerInchDown == named.down;
        }
        if (!found) return false;
    }
    std::size_t driverModes = 0;
    for (const printers::PrinterModes& driver : printers::printerModeTable)
        driverModes += driver.count;
    return printerRows == driverModes;
}
static_assert(printerRowsMatchTheDrivers());

} // namespace

DevicePlace deviceGroupOf(int16_t entry) {
    if (!inTable(entry)) return {0, 0};
    const int8_t group = DeviceTable[entry].group;
    int16_t position = 0;
    for (int16_t before = static_cast<int16_t>(entry - 1);
         before >= 0 && DeviceTable[before].group == group; --before)
        ++position;
    return {group, position};
}

int16_t deviceIndex(int8_t group, int16_t position) {
    for (int16_t entry = 0; entry < deviceCount; ++entry)
        if (DeviceTable[entry].group == group) return static_cast<int16_t>(entry + position);
    return 0;
}

void setDriverSlot(int16_t entry, int16_t driverNumber) {
    if (int16_t* slot = slotOf(entry)) *slot = driverNumber;
}

int16_t getDriverSlot(int16_t entry) {
    const int16_t* slot = slotOf(entry);
    return slot ? *slot : 0;
}

void registerDisplayDrivers() {
    // The two colour images carry the names of the library's built-in
    // drivers 6 and 8, so initgraph uses them under those numbers; the
    // monochrome one is the library's own Hercules driver, number 7.
    registerfarbgidriver(svga16DriverImage());
    setDriverSlot(deviceIndex(6, 0), svga16DriverNumber);
    registerfarbgidriver(svga256DriverImage());
    setDriverSlot(deviceIndex(7, 0), svga256DriverNumber);
    registerfarbgidriver(hercDriverImage());
    setDriverSlot(deviceIndex(8, 0), hercDriverNumber);
}

void installPrinterDrivers() {
    installPrinterDriverFiles();
    for (int16_t entry = 0; entry < deviceCount; ++entry) {
        const DeviceEntry& row = DeviceTable[entry];
        if (!row.isPrinter || deviceGroupOf(entry).position != 0) continue;
        // A number the library cannot hand out (its table is full) leaves the
        // slot at 0, which initgraph refuses with a graphics error.
        const int number = installuserdriver(row.driverName, nullptr);
        if (number >= 0) setDriverSlot(entry, static_cast<int16_t>(number));
    }
}
