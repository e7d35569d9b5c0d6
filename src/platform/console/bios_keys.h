// The BIOS keyboard table: for every key of the US keyboard, by its scan
// code, the key words (scan code << 8 | character) that INT 16h reports for
// it plain, with Shift, with Ctrl and with Alt. Both key decoders take their
// words from here: the terminal's (platform/terminal/terminal_keys.cpp) and
// the SDL window's (platform/display/sdl_keys.cpp), and so does the way back
// from a typed character to the key that types it.
//
// Some words only the enhanced keyboard services (INT 16h AH=10h) report:
// F11 and F12, Ctrl with the grey cursor keys beyond the classic six, Alt
// with the cursor keys, punctuation, Backspace, Tab and Enter. They are
// marked; the terminal decoder gives them as the enhanced BIOS does, the
// window decoder (which reports keys as AH=00h would) passes over them.
//
// The cursor keys stand once, with the words of the grey keys; the keypad
// gives the same with Num Lock off, and Shift leaves them as they are.
#pragma once

#include <array>
#include <cstdint>

#include "platform/console.h"

// One word of the table; a word of 0 means the BIOS has none.
struct BiosKeyWord {
    BiosKey word = 0;
    bool enhancedOnly = false; // reported by INT 16h AH=10h only
    constexpr uint8_t scanCode() const { return static_cast<uint8_t>(word >> 8); }
    constexpr uint8_t character() const { return static_cast<uint8_t>(word & 0xFF); }
};
constexpr BiosKeyWord enhanced(BiosKey word) {
    return {word, true};
}

// The shift state a word belongs to, in the order of a row.
enum class BiosShift { plain, shift, control, alt };

struct BiosKeyRow {
    BiosKeyWord plain, shift, control, alt;
    constexpr const BiosKeyWord& in(BiosShift state) const {
        return state == BiosShift::alt       ? alt
               : state == BiosShift::control ? control
               : state == BiosShift::shift   ? shift
                                             : plain;
    }
};

// Indexed by scan code, 00h to 58h: row n is the key with scan code n.
inline constexpr std::array<BiosKeyRow, 0x59> biosKeyTable{{
    // {plain, shift, ctrl, alt},                                             // scan code, key
    {},                                                                       // 00 (no key)
    {{0x011B}, {0x011B}, {0x011B}, enhanced(0x0100)},                         // 01 Esc
    {{0x0231}, {0x0221}, {}, {0x7800}},                                       // 02 1 !
    {{0x0332}, {0x0340}, {0x0300}, {0x7900}},                                 // 03 2 @
    {{0x0433}, {0x0423}, {}, {0x7A00}},                                       // 04 3 #
    {{0x0534}, {0x0524}, {}, {0x7B00}},                                       // 05 4 $
    {{0x0635}, {0x0625}, {}, {0x7C00}},                                       // 06 5 %
    {{0x0736}, {0x075E}, {0x071E}, {0x7D00}},                                 // 07 6 ^
    {{0x0837}, {0x0826}, {}, {0x7E00}},                                       // 08 7 &
    {{0x0938}, {0x092A}, {}, {0x7F00}},                                       // 09 8 *
    {{0x0A39}, {0x0A28}, {}, {0x8000}},                                       // 0A 9 (
    {{0x0B30}, {0x0B29}, {}, {0x8100}},                                       // 0B 0 )
    {{0x0C2D}, {0x0C5F}, {0x0C1F}, {0x8200}},                                 // 0C - _
    {{0x0D3D}, {0x0D2B}, {}, {0x8300}},                                       // 0D = +
    {{0x0E08}, {0x0E08}, {0x0E7F}, enhanced(0x0E00)},                         // 0E Backspace
    {{0x0F09}, {0x0F00}, enhanced(0x9400), enhanced(0xA500)},                 // 0F Tab
    {{0x1071}, {0x1051}, {0x1011}, {0x1000}},                                 // 10 q Q
    {{0x1177}, {0x1157}, {0x1117}, {0x1100}},                                 // 11 w W
    {{0x1265}, {0x1245}, {0x1205}, {0x1200}},                                 // 12 e E
    {{0x1372}, {0x1352}, {0x1312}, {0x1300}},                                 // 13 r R
    {{0x1474}, {0x1454}, {0x1414}, {0x1400}},                                 // 14 t T
    {{0x1579}, {0x1559}, {0x1519}, {0x1500}},                                 // 15 y Y
    {{0x1675}, {0x1655}, {0x1615}, {0x1600}},                                 // 16 u U
    {{0x1769}, {0x1749}, {0x1709}, {0x1700}},                                 // 17 i I
    {{0x186F}, {0x184F}, {0x180F}, {0x1800}},                                 // 18 o O
    {{0x1970}, {0x1950}, {0x1910}, {0x1900}},                                 // 19 p P
    {{0x1A5B}, {0x1A7B}, {0x1A1B}, enhanced(0x1A00)},                         // 1A [ {
    {{0x1B5D}, {0x1B7D}, {0x1B1D}, enhanced(0x1B00)},                         // 1B ] }
    {{0x1C0D}, {0x1C0D}, {0x1C0A}, enhanced(0x1C00)},                         // 1C Enter
    {},                                                                       // 1D Ctrl
    {{0x1E61}, {0x1E41}, {0x1E01}, {0x1E00}},                                 // 1E a A
    {{0x1F73}, {0x1F53}, {0x1F13}, {0x1F00}},                                 // 1F s S
    {{0x2064}, {0x2044}, {0x2004}, {0x2000}},                                 // 20 d D
    {{0x2166}, {0x2146}, {0x2106}, {0x2100}},                                 // 21 f F
    {{0x2267}, {0x2247}, {0x2207}, {0x2200}},                                 // 22 g G
    {{0x2368}, {0x2348}, {0x2308}, {0x2300}},                                 // 23 h H
    {{0x246A}, {0x244A}, {0x240A}, {0x2400}},                                 // 24 j J
    {{0x256B}, {0x254B}, {0x250B}, {0x2500}},                                 // 25 k K
    {{0x266C}, {0x264C}, {0x260C}, {0x2600}},                                 // 26 l L
    {{0x273B}, {0x273A}, {}, enhanced(0x2700)},                               // 27 ; :
    {{0x2827}, {0x2822}, {}, enhanced(0x2800)},                               // 28 ' "
    {{0x2960}, {0x297E}, {}, enhanced(0x2900)},                               // 29 ` ~
    {},                                                                       // 2A left Shift
    {{0x2B5C}, {0x2B7C}, {0x2B1C}, enhanced(0x2B00)},                         // 2B \ |
    {{0x2C7A}, {0x2C5A}, {0x2C1A}, {0x2C00}},                                 // 2C z Z
    {{0x2D78}, {0x2D58}, {0x2D18}, {0x2D00}},                                 // 2D x X
    {{0x2E63}, {0x2E43}, {0x2E03}, {0x2E00}},                                 // 2E c C
    {{0x2F76}, {0x2F56}, {0x2F16}, {0x2F00}},                                 // 2F v V
    {{0x3062}, {0x3042}, {0x3002}, {0x3000}},                                 // 30 b B
    {{0x316E}, {0x314E}, {0x310E}, {0x3100}},                                 // 31 n N
    {{0x326D}, {0x324D}, {0x320D}, {0x3200}},                                 // 32 m M
    {{0x332C}, {0x333C}, {}, enhanced(0x3300)},                               // 33 , <
    {{0x342E}, {0x343E}, {}, enhanced(0x3400)},                               // 34 . >
    {{0x352F}, {0x353F}, {}, enhanced(0x3500)},                               // 35 / ?
    {},                                                                       // 36 right Shift
    {{0x372A}, {0x372A}, enhanced(0x9600), enhanced(0x3700)},                 // 37 keypad *
    {},                                                                       // 38 Alt
    {{0x3920}, {0x3920}, {0x3920}, {0x3920}},                                 // 39 space
    {},                                                                       // 3A Caps Lock
    {{0x3B00}, {0x5400}, {0x5E00}, {0x6800}},                                 // 3B F1
    {{0x3C00}, {0x5500}, {0x5F00}, {0x6900}},                                 // 3C F2
    {{0x3D00}, {0x5600}, {0x6000}, {0x6A00}},                                 // 3D F3
    {{0x3E00}, {0x5700}, {0x6100}, {0x6B00}},                                 // 3E F4
    {{0x3F00}, {0x5800}, {0x6200}, {0x6C00}},                                 // 3F F5
    {{0x4000}, {0x5900}, {0x6300}, {0x6D00}},                                 // 40 F6
    {{0x4100}, {0x5A00}, {0x6400}, {0x6E00}},                                 // 41 F7
    {{0x4200}, {0x5B00}, {0x6500}, {0x6F00}},                                 // 42 F8
    {{0x4300}, {0x5C00}, {0x6600}, {0x7000}},                                 // 43 F9
    {{0x4400}, {0x5D00}, {0x6700}, {0x7100}},                                 // 44 F10
    {},                                                                       // 45 Num Lock
    {},                                                                       // 46 Scroll Lock
    {{0x4700}, {0x4700}, {0x7700}, enhanced(0x9700)},                         // 47 Home, keypad 7
    {{0x4800}, {0x4800}, enhanced(0x8D00), enhanced(0x9800)},                 // 48 Up, keypad 8
    {{0x4900}, {0x4900}, {0x8400}, enhanced(0x9900)},                         // 49 PgUp, keypad 9
    {{0x4A2D}, {0x4A2D}, enhanced(0x8E00), enhanced(0x4A00)},                 // 4A keypad -
    {{0x4B00}, {0x4B00}, {0x7300}, enhanced(0x9B00)},                         // 4B Left, keypad 4
    {{0x4C00}, {0x4C00}, enhanced(0x8F00), {}},                               // 4C keypad 5
    {{0x4D00}, {0x4D00}, {0x7400}, enhanced(0x9D00)},                         // 4D Right, keypad 6
    {{0x4E2B}, {0x4E2B}, enhanced(0x9000), enhanced(0x4E00)},                 // 4E keypad +
    {{0x4F00}, {0x4F00}, {0x7500}, enhanced(0x9F00)},                         // 4F End, keypad 1
    {{0x5000}, {0x5000}, enhanced(0x9100), enhanced(0xA000)},                 // 50 Down, keypad 2
    {{0x5100}, {0x5100}, {0x7600}, enhanced(0xA100)},                         // 51 PgDn, keypad 3
    {{0x5200}, {0x5200}, enhanced(0x9200), enhanced(0xA200)},                 // 52 Ins, keypad 0
    {{0x5300}, {0x5300}, enhanced(0x9300), enhanced(0xA300)},                 // 53 Del, keypad .
    {},                                                                       // 54 SysRq
    {},                                                                       // 55 (no key)
    {},                                                                       // 56 the 102nd key
    {enhanced(0x8500), enhanced(0x8700), enhanced(0x8900), enhanced(0x8B00)}, // 57 F11
    {enhanced(0x8600), enhanced(0x8800), enhanced(0x8A00), enhanced(0x8C00)}, // 58 F12
}};
static_assert(biosKeyTable.size() == 0x59, "one row per scan code, 00h to 58h");

// The scan codes the decoders name.
inline constexpr uint8_t scanEscape = 0x01;
inline constexpr uint8_t scanBackspace = 0x0E;
inline constexpr uint8_t scanTab = 0x0F;
inline constexpr uint8_t scanEnter = 0x1C;
inline constexpr uint8_t scanF1 = 0x3B;
inline constexpr uint8_t scanHome = 0x47;
inline constexpr uint8_t scanUp = 0x48;
inline constexpr uint8_t scanPageUp = 0x49;
inline constexpr uint8_t scanLeft = 0x4B;
inline constexpr uint8_t scanKeypad5 = 0x4C;
inline constexpr uint8_t scanRight = 0x4D;
inline constexpr uint8_t scanEnd = 0x4F;
inline constexpr uint8_t scanDown = 0x50;
inline constexpr uint8_t scanPageDown = 0x51;
inline constexpr uint8_t scanInsert = 0x52;
inline constexpr uint8_t scanDelete = 0x53;
inline constexpr uint8_t scanF11 = 0x57;
inline constexpr uint8_t scanF12 = 0x58;

// The scan code of function key F`n`, 1 to 12 (F11 and F12 came later and
// stand apart).
constexpr uint8_t functionKeyScanCode(int n) {
    return static_cast<uint8_t>(n <= 10 ? scanF1 + (n - 1) : scanF11 + (n - 11));
}
static_assert(functionKeyScanCode(10) == 0x44 && functionKeyScanCode(12) == scanF12);

// The word of a key in a shift state.
constexpr const BiosKeyWord& biosKeyWord(uint8_t scanCode, BiosShift state) {
    return biosKeyTable[scanCode].in(state);
}

namespace bios_keys_detail {
// The first key (lowest scan code) whose plain or shifted word types each
// ASCII character: the main keys come before the keypad's.
constexpr std::array<uint8_t, 128> makeCharacterScanCodes() {
    std::array<uint8_t, 128> codes{};
    for (int scan = static_cast<int>(biosKeyTable.size()) - 1; scan > 0; --scan)
        for (const BiosKeyWord& typed : {biosKeyTable[scan].plain, biosKeyTable[scan].shift})
            if (typed.word != 0 && typed.character() >= 0x20 && typed.character() < 0x7F)
                codes[typed.character()] = static_cast<uint8_t>(scan);
    return codes;
}
inline constexpr std::array<uint8_t, 128> characterScanCodes = makeCharacterScanCodes();

// Each row's plain word carries the row's scan code (F11 and F12, which the
// classic keyboard lacks, are numbered apart), a row without a plain word
// has no other, and every word above the classic keyboard's 84h is marked
// enhanced.
constexpr bool tableIsWellFormed() {
    for (int scan = 0; scan < static_cast<int>(biosKeyTable.size()); ++scan) {
        const BiosKeyRow& row = biosKeyTable[scan];
        if (row.plain.word != 0 && !row.plain.enhancedOnly && row.plain.scanCode() != scan)
            return false;
        for (BiosShift state :
             {BiosShift::plain, BiosShift::shift, BiosShift::control, BiosShift::alt}) {
            const BiosKeyWord& word = row.in(state);
            if (word.scanCode() > 0x84 && !word.enhancedOnly) return false;
            if (word.word != 0 && row.plain.word == 0) return false;
        }
    }
    return true;
}
static_assert(tableIsWellFormed());
} // namespace bios_keys_detail

// The scan code of the US key that types ASCII character `ch` (20h-7Eh),
// plain or with Shift; 0 for any other byte.
constexpr uint8_t scanCodeOfCharacter(uint8_t ch) {
    return ch >= 0x20 && ch < 0x7F ? bios_keys_detail::characterScanCodes[ch] : 0;
}
static_assert(scanCodeOfCharacter('a') == 0x1E && scanCodeOfCharacter('X') == 0x2D &&
              scanCodeOfCharacter('?') == 0x35 && scanCodeOfCharacter('*') == 0x09 &&
              scanCodeOfCharacter(' ') == 0x39 && scanCodeOfCharacter('\t') == 0);
