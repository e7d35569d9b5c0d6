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

namespace {

// The console without a terminal that tells of every look for a key.
struct KeyLookWatch final : ConsoleBackend {
    void (*onKeyLook)() = nullptr;
    bool pollKey(int, BiosKey&) override {
        onKeyLook();
        return false;
    }
};

} // namespace

void startPlatformWithoutConsole(void (*onKeyLook)()) {
    static KeyLookWatch watch;
    watch.onKeyLook = onKeyLook;
    setConsoleBackend(onKeyLook ? &watch : nullptr);
    installPrinterDriverFiles();
}
