// The platform assembled; see platform_start.h.
#include "platform/start/platform_start.h"

#include <unistd.h>

#include "platform/console/backend.h"
#include "platform/printers/printer_driver.h"
#include "platform/terminal/terminal_start.h"
#include "platform/terminal_picture/display_choice.h"

bool startInteractivePlatform() {
    if (!startTerminalConsole()) return false;
    // Asked once the console has the terminal: its replies are read by the
    // question itself and never reach the keys.
    startDisplay(STDIN_FILENO, STDOUT_FILENO);
    installPrinterDriverFiles();
    return true;
}

void startPlatformWithoutConsole() {
    setConsoleBackend(nullptr);
    installPrinterDriverFiles();
}
