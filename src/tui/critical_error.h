// The prompt for DOS critical errors: the error named at the left of the
// message line, "Try again", "Exit to DOS" (or "Stop Print" for the printer)
// and "Ignore error" at the right, chosen with letters or arrows and Enter.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/dos/dos_files.h"

// The texts by DOS critical-error code.
inline constexpr std::array<const char*, 13> CriticalErrorTexts = {
    "Diskette is write-protected:",  // 0
    "Unknown unit:",                 // 1
    "Drive not ready:",              // 2
    "Unknown command:",              // 3
    "Data Error (CRC):",             // 4
    "Bad request structure length:", // 5
    "Seek error:",                   // 6
    "Unknown media type:",           // 7
    "Sector not found:",             // 8
    "Printer off-line:",             // 9
    "Write fault:",                  // 10
    "Read fault:",                   // 11
    "General failure:",              // 12
};
static_assert(std::string_view(CriticalErrorTexts[dos::criticalPrinterOffLine]) ==
              "Printer off-line:");
// Shown for a code the table does not hold.
inline constexpr const char* unknownCriticalErrorText = "Unknown error:";

struct CriticalErrorChoice {
    int16_t column;
    const char* word;
    const char* letters; // the keys that select it
};
// The three choices on row 25; choice n stands at column 39 + 15 x (n - 1).
inline constexpr std::array<CriticalErrorChoice, 3> CriticalErrorChoices = {{
    {39, "Try again", "Tt"},
    {54, "Exit to DOS", "EeSs"},
    {69, "Ignore error", "Ii"},
}};
static_assert(CriticalErrorChoices[1].column == CriticalErrorChoices[0].column + 15);
static_assert(CriticalErrorChoices[2].column == CriticalErrorChoices[0].column + 30);
// Choice 2's word when the printer is off-line (dos::criticalPrinterOffLine).
inline constexpr const char* stopPrintWord = "Stop Print";

// Puts criticalErrorPrompt in force through harderr, for the whole run.
void installCriticalErrorPrompt();
// The handler: asks the user on row 25 and answers 1 retry, 2 abort, 0
// ignore, or leaves through hardretn (the printer's "Stop Print" and
// "Ignore error"). Row 25, the cursor shape and lastKey are put back.
int criticalErrorPrompt(int code, int ax, int bp, int si);
