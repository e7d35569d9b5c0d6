// The program's entry: no arguments, the current directory, the terminal.
#include "app/setup_screen.h"
#include "platform/console.h"
#include "platform/graphics.h"

int main() {
    if (!startConsole()) return 1;
    useDisplayWindows();
    const int status = runSetupScreen();
    stopConsole();
    return status;
}
