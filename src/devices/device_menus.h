// The device and resolution menus: a pick list with one item per device
// group, then, for a group of more than one row, a pick list of its
// resolutions. Both open on the previous choice.
#pragma once

#include <cstdint>
#include <string>

// " <deviceName> ~" for every group, the last two characters cut off:
// " Epson 9 pin ~ Epson 24 pin ~ ... ~ Mono Graphics". Item k is group k.
std::string deviceList();
// The same from the resolutionName of the rows of `group`; empty for a group
// the table does not have.
std::string resolutionList(int8_t group);

// The DeviceTable index the user chose, or -1 when the device menu was left
// with Esc. `current` is the index chosen last time, or -1 (which counts as
// 0). Esc in the resolution menu brings back the device menu. The device
// menu is left on the screen: the caller saves and restores it.
int16_t selectDevice(int16_t current);
// The index of the group's resolution the user chose, or -1 for Esc; the
// group's first row at once for a group of one row. `position` is 0-based;
// the menu opens on it, or on the first item when it is past the last.
int16_t selectResolution(int8_t group, int16_t position);
