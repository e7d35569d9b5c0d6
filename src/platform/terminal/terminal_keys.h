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
    return !first.function && first.code == 27;
}

// Decodes one key. `lookAhead` is what came right after an Esc, if anything;
// when the result does not use it, it is the next key to decode.
DecodedKey decodeTerminalKey(const KeyDecoderSettings& settings, TerminalKey first,
                             std::optional<TerminalKey> lookAhead = std::nullopt);

// Scan codes of the keys that reach the decoder through extended terminfo
// capabilities (or fallback sequences where the terminfo lacks them).
struct ModifiedKeyCap {
    const char* capability; // ncurses extended capability, e.g. "kPRV5"
    const char* sequence;   // xterm's sequence, defined when the terminfo lacks it
    uint8_t scanCode;
};
inline constexpr std::array<ModifiedKeyCap, 20> modifiedKeyCaps = {{
    {"kPRV5", "\033[5;5~", 0x84}, // Ctrl-PgUp
    {"kNXT5", "\033[6;5~", 0x76}, // Ctrl-PgDn
    {"kHOM5", "\033[1;5H", 0x77}, // Ctrl-Home
    {"kEND5", "\033[1;5F", 0x75}, // Ctrl-End
    {"kLFT5", "\033[1;5D", 0x73}, // Ctrl-Left
    {"kRIT5", "\033[1;5C", 0x74}, // Ctrl-Right
    {"kUP5", "\033[1;5A", 0x8D},  // Ctrl-Up
    {"kDN5", "\033[1;5B", 0x91},  // Ctrl-Down
    {"kIC5", "\033[2;5~", 0x92},  // Ctrl-Ins
    {"kDC5", "\033[3;5~", 0x93},  // Ctrl-Del
    {"kPRV3", "\033[5;3~", 0x99}, // Alt-PgUp
    {"kNXT3", "\033[6;3~", 0xA1}, // Alt-PgDn
    {"kHOM3", "\033[1;3H", 0x97}, // Alt-Home
    {"kEND3", "\033[1;3F", 0x9F}, // Alt-End
    {"kLFT3", "\033[1;3D", 0x9B}, // Alt-Left
    {"kRIT3", "\033[1;3C", 0x9D}, // Alt-Right
    {"kUP3", "\033[1;3A", 0x98},  // Alt-Up
    {"kDN3", "\033[1;3B", 0xA0},  // Alt-Down
    {"kIC3", "\033[2;3~", 0xA2},  // Alt-Ins
    {"kDC3", "\033[3;3~", 0xA3},  // Alt-Del
}};

// The scan code of each ASCII character's key on a US keyboard (0: none).
uint8_t scanCodeOfCharacter(uint8_t ch);
