// The program's entry: no arguments, the current directory, the terminal.
#include "app/setup_screen.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/terminal_picture/display_choice.h"

int main() {
    if (!startConsole()) return 1;
    startDisplay(0, 1); // standard input and output: the console's terminal
    const int status = runSetupScreen();
    stopConsole();
    return status;
}
