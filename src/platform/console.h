// The PC console as the system sees it: the 80x25 text screen memory, the
// BIOS video, cursor and keyboard services, the speaker ports, the delay, the
// whole-screen text copies and the DOS services (the file and directory part
// lives in dos/dos_files.h, included at the end).
//
// Behind these calls sit the console's roles (console/backend.h), chosen once
// at start-up (start/platform_start.h): in the program the terminal
// (ncursesw, with SDL2 audio for the speaker) and the display window's keys;
// in the tests a scripted headless console. Screen memory and the cursor are
// plain state here; the screen only ever sees what changed, when the program
// is about to wait.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Screen memory -------------------------------------------------------

inline constexpr uint16_t colourTextSegment = 0xB800;
inline constexpr uint16_t monoTextSegment = 0xB000;
inline constexpr int screenColumns = 80;
inline constexpr int screenRows = 25;
inline constexpr int screenBytes = screenColumns * screenRows * 2; // 4000

// The text screen memory: 2000 cells of (character, attribute), row by row.
// Both B800h and B000h name this one array.
extern uint8_t textScreenMemory[screenBytes];

// Address of byte `offset` of screen segment `segment` (B800h or B000h); any
// other segment also names the text screen, as nothing else lives there.
// The offset wraps at the 4000-byte screen.
uint8_t* screenAddress(uint16_t segment, uint16_t offset);

// The offset in screen memory of the cell at 1-based (column, row): its
// character byte, the attribute byte right after it.
constexpr int screenCellOffset(int column, int row) {
    return ((row - 1) * screenColumns + (column - 1)) * 2;
}

// ---- Ports ---------------------------------------------------------------

inline constexpr uint16_t statusPort = 0x3DA; // CGA/VGA input status
inline constexpr uint16_t timerCommandPort = 0x43;
inline constexpr uint16_t timerCounter2Port = 0x42;
inline constexpr uint16_t speakerControlPort = 0x61;

// Port input: the status port reports display time and retrace (bits 0 and
// 3) on alternate reads, so a retrace wait costs nothing; port 61h gives back
// the speaker bits last set.
uint8_t inportb(uint16_t port);
// Port output: the timer and speaker ports drive the tone of the speaker.
void outportb(uint16_t port, uint8_t value);
// Interrupts off and on around the retrace waits: nothing to do here.
inline void disable() {}
inline void enable() {}

// ---- BIOS video (INT 10h) --------------------------------------------------

// AH=0Fh: the current video mode; 3 on a colour terminal, 7 on a monochrome
// one (no colours, or NO_COLOR set).
uint8_t biosVideoMode();
// AX=1C00h then AX=1A00h: whether the video state functions exist (AL comes
// back 1Ch) and the active display code (BL; 7 = VGA with analogue mono).
bool biosVideoStateSupported();
uint8_t biosActiveDisplayCode();

// AH=03h page 0: cursor shape (CX) and place (DH row, DL column, 0-based).
uint16_t biosCursorShape();
void biosCursorPosition(uint8_t& row, uint8_t& column);
// AH=01h: set the cursor shape; 2000h hides it.
void biosSetCursorShape(uint16_t shape);
inline constexpr uint16_t hiddenCursorShape = 0x2000;
inline constexpr uint16_t normalCursorShape = 0x0607;
// AH=02h page 0: place the cursor (0-based row and column).
void biosSetCursorPosition(uint8_t row, uint8_t column);

// ---- BIOS keyboard (INT 16h) ---------------------------------------------

// A BIOS key word: scan code in the high byte, character in the low byte.
using BiosKey = uint16_t;
constexpr BiosKey biosKey(uint8_t scanCode, uint8_t character) {
    return static_cast<BiosKey>(scanCode << 8 | character);
}

// AH=01h: true and the waiting key (which stays queued) when one waits.
bool biosKeyAvailable(BiosKey& key);
// AH=00h: wait for a key and take it out of the buffer.
BiosKey biosReadKey();

// ---- Time, sound, whole-screen copies --------------------------------------

// Waits `milliseconds`; calls nothing that could re-enter the system.
void delay(unsigned milliseconds);

// Returns when a key waits or `milliseconds` have passed, whichever comes
// first, having shown the screen: a program that only looks at the keyboard
// again and again spends no processor time between two looks.
void waitForKeyOrTimeout(unsigned milliseconds);

// Pushes the changed screen cells to the display now. The waits above do it
// by themselves; long jobs that show progress without waiting call this.
void presentScreen();

// Copies the screen rectangle (1-based, inclusive) into `buffer` as
// (character, attribute) pairs, row by row, or back from it. Returns 1.
int gettext(int left, int top, int right, int bottom, void* buffer);
int puttext(int left, int top, int right, int bottom, const void* buffer);

// ---- Shutdown --------------------------------------------------------------

// Puts the terminal back as it was; safe to call more than once.
void stopConsole();
// Ends the program cleanly from anywhere (terminal restored first).
[[noreturn]] void exitProgram(int status);
// Ends the program through exitProgram (status 128 + the signal's number,
// or the status asked for) when a quit has been requested; costs one load
// otherwise. Key looks and screen updates call it, so a long job that shows
// progress or looks at the keyboard per row ends at its next row; a loop
// that does neither calls it.
void exitIfQuitRequested();
// Whether a quit is requested: for a job that must put its own files away
// before the program ends (it stops, then calls exitIfQuitRequested).
bool quitRequested();
// What a crash signal (SIGSEGV, SIGABRT, ...) does besides giving the
// terminal back: `cleanup` is called from its handler, first, so it may
// call async-signal-safe functions only. nullptr for none.
void setCrashCleanup(void (*cleanup)());

#include "platform/dos/dos_files.h"
