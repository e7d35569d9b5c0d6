// What the files of the DOS services share among themselves.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/dos_seams.h"

namespace dos::detail {

// The absolute, lexically normal form of a host path, for comparing names.
std::string absoluteHostPath(const std::string& hostPath);

// The errno of an injected failure for `operation` on the absolute host path
// (what the fault hook answers), or 0.
int takeFault(Operation operation, const std::string& absolutePath);
// Whether a fault hook is set: when none is (always, outside the tests) the
// operations skip the look-up of their stream's name.
bool faultsArmed();

// Whether the failure `error` may be retried after asking the handler:
// true when it is critical and the handler answered "retry". `code` is the
// DOS code to use, or -1 to derive it from the errno and the direction.
bool retryAfter(int error, bool writing, int code = -1);

// ASCII case only: for host paths, whose bytes above 7Fh are UTF-8.
bool equalIgnoringCase(std::string_view a, std::string_view b);
char upperAscii(char c);
char lowerAscii(char c);

// The ways a name of one directory is found (dos_names.cpp). The spellings
// of an ASCII name that differ from it only in the case of its letters:
// 2 to the number of its letters (UINT64_MAX beyond 62), 0 for a name with
// a byte above 7Fh. The first of them in byte order for which `exists`
// holds, or none (also for a name of more than 62 letters).
std::uint64_t caseSpellingCount(std::string_view name);
std::optional<std::string> firstCaseSpelling(std::string_view name,
                                             const std::function<bool(const std::string&)>& exists);
// The directory read: the first entry of `directory` ("" for the current
// one) in byte order whose DOS form equals the DOS name `component`
// ignoring case, or "" for none.
std::string firstEntryMatching(const std::string& directory, std::string_view component);

// Names between code page 437 (DOS) and UTF-8 (the host), and the case of
// DOS names (dos_codepage.cpp).
std::string hostNameFromDos(std::string_view dosName);
std::string dosNameFromHost(std::string_view hostName);
char upperDos(char c);
bool equalIgnoringDosCase(std::string_view a, std::string_view b);

} // namespace dos::detail
