// The printer drivers made known to the graphics library by name, as the
// platform's start-up does for the program: for the fixtures that print (they
// link mirl_printers; the support library itself does not).
#pragma once

#include "platform/graphics/graphics_driver.h"
#include "platform/printers/printer_driver.h"

inline void providePrinterDriverFiles() {
    for (printers::PrinterDriver& driver : printers::printerDrivers()) provideDriverFile(&driver);
}
