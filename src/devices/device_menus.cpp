// The device and resolution menus, built from the DeviceTable.
#include "devices/device_menus.h"

#include <memory>

#include "devices/device_table.h"
#include "tui/pick_list.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace {

constexpr int16_t menuFrameKind = -2; // double frame with shadow
constexpr const char* deviceMenuTitle = " Select Printer/Display ";
constexpr const char* resolutionMenuTitle = " Select Resolution ";

void appendItem(std::string& list, const char* text) {
    list += ' ';
    list += text;
    list += " ~";
}

// Cuts the blank and tilde after the last item.
void endList(std::string& list) {
    list.resize(list.size() >= 2 ? list.size() - 2 : 0);
}

} // namespace

std::string deviceList() {
    std::string list;
    for (int entry = 0; entry < deviceCount; ++entry)
        if (entry == 0 || DeviceTable[entry].group != DeviceTable[entry - 1].group)
            appendItem(list, DeviceTable[entry].deviceName);
    endList(list);
    return list;
}

std::string resolutionList(int8_t group) {
    std::string list;
    for (const DeviceEntry& row : DeviceTable)
        if (row.group == group) appendItem(list, row.resolutionName);
    endList(list);
    return list;
}

int16_t selectResolution(int8_t group, int16_t position) {
    const int16_t first = deviceIndex(group, 0);
    int16_t count = 0;
    while (first + count < deviceCount && DeviceTable[first + count].group == group) ++count;
    if (count < 2) return first;

    const std::string list = resolutionList(group);
    auto saved = std::make_unique<ScreenSave>();
    saveScreen(saved.get());
    int16_t choice = static_cast<int16_t>(position + 1);
    if (choice > count || choice < 1) choice = 1;
    const int16_t result =
        pickList(choice, menuFrameKind, resolutionMenuTitle, list.c_str(), paperBlue);
    restoreScreen(saved.get());
    if (result == 0) return -1;
    return deviceIndex(group, static_cast<int16_t>(choice - 1));
}

int16_t selectDevice(int16_t current) {
    const std::string list = deviceList();
    // An index outside the table (none is stored by the system) counts as
    // the first row, like -1.
    if (current < 0 || current >= deviceCount) current = 0;
    const DevicePlace place = deviceGroupOf(current);
    int16_t group = place.group;
    int16_t position = place.position;
    for (;;) {
        if (pickList(group, menuFrameKind, deviceMenuTitle, list.c_str(), paperBlue) == 0)
            return -1;
        // Another group opens its resolutions on the first one, for the rest
        // of this call.
        if (deviceIndex(static_cast<int8_t>(group), position) != current) position = 0;
        const int16_t result = selectResolution(static_cast<int8_t>(group), position);
        if (result >= 0) return result;
    }
}
