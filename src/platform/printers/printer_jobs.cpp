// Where the printer jobs go and what became of the last one, for the
// program (platform/printer_pages.h).
#include "platform/printer_pages.h"
#include "platform/printers/encoders.h"
#include "platform/printers/paper.h"
#include "platform/printers/printer_port.h"

void setPrinterPortPath(const std::string& path) {
    printers::setPortPath(path);
}

void laserJetLostColumns(int& left, int& right) {
    const printers::LostColumns lost = printers::lastLaserJetLostColumns();
    left = lost.left;
    right = lost.right;
}

bool paperNameKnown(const std::string& name) {
    return printers::paperSizeNamed(name).has_value();
}

const std::string& printerPortFailure() {
    return printers::portFailure();
}
