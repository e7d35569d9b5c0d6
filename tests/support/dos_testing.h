// Test control of the DOS file services: a fixed date for getdate and
// injected failures of the file and directory operations, through the
// services' seams (platform/dos/dos_seams.h).
#pragma once

#include <cerrno>

#include "platform/dos/dos_seams.h"

namespace dos {

// getdate answers this date until clearTestDate.
void setTestDate(int year, int month, int day);
void clearTestDate();

// The next `times` calls of `operation` on `name` (a DOS name, resolved as
// the operation resolves its own; null: every name) fail with errno `error`
// before touching the file. `times` < 0: every call, until clearFaults.
// The failure goes through the critical-error handling like a real one.
void injectFault(Operation operation, const char* name, int error, int times = 1);
void clearFaults();
// How many injected failures have fired since the last clearFaults.
int firedFaults();

} // namespace dos
