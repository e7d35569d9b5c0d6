// DOS file, directory and critical-error services on the Linux file system.
// Names are DOS names: "\" and "/" both separate, a leading "X:" drive is
// dropped, and each component is resolved case-insensitively (an exact match
// first), so "C:\PICS\MOON.PCX" opens pics/moon.pcx. Failures DOS would have
// asked about go to the handler installed with harderr first.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace dos {

// The host path a DOS name stands for (components that do not exist are
// kept as typed).
std::string hostPath(const char* dosName);

// The standard library's buffered files, under DOS names. Modes "rb", "wb",
// "ab" (and the others fopen takes). A file opened in a "w" mode is a new
// file put under the name: a file or a symbolic or hard link standing there
// is replaced, never written through; a device is written in place, a named
// pipe fails with errno notAFileError. Only regular files are opened for
// reading, without waiting: a pipe or a device fails with notAFileError, a
// directory with EISDIR, and neither is asked about.
inline constexpr int notAFileError = ENOTSUP; // asks nothing: no DOS code stands for it
FILE* fopen(const char* name, const char* mode);
std::size_t fread(void* buffer, std::size_t size, std::size_t count, FILE* stream);
std::size_t fwrite(const void* buffer, std::size_t size, std::size_t count, FILE* stream);
int fgetc(FILE* stream);
int fseek(FILE* stream, long offset, int whence);
long ftell(FILE* stream);
int fclose(FILE* stream);
// Deletes the file; a name that is not there fails with ENOENT and asks
// nothing.
int unlink(const char* name);

// File attributes as DOS reports them.
inline constexpr uint8_t FA_RDONLY = 0x01;
inline constexpr uint8_t FA_HIDDEN = 0x02;
inline constexpr uint8_t FA_SYSTEM = 0x04;
inline constexpr uint8_t FA_LABEL = 0x08;
inline constexpr uint8_t FA_DIREC = 0x10;
inline constexpr uint8_t FA_ARCH = 0x20;

// Whether `name` matches the DOS wildcard `pattern`, ignoring case: "*" any
// run of characters, "?" one character (or none before a dot or the end),
// "*.*" and "*" every name, a trailing "." only names without a dot, and a
// trailing ".*" also a name without one.
bool matchesWildcard(std::string_view pattern, std::string_view name);

// Code page 437 as DOS's country information tells it (INT 21h function
// 65h): a character's capital (function 6520h; the letters above ASCII that
// have one in the code page, é to É, and the ASCII letters), and whether a
// byte above ASCII is one of the code page's letters (Ç to Ü, á to Ñ, ß,
// the Greek ones) rather than a symbol, box drawing or mathematics.
char capitalise(char c);
bool isCodePageLetter(char c);

// The entries a search found, kept with the search block.
struct SearchEntries;

// One directory entry of a search. Names are upper-cased as DOS shows them;
// names longer than 8.3 are given whole.
struct ffblk {
    uint8_t ff_attrib = 0;
    uint32_t ff_fsize = 0;
    char ff_name[256] = {};
    // The search in progress (host directory, pattern, mask, position).
    std::string searchDirectory;
    std::string searchPattern;
    int searchAttrib = 0;
    long searchPosition = 0;
    std::shared_ptr<const SearchEntries> searchEntries;
};
// 0 and the first match of the wildcard name; non-zero when none. attrib 0
// finds files (read-only and archive ones too), FA_DIREC directories as well,
// FA_HIDDEN hidden ones (names beginning with a dot) as well. In every
// directory but the root, "." and ".." come first, as directories.
int findfirst(const char* pathname, ffblk* block, int attrib);
int findnext(ffblk* block);

// Splits a path into drive ("X:"), directory, name and extension (with its
// dot); any of the outputs may be null. Returns flags of the parts present.
inline constexpr int MAXPATH = 260;
inline constexpr int MAXDRIVE = 3;
inline constexpr int MAXDIR = 256;
inline constexpr int MAXFILE = 256;
inline constexpr int MAXEXT = 256;
inline constexpr int WILDCARDS = 0x01;
inline constexpr int EXTENSION = 0x02;
inline constexpr int FILENAME = 0x04;
inline constexpr int DIRECTORY = 0x08;
inline constexpr int DRIVE = 0x10;
int fnsplit(const char* path, char* drive, char* dir, char* name, char* ext);

struct date {
    int da_year;
    char da_day;
    char da_mon;
};
void getdate(date* today);

// The DOS critical-error codes the file services raise (the low byte of DI
// that DOS hands the handler).
enum CriticalCode : int {
    criticalWriteProtected = 0,
    criticalDriveNotReady = 2,
    criticalPrinterOffLine = 9,
    criticalWriteFault = 10,
    criticalReadFault = 11,
    criticalGeneralFailure = 12,
};

// The handler's answers to DOS.
enum CriticalAnswer : int {
    criticalAnswerIgnore = 0,
    criticalAnswerRetry = 1,
    criticalAnswerAbort = 2,
};

// The critical-error handler: called with one of the codes above, answers
// with one of the answers.
using CriticalErrorHandler = int (*)(int errval, int ax, int bp, int si);
void harderr(CriticalErrorHandler handler);
// Called from the handler: the failed call returns to the program at once,
// as failed.
void hardretn(int retn);

} // namespace dos
