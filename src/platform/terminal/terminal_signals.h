// Signals while the terminal is ours. SIGINT, SIGTERM and SIGHUP only set a
// flag (requestQuit): the key wait returns and the program ends through
// exitProgram, which puts the terminal back. The crash signals (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT) put the terminal back at once and then
// take their default action, core dump included.
#pragma once

#include <csignal>

// Installs the handlers (again: no harm); the earlier ones come back with
// removeSignalHandlers.
void installSignalHandlers();
void removeSignalHandlers();

// The quit signal that arrived, or 0.
int pendingQuitSignal();

// What a crash signal calls before the default action: it must only do
// what is safe in a signal handler, as far as a terminal allows.
using EmergencyRestore = void (*)();
void setEmergencyRestore(EmergencyRestore restore);
