// Terminal keys to BIOS key words; see terminal_keys.h.
#include "platform/terminal/terminal_keys.h"

#include <ncursesw/curses.h>

#include "platform/console/bios_keys.h"
#include "platform/console/cp437.h"

namespace {

// The characters of the keys the decoder tells apart by them.
constexpr uint8_t backspaceCharacter = biosKeyWord(scanBackspace, BiosShift::plain).character();
constexpr uint8_t ctrlBackspaceCharacter =
    biosKeyWord(scanBackspace, BiosShift::control).character();
constexpr uint8_t tabCharacter = biosKeyWord(scanTab, BiosShift::plain).character();
constexpr uint8_t enterCharacter = biosKeyWord(scanEnter, BiosShift::plain).character();
// A line feed is Enter: Enter typed ahead, before the terminal is in raw
// mode, reaches the program as one (the line discipline's CR to LF), and a
// Unix terminal's Ctrl-J is its Enter too.
constexpr uint8_t lineFeedCharacter = 0x0A;
constexpr uint8_t escapeCharacter = biosKeyWord(scanEscape, BiosShift::plain).character();
static_assert(backspaceCharacter == 0x08 && ctrlBackspaceCharacter == 0x7F);
// A control character 00h-1Fh is Ctrl with the key of the character 40h
// above it (Ctrl-@ is 00h, Ctrl-A 01h, Ctrl-_ 1Fh).
constexpr uint8_t controlCharacterOffset = 0x40;

// The standard ncurses key codes and the key and shift state each stands
// for. Shifted cursor keys give what the unshifted ones give, as on the PC
// with Num Lock off.
struct StandardKey {
    int code;
    uint8_t scanCode;
    BiosShift state = BiosShift::plain;
};
constexpr std::array<StandardKey, 36> standardKeys = {{
    {KEY_UP, scanUp},
    {KEY_DOWN, scanDown},
    {KEY_LEFT, scanLeft},
    {KEY_RIGHT, scanRight},
    {KEY_HOME, scanHome},
    {KEY_END, scanEnd},
    {KEY_PPAGE, scanPageUp},
    {KEY_NPAGE, scanPageDown},
    {KEY_IC, scanInsert},
    {KEY_DC, scanDelete},
    {KEY_BTAB, scanTab, BiosShift::shift},
    {KEY_ENTER, scanEnter},
    {KEY_A1, scanHome},   // keypad 7
    {KEY_A3, scanPageUp}, // keypad 9
    {KEY_B2, scanKeypad5},
    {KEY_C1, scanEnd},      // keypad 1
    {KEY_C3, scanPageDown}, // keypad 3
    {KEY_FIND, scanHome},   // vt220 name of \e[1~
    {KEY_SELECT, scanEnd},  // vt220 name of \e[4~
    {KEY_BEG, scanKeypad5},
    {KEY_SR, scanUp, BiosShift::shift},
    {KEY_SF, scanDown, BiosShift::shift},
    {KEY_SLEFT, scanLeft, BiosShift::shift},
    {KEY_SRIGHT, scanRight, BiosShift::shift},
    {KEY_SHOME, scanHome, BiosShift::shift},
    {KEY_SEND, scanEnd, BiosShift::shift},
    {KEY_SPREVIOUS, scanPageUp, BiosShift::shift},
    {KEY_SNEXT, scanPageDown, BiosShift::shift},
    {KEY_SIC, scanInsert, BiosShift::shift},
    {KEY_SDC, scanDelete, BiosShift::shift},
    {KEY_PREVIOUS, scanPageUp},
    {KEY_NEXT, scanPageDown},
    {KEY_LL, scanEnd},
    {KEY_CLEAR, scanKeypad5},
    {KEY_CANCEL, scanEscape},
    {KEY_EXIT, scanEscape},
}};

// F1-F12: xterm-like terminfo numbers them in banks of twelve: plain,
// Shift, Ctrl, Ctrl-Shift and Alt (KEY_F(13) is Shift-F1).
constexpr int functionKeysPerBank = 12;
constexpr std::array<BiosShift, 5> functionKeyBanks = {
    BiosShift::plain, BiosShift::shift, BiosShift::control, BiosShift::control, BiosShift::alt};

DecodedKey key(uint8_t scanCode, uint8_t character) {
    return {true, biosKey(scanCode, character), false};
}
DecodedKey key(uint8_t scanCode, BiosShift state) {
    return {true, biosKeyWord(scanCode, state).word, false};
}

DecodedKey decodeFunctionCode(const KeyDecoderSettings& settings, int code) {
    if (code == KEY_BACKSPACE) {
        // The terminfo's Backspace may be the byte that is not the erase
        // character (kbs=^H with VERASE ^?): then it is Ctrl-Backspace.
        if (settings.backspaceCapByte != 0 && settings.backspaceCapByte != settings.eraseByte &&
            (settings.backspaceCapByte == backspaceCharacter ||
             settings.backspaceCapByte == ctrlBackspaceCharacter))
            return key(scanBackspace, BiosShift::control);
        return key(scanBackspace, BiosShift::plain);
    }
    if (code > KEY_F0 &&
        code <= KEY_F(static_cast<int>(functionKeyBanks.size()) * functionKeysPerBank)) {
        const int n = code - KEY_F0 - 1;
        return key(functionKeyScanCode(n % functionKeysPerBank + 1),
                   functionKeyBanks[n / functionKeysPerBank]);
    }
    for (const StandardKey& entry : standardKeys)
        if (entry.code == code) return key(entry.scanCode, entry.state);
    for (int i = 0; i < settings.extendedCount; ++i)
        if (settings.extendedKeys[i].code == code) return key(settings.extendedKeys[i].scanCode, 0);
    return {};
}

// A character without Alt: ASCII with its key's scan code, 80h-FFh where a
// code page 437 letter was typed.
DecodedKey decodeCharacter(const KeyDecoderSettings& settings, uint32_t ch) {
    if (ch == settings.eraseByte) return key(scanBackspace, BiosShift::plain);
    switch (ch) {
    case backspaceCharacter:
    case ctrlBackspaceCharacter:
        return key(scanBackspace, BiosShift::control);
    case tabCharacter:
        return key(scanTab, BiosShift::plain);
    case enterCharacter:
    case lineFeedCharacter:
        return key(scanEnter, BiosShift::plain);
    case escapeCharacter:
        return key(scanEscape, BiosShift::plain);
    default:
        break;
    }
    if (ch < 0x20)
        return key(scanCodeOfCharacter(static_cast<uint8_t>(ch + controlCharacterOffset)),
                   BiosShift::control);
    if (ch < 0x7F)
        return key(scanCodeOfCharacter(static_cast<uint8_t>(ch)), static_cast<uint8_t>(ch));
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
        result = key(scanBackspace, BiosShift::alt);
    else if (ch == enterCharacter || ch == lineFeedCharacter)
        result = key(scanEnter, BiosShift::alt);
    else if (ch == tabCharacter)
        result = key(scanTab, BiosShift::alt);
    else if (ch > 0x20 && ch < 0x7F) {
        result = key(scanCodeOfCharacter(static_cast<uint8_t>(ch)), BiosShift::alt);
    } else {
        return {}; // Esc, blank, other controls and letters beyond ASCII stay apart
    }
    result.usedLookAhead = true;
    return result;
}

} // namespace

DecodedKey decodeTerminalKey(const KeyDecoderSettings& settings, TerminalKey first,
                             std::optional<TerminalKey> lookAhead) {
    if (first.function) return decodeFunctionCode(settings, static_cast<int>(first.code));
    if (wantsLookAhead(first) && lookAhead) {
        const DecodedKey alt = decodeAlt(settings, *lookAhead);
        if (alt.valid) return alt;
    }
    return decodeCharacter(settings, first.code);
}
