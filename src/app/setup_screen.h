// The setup screen: the program's start-up, its five-field form run again
// and again, the loading rules of its fields, and the way out.
#pragma once

#include <cstdint>

// Start-up, the main loop until Esc, the exit. Returns the exit status.
int runSetupScreen();

// Where a shipped file is found: the name itself when it is in the current
// directory, else the installed copy, else the name (so that the messages
// name it as the user knows it).
const char* dataFileName(const char* name);
