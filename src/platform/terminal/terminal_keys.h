// Terminal input as BIOS key words (scan code << 8 | character), the way
// INT 16h reports the same key on a US keyboard, so that the system's KeyCode
// (the character, or minus the scan code) comes out as on the PC.
//
// ncurses decodes the terminal's escape sequences (keypad mode); what it
// returns, a character or a KEY_ code, goes through decodeTerminalKey, a pure
// function of its settings, so that every row can be tested without a
// terminal. The few facts that differ per terminal are in KeyDecoderSettings:
// the erase character, the byte the Backspace capability names, and the
// run-time codes ncurses gave the modified keys (Ctrl-PgUp and friends).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/console.h"
#include "platform/console/bios_keys.h"

// One result of wget_wch: a character, or (function) a KEY_ code.
struct TerminalKey {
    bool function = false;
    uint32_t code = 0;
};
constexpr TerminalKey characterKey(uint32_t ch) {
    return {false, ch};
}
constexpr TerminalKey functionKey(int code) {
    return {true, static_cast<uint32_t>(code)};
}

// A key code ncurses assigned at run time, with the scan code it stands for.
struct ExtendedKey {
    int code = 0;
    uint8_t scanCode = 0;
};

struct KeyDecoderSettings {
    uint8_t eraseByte = 0x7F;     // termios VERASE: this byte is Backspace
    uint8_t backspaceCapByte = 0; // the single byte of terminfo kbs, else 0
    std::array<ExtendedKey, 48> extendedKeys{};
    int extendedCount = 0;
    void addExtended(int code, uint8_t scanCode) {
        if (extendedCount < static_cast<int>(extendedKeys.size()))
            extendedKeys[extendedCount++] = {code, scanCode};
    }
};

struct DecodedKey {
    bool valid = false; // false: the input gives no BIOS key
    BiosKey key = 0;
    bool usedLookAhead = false; // the look-ahead was part of the key (Alt)
};

// True when `first` may begin a two-part key (Esc, then the letter of an
// Alt combination): the caller then looks once more without waiting.
constexpr bool wantsLookAhead(TerminalKey first) {
    return !first.function && first.code == biosKeyWord(scanEscape, BiosShift::plain).character();
}

// Decodes one key. `lookAhead` is what came right after an Esc, if anything;
// when the result does not use it, it is the next key to decode.
DecodedKey decodeTerminalKey(const KeyDecoderSettings& settings, TerminalKey first,
                             std::optional<TerminalKey> lookAhead = std::nullopt);

// Scan codes of the keys that reach the decoder through extended terminfo
// capabilities (or fallback sequences where the terminfo lacks them): the
// enhanced BIOS's words for Ctrl and Alt with the grey cursor keys.
struct ModifiedKeyCap {
    const char* capability; // ncurses extended capability, e.g. "kPRV5"
    const char* sequence;   // xterm's sequence, defined when the terminfo lacks it
    uint8_t scanCode;
};
constexpr uint8_t ctrlScanCode(uint8_t key) {
    return biosKeyWord(key, BiosShift::control).scanCode();
}
constexpr uint8_t altScanCode(uint8_t key) {
    return biosKeyWord(key, BiosShift::alt).scanCode();
}
inline constexpr std::array<ModifiedKeyCap, 20> modifiedKeyCaps = {{
    {"kPRV5", "\033[5;5~", ctrlScanCode(scanPageUp)},
    {"kNXT5", "\033[6;5~", ctrlScanCode(scanPageDown)},
    {"kHOM5", "\033[1;5H", ctrlScanCode(scanHome)},
    {"kEND5", "\033[1;5F", ctrlScanCode(scanEnd)},
    {"kLFT5", "\033[1;5D", ctrlScanCode(scanLeft)},
    {"kRIT5", "\033[1;5C", ctrlScanCode(scanRight)},
    {"kUP5", "\033[1;5A", ctrlScanCode(scanUp)},
    {"kDN5", "\033[1;5B", ctrlScanCode(scanDown)},
    {"kIC5", "\033[2;5~", ctrlScanCode(scanInsert)},
    {"kDC5", "\033[3;5~", ctrlScanCode(scanDelete)},
    {"kPRV3", "\033[5;3~", altScanCode(scanPageUp)},
    {"kNXT3", "\033[6;3~", altScanCode(scanPageDown)},
    {"kHOM3", "\033[1;3H", altScanCode(scanHome)},
    {"kEND3", "\033[1;3F", altScanCode(scanEnd)},
    {"kLFT3", "\033[1;3D", altScanCode(scanLeft)},
    {"kRIT3", "\033[1;3C", altScanCode(scanRight)},
    {"kUP3", "\033[1;3A", altScanCode(scanUp)},
    {"kDN3", "\033[1;3B", altScanCode(scanDown)},
    {"kIC3", "\033[2;3~", altScanCode(scanInsert)},
    {"kDC3", "\033[3;3~", altScanCode(scanDelete)},
}};
