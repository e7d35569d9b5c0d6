// Signals for the whole run. Every signal whose default action ends the
// program (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM and
// the rest, the real-time ones too) only sets a flag (requestQuit): the next
// key look or screen update ends the program through exitProgram, which puts
// the terminal back and removes the temporary files. The crash signals
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP) put the
// terminal back at once and then take their default action, core dump
// included. (SIGPIPE is ignored for the whole run by the start-up unit.)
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
