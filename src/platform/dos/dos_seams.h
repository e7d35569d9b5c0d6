// Seams of the DOS file services that the tests fill (tests/support): a
// failure injected into a file operation, a fixed date. The program sets
// none of them; unset, the services only ask the file system and the clock.
#pragma once

#include <string>

#include "platform/dos/dos_files.h"

namespace dos {

enum class Operation { open, read, write, unlink, findfirst, findnext };

// Asked before each `operation` on the absolute host path: the errno the
// operation is to fail with, before touching the file, or 0. The failure
// goes through the critical-error handling like a real one.
using FaultHook = int (*)(Operation operation, const std::string& absolutePath);
void setFaultHook(FaultHook hook);

// When set, getdate answers with what the hook fills in.
using DateHook = void (*)(date* today);
void setDateHook(DateHook hook);

} // namespace dos
