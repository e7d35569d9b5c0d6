// SDL2 key events to BIOS key words. The words are those INT 16h AH=00h gives
// on a US keyboard: keys without a character carry scan code and 0, Ctrl
// combinations a control character, Alt combinations the key's scan code and
// 0; printable characters arrive as text and take the scan code of the US key
// that types them.
#include "platform/display/sdl_keys.h"

#include <array>
#include <string_view>

#include "platform/console/cp437.h"

namespace {

// Keys whose word does not come from text: the word plain, with Shift, with
// Ctrl and with Alt (0: the BIOS has none; the plain word is used then).
struct SpecialKey {
    SDL_Keycode key;
    BiosKey plain, shifted, control, alternate;
};
constexpr std::array<SpecialKey, 32> specialKeys{{
    {SDLK_ESCAPE, 0x011B, 0x011B, 0x011B, 0},
    {SDLK_BACKSPACE, 0x0E08, 0x0E08, 0x0E7F, 0},
    {SDLK_TAB, 0x0F09, 0x0F00, 0, 0},
    {SDLK_RETURN, 0x1C0D, 0x1C0D, 0x1C0A, 0},
    {SDLK_KP_ENTER, 0x1C0D, 0x1C0D, 0x1C0A, 0},
    {SDLK_F1, 0x3B00, 0x5400, 0x5E00, 0x6800},
    {SDLK_F2, 0x3C00, 0x5500, 0x5F00, 0x6900},
    {SDLK_F3, 0x3D00, 0x5600, 0x6000, 0x6A00},
    {SDLK_F4, 0x3E00, 0x5700, 0x6100, 0x6B00},
    {SDLK_F5, 0x3F00, 0x5800, 0x6200, 0x6C00},
    {SDLK_F6, 0x4000, 0x5900, 0x6300, 0x6D00},
    {SDLK_F7, 0x4100, 0x5A00, 0x6400, 0x6E00},
    {SDLK_F8, 0x4200, 0x5B00, 0x6500, 0x6F00},
    {SDLK_F9, 0x4300, 0x5C00, 0x6600, 0x7000},
    {SDLK_F10, 0x4400, 0x5D00, 0x6700, 0x7100},
    {SDLK_HOME, 0x4700, 0x4700, 0x7700, 0},
    {SDLK_UP, 0x4800, 0x4800, 0, 0},
    {SDLK_PAGEUP, 0x4900, 0x4900, 0x8400, 0},
    {SDLK_LEFT, 0x4B00, 0x4B00, 0x7300, 0},
    {SDLK_RIGHT, 0x4D00, 0x4D00, 0x7400, 0},
    {SDLK_END, 0x4F00, 0x4F00, 0x7500, 0},
    {SDLK_DOWN, 0x5000, 0x5000, 0, 0},
    {SDLK_PAGEDOWN, 0x5100, 0x5100, 0x7600, 0},
    {SDLK_INSERT, 0x5200, 0x5200, 0, 0},
    {SDLK_DELETE, 0x5300, 0x5300, 0, 0},
    // The keypad's grey keys and its digits with Num Lock off.
    {SDLK_KP_7, 0x4700, 0x4700, 0x7700, 0},
    {SDLK_KP_8, 0x4800, 0x4800, 0, 0},
    {SDLK_KP_9, 0x4900, 0x4900, 0x8400, 0},
    {SDLK_KP_4, 0x4B00, 0x4B00, 0x7300, 0},
    {SDLK_KP_6, 0x4D00, 0x4D00, 0x7400, 0},
    {SDLK_KP_1, 0x4F00, 0x4F00, 0x7500, 0},
    {SDLK_KP_2, 0x5000, 0x5000, 0, 0},
}};
struct KeypadKey {
    SDL_Keycode key;
    BiosKey word;
};
constexpr std::array<KeypadKey, 3> moreKeypadKeys{{
    {SDLK_KP_3, 0x5100},
    {SDLK_KP_0, 0x5200},
    {SDLK_KP_PERIOD, 0x5300},
}};

// Scan codes of the US keyboard's printable keys: each row holds a key's
// scan code and the characters it types unshifted and shifted.
struct PrintableKey {
    uint8_t scanCode;
    char plain, shifted;
};
constexpr std::array<PrintableKey, 47> printableKeys{{
    {0x02, '1', '!'}, {0x03, '2', '@'},  {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'},
    {0x07, '6', '^'}, {0x08, '7', '&'},  {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'},
    {0x0C, '-', '_'}, {0x0D, '=', '+'},  {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'},
    {0x13, 'r', 'R'}, {0x14, 't', 'T'},  {0x15, 'y', 'Y'}, {0x16, 'u', 'U'}, {0x17, 'i', 'I'},
    {0x18, 'o', 'O'}, {0x19, 'p', 'P'},  {0x1A, '[', '{'}, {0x1B, ']', '}'}, {0x1E, 'a', 'A'},
    {0x1F, 's', 'S'}, {0x20, 'd', 'D'},  {0x21, 'f', 'F'}, {0x22, 'g', 'G'}, {0x23, 'h', 'H'},
    {0x24, 'j', 'J'}, {0x25, 'k', 'K'},  {0x26, 'l', 'L'}, {0x27, ';', ':'}, {0x28, '\'', '"'},
    {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'}, {0x30, 'b', 'B'},  {0x31, 'n', 'N'}, {0x32, 'm', 'M'}, {0x33, ',', '<'},
    {0x34, '.', '>'}, {0x35, '/', '?'},
}};
constexpr uint8_t spaceScanCode = 0x39;

constexpr std::array<uint8_t, 128> makeAsciiScanCodes() {
    std::array<uint8_t, 128> codes{};
    for (const PrintableKey& key : printableKeys) {
        codes[static_cast<unsigned char>(key.plain)] = key.scanCode;
        codes[static_cast<unsigned char>(key.shifted)] = key.scanCode;
    }
    codes[' '] = spaceScanCode;
    return codes;
}
constexpr std::array<uint8_t, 128> asciiScanCodes = makeAsciiScanCodes();
static_assert(asciiScanCodes['a'] == 0x1E && asciiScanCodes['X'] == 0x2D &&
              asciiScanCodes['?'] == 0x35);

// The scan codes Alt gives with the digit row, 1 to 9 then 0, - and =.
constexpr uint8_t altDigitOne = 0x78;
constexpr uint8_t altDigitZero = 0x81;
constexpr uint8_t altMinus = 0x82;
constexpr uint8_t altEquals = 0x83;

bool altHeld(uint16_t modifiers) {
    // AltGr (Mode) types characters on many layouts; it is not Alt.
    if (modifiers & KMOD_MODE) return false;
    return (modifiers & KMOD_ALT) != 0;
}

// Alt with a letter, digit, - or =: the key's scan code and no character.
bool altCombination(SDL_Keycode key, BiosKey& word) {
    if (key >= SDLK_a && key <= SDLK_z) {
        word = biosKey(asciiScanCodes[key], 0);
        return true;
    }
    if (key >= SDLK_1 && key <= SDLK_9) {
        word = biosKey(static_cast<uint8_t>(altDigitOne + (key - SDLK_1)), 0);
        return true;
    }
    if (key == SDLK_0 || key == SDLK_MINUS || key == SDLK_EQUALS) {
        word = biosKey(key == SDLK_0 ? altDigitZero : key == SDLK_MINUS ? altMinus : altEquals, 0);
        return true;
    }
    return false;
}

// Ctrl with a letter or one of the keys that give a control character.
bool controlCombination(SDL_Keycode key, BiosKey& word) {
    if (key >= SDLK_a && key <= SDLK_z) {
        word = biosKey(asciiScanCodes[key], static_cast<uint8_t>(key - SDLK_a + 1));
        return true;
    }
    switch (key) {
    case SDLK_LEFTBRACKET:
        word = 0x1A1B;
        return true;
    case SDLK_BACKSLASH:
        word = 0x2B1C;
        return true;
    case SDLK_RIGHTBRACKET:
        word = 0x1B1D;
        return true;
    case SDLK_6:
        word = 0x071E;
        return true;
    case SDLK_MINUS:
        word = 0x0C1F;
        return true;
    case SDLK_2:
        word = 0x0300;
        return true;
    default:
        return false;
    }
}

bool isKeypadDigitKey(SDL_Keycode key) {
    return (key >= SDLK_KP_1 && key <= SDLK_KP_0) || key == SDLK_KP_PERIOD;
}

// Decodes one UTF-8 sequence at `text`; the code point, or U+FFFD for a
// malformed one. Moves `text` past what it read.
char32_t nextCodePoint(std::string_view& text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    int length = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xE  ? 3
                 : (lead >> 3) == 0x1E ? 4
                                       : 0;
    if (length == 0 || static_cast<std::size_t>(length) > text.size()) {
        text.remove_prefix(1);
        return 0xFFFD;
    }
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) {
            text.remove_prefix(i);
            return 0xFFFD;
        }
        point = point << 6 | (next & 0x3F);
    }
    text.remove_prefix(length);
    return point;
}

} // namespace

bool biosKeyFromKeyPress(SDL_Keycode key, uint16_t modifiers, BiosKey& word) {
    const bool numLock = (modifiers & KMOD_NUM) != 0;
    // With Num Lock on the keypad types digits, which come as text.
    if (numLock && isKeypadDigitKey(key)) return false;
    const bool shift = (modifiers & KMOD_SHIFT) != 0;
    const bool control = (modifiers & KMOD_CTRL) != 0;
    const bool alt = altHeld(modifiers);

    for (const SpecialKey& special : specialKeys)
        if (special.key == key) {
            const BiosKey chosen = alt       ? special.alternate
                                   : control ? special.control
                                   : shift   ? special.shifted
                                             : special.plain;
            word = chosen != 0 ? chosen : special.plain;
            return true;
        }
    for (const KeypadKey& keypad : moreKeypadKeys)
        if (keypad.key == key) {
            word = keypad.word;
            return true;
        }
    if (alt) return altCombination(key, word);
    if (control) return controlCombination(key, word);
    return false;
}

void biosKeysFromText(const char* text, std::vector<BiosKey>& keys) {
    std::string_view rest(text ? text : "");
    while (!rest.empty()) {
        const char32_t point = nextCodePoint(rest);
        if (point >= 0x20 && point < 0x7F) {
            keys.push_back(biosKey(asciiScanCodes[point], static_cast<uint8_t>(point)));
            continue;
        }
        const int high = cp437HighByteFor(point);
        if (high >= 0) keys.push_back(biosKey(0, static_cast<uint8_t>(high)));
    }
}
