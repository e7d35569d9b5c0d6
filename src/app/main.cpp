// The program's entry: no arguments, the setup screen in the terminal, in
// the current directory; with arguments, the command line.
#include "app/command_line.h"
#include "app/setup_screen.h"
#include "platform/console.h"
#include "platform/start/platform_start.h"

int main(int argc, char** argv) {
    if (argc > 1) return runCommandLine(argc, argv);
    if (!startInteractivePlatform()) return 1;
    const int status = runSetupScreen();
    stopConsole();
    return status;
}
