// Terminal keys to BIOS key words; see terminal_keys.h.
#include "platform/terminal/terminal_keys.h"

#include <ncursesw/curses.h>

#include "platform/console/cp437.h"

namespace {

// BIOS scan codes of keys without a character.
constexpr uint8_t scanEsc = 0x01;
constexpr uint8_t scanBackspace = 0x0E;
constexpr uint8_t scanTab = 0x0F;
constexpr uint8_t scanEnter = 0x1C;
constexpr uint8_t scanCtrlAt = 0x03; // Ctrl-2 gives character 0
constexpr uint8_t scanAltTab = 0xA5;
constexpr uint8_t firstDigitRowScan = 0x02; // the "1" key
constexpr uint8_t lastDigitRowScan = 0x0D;  // the "=" key
constexpr uint8_t altDigitRowOffset = 0x76; // Alt-1 is 78h ... Alt-= is 83h

constexpr uint8_t ctrlBackspaceCharacter = 0x7F;
constexpr uint8_t backspaceCharacter = 0x08;

// US keyboard scan codes of ASCII 20h-7Eh.
constexpr std::array<uint8_t, 95> printableScanCodes = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, // space ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35, // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, // 0-7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35, // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, // @ A-G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18, // H-O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, // P-W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C, // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, // ` a-g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18, // h-o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, // p-w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,       // x y z { | } ~
};
static_assert(printableScanCodes.size() == 0x7F - 0x20);

// Control characters 1Ch-1Fh: Ctrl-\ Ctrl-] Ctrl-^ Ctrl-_.
constexpr std::array<uint8_t, 4> controlPunctuationScanCodes = {0x2B, 0x1B, 0x07, 0x0C};

// The standard ncurses key codes. Shifted cursor keys give what the
// unshifted ones give, as on the PC with Num Lock off.
struct StandardKey {
    int code;
    uint8_t scanCode;
    uint8_t character;
};
constexpr std::array<StandardKey, 36> standardKeys = {{
    {KEY_UP, 0x48, 0},         {KEY_DOWN, 0x50, 0},      {KEY_LEFT, 0x4B, 0},
    {KEY_RIGHT, 0x4D, 0},      {KEY_HOME, 0x47, 0},      {KEY_END, 0x4F, 0},
    {KEY_PPAGE, 0x49, 0},      {KEY_NPAGE, 0x51, 0},     {KEY_IC, 0x52, 0},
    {KEY_DC, 0x53, 0},         {KEY_BTAB, scanTab, 0},   {KEY_ENTER, scanEnter, 13},
    {KEY_A1, 0x47, 0},         {KEY_A3, 0x49, 0},        {KEY_B2, 0x4C, 0}, // keypad 7 9 5
    {KEY_C1, 0x4F, 0},         {KEY_C3, 0x51, 0},                           // keypad 1 3
    {KEY_FIND, 0x47, 0},       {KEY_SELECT, 0x4F, 0}, // vt220 names of \e[1~ and \e[4~
    {KEY_BEG, 0x4C, 0},        {KEY_SR, 0x48, 0},        {KEY_SF, 0x50, 0},
    {KEY_SLEFT, 0x4B, 0},      {KEY_SRIGHT, 0x4D, 0},    {KEY_SHOME, 0x47, 0},
    {KEY_SEND, 0x4F, 0},       {KEY_SPREVIOUS, 0x49, 0}, {KEY_SNEXT, 0x51, 0},
    {KEY_SIC, 0x52, 0},        {KEY_SDC, 0x53, 0},       {KEY_PREVIOUS, 0x49, 0},
    {KEY_NEXT, 0x51, 0},       {KEY_LL, 0x4F, 0},        {KEY_CLEAR, 0x4C, 0},
    {KEY_CANCEL, scanEsc, 27}, {KEY_EXIT, scanEsc, 27},
}};

// F1-F12, then with Shift, Ctrl, Ctrl-Shift and Alt, as xterm-like terminfo
// numbers them (KEY_F(13) is Shift-F1 and so on).
constexpr std::array<uint8_t, 12> plainF = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40,
                                            0x41, 0x42, 0x43, 0x44, 0x85, 0x86};
constexpr std::array<uint8_t, 12> shiftF = {0x54, 0x55, 0x56, 0x57, 0x58, 0x59,
                                            0x5A, 0x5B, 0x5C, 0x5D, 0x87, 0x88};
constexpr std::array<uint8_t, 12> ctrlF = {0x5E, 0x5F, 0x60, 0x61, 0x62, 0x63,
                                           0x64, 0x65, 0x66, 0x67, 0x89, 0x8A};
constexpr std::array<uint8_t, 12> altF = {0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D,
                                          0x6E, 0x6F, 0x70, 0x71, 0x8B, 0x8C};
constexpr int functionKeysPerBank = 12;

DecodedKey key(uint8_t scanCode, uint8_t character) {
    return {true, biosKey(scanCode, character), false};
}

DecodedKey decodeFunctionCode(const KeyDecoderSettings& settings, int code) {
    if (code == KEY_BACKSPACE) {
        // The terminfo's Backspace may be the byte that is not the erase
        // character (kbs=^H with VERASE ^?): then it is Ctrl-Backspace.
        if (settings.backspaceCapByte != 0 && settings.backspaceCapByte != settings.eraseByte &&
            (settings.backspaceCapByte == backspaceCharacter ||
             settings.backspaceCapByte == ctrlBackspaceCharacter))
            return key(scanBackspace, ctrlBackspaceCharacter);
        return key(scanBackspace, backspaceCharacter);
    }
    if (code > KEY_F0 && code <= KEY_F(5 * functionKeysPerBank)) {
        const int n = code - KEY_F0 - 1;
        const int index = n % functionKeysPerBank;
        switch (n / functionKeysPerBank) {
        case 0:
            return key(plainF[index], 0);
        case 1:
            return key(shiftF[index], 0);
        case 2:
        case 3:
            return key(ctrlF[index], 0);
        default:
            return key(altF[index], 0);
        }
    }
    for (const StandardKey& entry : standardKeys)
        if (entry.code == code) return key(entry.scanCode, entry.character);
    for (int i = 0; i < settings.extendedCount; ++i)
        if (settings.extendedKeys[i].code == code) return key(settings.extendedKeys[i].scanCode, 0);
    return {};
}

// A character without Alt: ASCII with its key's scan code, 80h-FFh where a
// code page 437 letter was typed.
DecodedKey decodeCharacter(const KeyDecoderSettings& settings, uint32_t ch) {
    if (ch == settings.eraseByte) return key(scanBackspace, backspaceCharacter);
    switch (ch) {
    case 0:
        return key(scanCtrlAt, 0);
    case backspaceCharacter:
    case ctrlBackspaceCharacter:
        return key(scanBackspace, ctrlBackspaceCharacter);
    case 9:
        return key(scanTab, 9);
    case 13:
        return key(scanEnter, 13);
    case 27:
        return key(scanEsc, 27);
    default:
        break;
    }
    if (ch < 27) return key(printableScanCodes['a' + ch - 1 - 0x20], static_cast<uint8_t>(ch));
    if (ch < 0x20) return key(controlPunctuationScanCodes[ch - 28], static_cast<uint8_t>(ch));
    if (ch < 0x7F) return key(printableScanCodes[ch - 0x20], static_cast<uint8_t>(ch));
    const int high = cp437HighByteFor(static_cast<char32_t>(ch));
    if (high >= 0) return key(0, static_cast<uint8_t>(high));
    return {};
}

// Alt and the key after an Esc, as the enhanced BIOS gives it: the key's
// scan code without a character (Alt-X 2D00h, Alt-1 7800h).
DecodedKey decodeAlt(const KeyDecoderSettings& settings, TerminalKey next) {
    if (next.function) return {};
    const uint32_t ch = next.code;
    DecodedKey result;
    if (ch == settings.eraseByte || ch == backspaceCharacter || ch == ctrlBackspaceCharacter)
        result = key(scanBackspace, 0);
    else if (ch == 13)
        result = key(scanEnter, 0);
    else if (ch == 9)
        result = key(scanAltTab, 0);
    else if (ch > 0x20 && ch < 0x7F) {
        uint8_t scan = printableScanCodes[ch - 0x20];
        if (scan >= firstDigitRowScan && scan <= lastDigitRowScan) scan += altDigitRowOffset;
        result = key(scan, 0);
    } else {
        return {}; // Esc, blank, other controls and letters beyond ASCII stay apart
    }
    result.usedLookAhead = true;
    return result;
}

} // namespace

uint8_t scanCodeOfCharacter(uint8_t ch) {
    if (ch >= 0x20 && ch < 0x7F) return printableScanCodes[ch - 0x20];
    return 0;
}

DecodedKey decodeTerminalKey(const KeyDecoderSettings& settings, TerminalKey first,
                             std::optional<TerminalKey> lookAhead) {
    if (first.function) return decodeFunctionCode(settings, static_cast<int>(first.code));
    if (wantsLookAhead(first) && lookAhead) {
        const DecodedKey alt = decodeAlt(settings, *lookAhead);
        if (alt.valid) return alt;
    }
    return decodeCharacter(settings, first.code);
}
