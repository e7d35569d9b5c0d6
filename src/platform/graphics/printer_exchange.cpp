// Where the exchange files with the printer drivers lie; see graphics.h.
// One folder for the program and its drivers alike, so that what the
// program writes there is what the drivers look for.
#include <string>

#include "platform/graphics.h"

namespace {
std::string exchangeFolder; // "": the current directory
} // namespace

void setPrinterExchangeFolder(const std::string& folder) {
    exchangeFolder = folder;
}

std::string printerExchangeFile(const char* name) {
    if (exchangeFolder.empty()) return name;
    return exchangeFolder + "/" + name;
}
