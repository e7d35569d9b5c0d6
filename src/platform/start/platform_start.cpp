// The platform assembled; see platform_start.h.
#include "platform/start/platform_start.h"

#include "platform/console/backend.h"
#include "platform/display/sdl_display.h"
#include "platform/printers/printer_driver.h"
#include "platform/terminal/terminal_start.h"

bool startInteractivePlatform() {
    if (!startTerminalConsole()) return false;
    useDisplayWindows();
    installPrinterDriverFiles();
    return true;
}

void startPlatformWithoutConsole() {
    setConsoleBackend(nullptr);
    installPrinterDriverFiles();
}
