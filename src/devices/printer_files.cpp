// The exchange files with the printer drivers, through the DOS file
// services: a file created for writing there never follows a symbolic link
// planted under its name.
#include "devices/printer_files.h"

#include "platform/dos/dos_files.h"
#include "platform/graphics.h"

void deletePrinterConfig() {
    dos::unlink(printerExchangeFile(printerConfigFileName).c_str());
}

int16_t cancelPrinting() {
    FILE* file = dos::fopen(printerExchangeFile(printerCancelFileName).c_str(), "wb");
    if (!file) return 0;
    dos::fwrite(&printerCancelByte, 1, 1, file);
    dos::fclose(file);
    return 1;
}
