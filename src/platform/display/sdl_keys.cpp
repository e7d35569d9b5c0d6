// SDL2 key events to BIOS key words. The words are those INT 16h AH=00h gives
// on a US keyboard: keys without a character carry scan code and 0, Ctrl
// combinations a control character, Alt combinations the key's scan code and
// 0; printable characters arrive as text and take the scan code of the US key
// that types them.
#include "platform/display/sdl_keys.h"

#include <array>
#include <string_view>

#include "platform/console/bios_keys.h"
#include "platform/console/cp437.h"

namespace {

// The keys whose word does not come from text, and the key of the BIOS
// table (bios_keys.h) each one is. The window reports keys as INT 16h AH=00h
// does: a shift state the BIOS has no word for, or only an enhanced one,
// gives the key's plain word.
struct WindowKey {
    SDL_Keycode key;
    uint8_t scanCode;
    bool plainOnly = false; // the same word whatever the modifiers
};
constexpr std::array<WindowKey, 35> windowKeys{{
    {SDLK_ESCAPE, scanEscape},
    {SDLK_BACKSPACE, scanBackspace},
    {SDLK_TAB, scanTab},
    {SDLK_RETURN, scanEnter},
    {SDLK_KP_ENTER, scanEnter},
    {SDLK_F1, functionKeyScanCode(1)},
    {SDLK_F2, functionKeyScanCode(2)},
    {SDLK_F3, functionKeyScanCode(3)},
    {SDLK_F4, functionKeyScanCode(4)},
    {SDLK_F5, functionKeyScanCode(5)},
    {SDLK_F6, functionKeyScanCode(6)},
    {SDLK_F7, functionKeyScanCode(7)},
    {SDLK_F8, functionKeyScanCode(8)},
    {SDLK_F9, functionKeyScanCode(9)},
    {SDLK_F10, functionKeyScanCode(10)},
    {SDLK_HOME, scanHome},
    {SDLK_UP, scanUp},
    {SDLK_PAGEUP, scanPageUp},
    {SDLK_LEFT, scanLeft},
    {SDLK_RIGHT, scanRight},
    {SDLK_END, scanEnd},
    {SDLK_DOWN, scanDown},
    {SDLK_PAGEDOWN, scanPageDown},
    {SDLK_INSERT, scanInsert},
    {SDLK_DELETE, scanDelete},
    // The keypad's digits with Num Lock off.
    {SDLK_KP_7, scanHome},
    {SDLK_KP_8, scanUp},
    {SDLK_KP_9, scanPageUp},
    {SDLK_KP_4, scanLeft},
    {SDLK_KP_6, scanRight},
    {SDLK_KP_1, scanEnd},
    {SDLK_KP_2, scanDown},
    {SDLK_KP_3, scanPageDown, true},
    {SDLK_KP_0, scanInsert, true},
    {SDLK_KP_PERIOD, scanDelete, true},
}};

// The word AH=00h reports for the key in that state: none for a state the
// BIOS has no word for or only an enhanced one.
BiosKey classicWord(uint8_t scanCode, BiosShift state) {
    const BiosKeyWord& word = biosKeyWord(scanCode, state);
    return word.enhancedOnly ? 0 : word.word;
}

bool altHeld(uint16_t modifiers) {
    // AltGr (Mode) types characters on many layouts; it is not Alt.
    if (modifiers & KMOD_MODE) return false;
    return (modifiers & KMOD_ALT) != 0;
}

// Ctrl or Alt with a key that types a visible character: the table's word
// for it, where AH=00h has one (Alt with a letter or the digit row, Ctrl
// with a letter, 2, 6, -, [, \ or ]). The keycode is the character the
// key types unshifted; the space bar is not among them, its blank comes as
// text.
bool combination(SDL_Keycode key, BiosShift state, BiosKey& word) {
    if (key <= 0x20 || key >= 0x7F) return false;
    const uint8_t scanCode = scanCodeOfCharacter(static_cast<uint8_t>(key));
    if (biosKeyWord(scanCode, BiosShift::plain).character() != key) return false;
    word = classicWord(scanCode, state);
    return word != 0;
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

    const BiosShift state = alt       ? BiosShift::alt
                            : control ? BiosShift::control
                            : shift   ? BiosShift::shift
                                      : BiosShift::plain;
    for (const WindowKey& entry : windowKeys)
        if (entry.key == key) {
            const BiosKey chosen = entry.plainOnly ? 0 : classicWord(entry.scanCode, state);
            word = chosen != 0 ? chosen : biosKeyWord(entry.scanCode, BiosShift::plain).word;
            return true;
        }
    if (alt || control) return combination(key, state, word);
    return false;
}

void biosKeysFromText(const char* text, std::vector<BiosKey>& keys) {
    std::string_view rest(text ? text : "");
    while (!rest.empty()) {
        const char32_t point = nextCodePoint(rest);
        if (point >= 0x20 && point < 0x7F) {
            keys.push_back(biosKey(scanCodeOfCharacter(static_cast<uint8_t>(point)),
                                   static_cast<uint8_t>(point)));
            continue;
        }
        const int high = cp437HighByteFor(point);
        if (high >= 0) keys.push_back(biosKey(0, static_cast<uint8_t>(high)));
    }
}
