// Keys in the system's KeyCode convention, the message line on row 25 and
// the speaker's beep and buzz.
#pragma once

#include <cstdint>

#include "tui/tui_state.h"

// A character 1..255, or minus the BIOS scan code of a key without one.
using KeyCode = int16_t;

inline constexpr KeyCode keyBackspace = 8;
inline constexpr KeyCode keyTab = 9;
inline constexpr KeyCode keyEnter = 13;
inline constexpr KeyCode keyCtrlS = 19;
inline constexpr KeyCode keyEsc = 27;
inline constexpr KeyCode keyBlank = 32;
inline constexpr KeyCode keyCtrlBackspace = 127;
inline constexpr KeyCode keyShiftTab = -15;
inline constexpr KeyCode keyF1 = -59;
inline constexpr KeyCode keyHome = -71;
inline constexpr KeyCode keyUp = -72;
inline constexpr KeyCode keyPgUp = -73;
inline constexpr KeyCode keyLeft = -75;
inline constexpr KeyCode keyRight = -77;
inline constexpr KeyCode keyEnd = -79;
inline constexpr KeyCode keyDown = -80;
inline constexpr KeyCode keyPgDn = -81;
inline constexpr KeyCode keyIns = -82;
inline constexpr KeyCode keyDel = -83;
inline constexpr KeyCode keyCtrlPgDn = -118;
inline constexpr KeyCode keyCtrlPgUp = -132;

// lastKey, the key last returned by getKey, and the KeyHistory (keyHistory,
// keyHistoryIndex) live in tuiState; callers set lastKey to 0 or 13
// themselves.
inline constexpr int keyHistorySize = 101;

// The key waiting (it stays queued), or 0. Does not wait.
KeyCode keyWaiting();
// Waits for a key and takes it; touches neither lastKey nor the history.
KeyCode readKey();
// The system's key read: waits, stores the key in lastKey and the history.
KeyCode getKey();

// The three hooks of getKey: no other key source and no filter in this
// system; the idle hook waits (up to 100 ms) for a key instead of spinning.
KeyCode keySourceHook();
void idleHook();
bool keyFilterHook();

// 1-based column and row of the text cursor.
int16_t cursorColumn();
int16_t cursorRow();

// The message line: text centred on row 25 in attrReverse; "" clears it.
void showMessage(const char* text);
void errorMessage(const char* text); // then beepHigh
// The text of the last errorMessage, whole (the message line shows at most
// 80 columns of it); "" before the first. Where no one sees the screen (the
// command line) this is how the error is told.
const char* lastErrorText();
void warnMessage(const char* text); // then buzzLow
void beepHigh();                    // 2000 Hz, 50 ms
void buzzLow();                     // 100 Hz, 50 ms
void toneOn(uint16_t frequency);
void toneOff();
