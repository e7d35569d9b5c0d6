// Where the printer jobs go and what became of the last one, for the
// program (platform/printer_pages.h).
#include "platform/printer_pages.h"

#include <strings.h>

#include "platform/printers/encoders.h"
#include "platform/printers/paper.h"
#include "platform/printers/printer_driver.h"
#include "platform/printers/printer_port.h"

void setPrinterPortPath(const std::string& path) {
    printers::setPortPath(path);
}

// The counts belong to the last page closed: PrinterDriver::close zeroes them first, so closing a
// page that was only drawn in memory makes both read 0.
void printerLostColumns(int& left, int& right) {
    const printers::LostColumns lost = printers::lastLostColumns();
    left = lost.left;
    right = lost.right;
}

bool paperNameKnown(const std::string& name) {
    return printers::paperSizeNamed(name).has_value();
}

// Only a cancelled job answers true; a failed one, or a name no driver has, answers false. The
// outcome stays until the same driver next closes a page it was printing.
bool printerPageAbandoned(const std::string& driverName) {
    for (const printers::PrinterDriver& driver : printers::printerDrivers())
        if (::strcasecmp(driverName.c_str(), driver.name()) == 0)
            return driver.lastOutcome() == printers::JobOutcome::cancelled;
    return false;
}

const std::string& printerPortFailure() {
    return printers::portFailure();
}
