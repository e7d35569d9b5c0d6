// The device table (devices/device_table.h) offers the printers' modes by
// name, "<across>x<down> dpi"; the drivers print by the numbers of
// printer_modes.h. Checked when the tests are compiled, the one place that
// sees both: every printer row must name its driver's resolution for its
// mode, and every mode of a driver must have its row. The table is only
// read at compile time.
#include <cstddef>
#include <string_view>

#include "devices/device_table.h"
#include "platform/printers/printer_modes.h"

namespace printers {
namespace {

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
        for (const PrinterModes& driver : printerModeTable) {
            if (std::string_view(driver.driverName) != row.driverName) continue;
            for (const PrinterResolution& mode : driver.resolutions())
                if (mode.mode == row.mode)
                    found = mode.dotsPerInchAcross == named.across &&
                            mode.dotsPerInchDown == named.down;
        }
        if (!found) return false;
    }
    std::size_t driverModes = 0;
    for (const PrinterModes& driver : printerModeTable) driverModes += driver.count;
    return printerRows == driverModes;
}
static_assert(printerRowsMatchTheDrivers());

} // namespace
} // namespace printers
