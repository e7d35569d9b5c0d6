// The program's entry: no arguments, the current directory, the terminal.
#include "app/setup_screen.h"
#include "platform/console.h"
#include "platform/start/platform_start.h"

int main() {
    if (!startInteractivePlatform()) return 1;
    const int status = runSetupScreen();
    stopConsole();
    return status;
}
