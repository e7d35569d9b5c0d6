// The paper the printer drivers lay their page on: the name in PAPERSIZE,
// else the first word of /etc/papersize (or of the file PAPERCONF names, as
// libpaper does), else letter. Known names (case ignored): letter, legal,
// executive, tabloid, ledger, a3, a4, a5, b5; a custom size is written
// "<width>x<height>in" or "<width>x<height>mm" (e.g. "2x1.5in"). A name that
// is not understood is passed over for the next source.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/printer_pages.h"

namespace printers {

// Paper size in micrometres (portrait: width the shorter side for the
// named sizes; custom sizes are taken as written).
struct PaperSize {
    long width_um = 0;
    long height_um = 0;
};

inline constexpr PaperSize letterPaper{215900, 279400};

// The size a paper name stands for, or nothing.
std::optional<PaperSize> paperSizeNamed(std::string_view name);

// The paper in force now (read afresh on every call): its size, and its
// name as found, lower case ("a4", "2x1.5in"), or "letter".
struct PaperInForce {
    PaperSize size;
    std::string name;
};
PaperInForce currentPaper();
// The size alone of the paper in force.
PaperSize currentPaperSize();

// Whole dots of `dotsPerInch` that fit into `length_um`.
inline int dotsAcross(long length_um, int dotsPerInch) {
    return static_cast<int>(static_cast<long long>(length_um) * dotsPerInch / micrometresPerInch);
}

} // namespace printers
