// The critical errors of the DOS file services, for the platform's own use:
// the printer drivers report a printer port that stops taking data here.
#pragma once

#include <cstdio>

#include "platform/dos/dos_files.h" // the codes and answers

namespace dos {

// The exit status of a program ended by the abort answer.
inline constexpr int criticalAbortStatus = 3;

// Runs the installed handler for `code`: 1 = retry the operation, 0 = fail
// it (the ignore answer, hardretn, no handler installed, or a critical error
// raised while the handler runs). Never returns after the abort answer: the
// program ends through exitProgram with criticalAbortStatus.
int criticalError(int code);

// The DOS code for a failure with errno `error` while reading or writing,
// or -1 when DOS would not have asked (no such file, permission denied...).
int criticalCodeFor(int error, bool writing);

// Marks a stream of dos::fopen as the printer port: its write failures are
// code 9, "printer off-line", whatever the errno.
void markPrinterPort(FILE* stream);

} // namespace dos
