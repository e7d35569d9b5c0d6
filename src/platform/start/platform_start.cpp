// The platform assembled; see platform_start.h.
#include "platform/start/platform_start.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console/backend.h"
#include "platform/printers/encoders.h"
#include "platform/printers/paper.h"
#include "platform/printers/printer_driver.h"
#include "platform/printers/printer_port.h"
#include "platform/start/display_choice.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/terminal/terminal_start.h"

namespace {

// A printer port or a pipe whose reader went away fails the write with
// EPIPE, where it is reported as the printer's error; it never ends the
// program.
void ignoreBrokenPipes() {
    std::signal(SIGPIPE, SIG_IGN);
}

// The five printer drivers made known to the graphics library by name, for
// installuserdriver.
void providePrinterDriverFiles() {
    for (printers::PrinterDriver& driver : printers::printerDrivers()) provideDriverFile(&driver);
}

} // namespace

bool startInteractivePlatform() {
    ignoreBrokenPipes();
    // Said before the screen takes the terminal, and left beside it.
    if (const char* setting = std::getenv("MIRL_DISPLAY"))
        if (const std::string warning = displaySettingWarning(setting); !warning.empty())
            std::fprintf(stderr, "mirl: %s\n", warning.c_str());
    if (!startTerminalConsole()) return false;
    // Asked once the console has the terminal: its replies are read by the
    // question itself, and the keys typed meanwhile go to the console.
    startDisplay(STDIN_FILENO, STDOUT_FILENO, startedTerminal());
    providePrinterDriverFiles();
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
    ignoreBrokenPipes();
    // The quit signals only ask for the quit, which the next key look or
    // progress update carries out through exitProgram and its exit handlers.
    installSignalHandlers();
    static KeyLookWatch watch;
    watch.onKeyLook = onKeyLook;
    setConsoleBackend(onKeyLook ? &watch : nullptr);
    providePrinterDriverFiles();
}
