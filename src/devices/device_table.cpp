// The driver slots and the look-ups between table rows and (group,
// position), and the start-up that makes every group's driver reachable.
// (The printer rows' resolution names are checked against the drivers'
// modes when the tests are compiled: tests/devices/printer_mode_names_test.cpp.)
#include "devices/device_table.h"

#include "platform/graphics.h"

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
    for (int16_t entry = 0; entry < deviceCount; ++entry) {
        const DeviceEntry& row = DeviceTable[entry];
        if (!row.isPrinter || deviceGroupOf(entry).position != 0) continue;
        // A number the library cannot hand out (its table is full) leaves the
        // slot at 0, which initgraph refuses with a graphics error.
        const int number = installuserdriver(row.driverName, nullptr);
        if (number >= 0) setDriverSlot(entry, static_cast<int16_t>(number));
    }
}
