// SDL key presses and text to BIOS key words, and the window's scale factor.
#include <gtest/gtest.h>

#include <SDL2/SDL_keyboard.h>

#include <vector>

#include "platform/display/sdl_display.h"
#include "platform/display/sdl_keys.h"

namespace {

// Checks how window events become BIOS key words and how far the window is enlarged. A key word
// has the scan code in its high byte and the character in its low byte. Keys without a character
// and Ctrl or Alt combinations are translated from the press; printable characters are translated
// from the text, and their press yields nothing. Together the tables keep a keystroke from giving
// two words.
struct PressCase {
    SDL_Keycode key;
    uint16_t modifiers;
    BiosKey word;
};

// A word with character 0 is an extended key, whose KeyCode is the negative scan code: 0F00h is
// -15. Ctrl with a letter gives the letter's place in the alphabet, so Ctrl-S is scan code 1Fh
// with character 13h, which is 19. A keypad key depends on Num Lock: without it, 8 gives the same
// 4800h as the Up key.
TEST(WindowKeys, KeysWithoutCharactersAndCombinationsComeFromThePress) {
    const PressCase cases[] = {
        {SDLK_ESCAPE, KMOD_NONE, 0x011B},
        {SDLK_RETURN, KMOD_NONE, 0x1C0D},
        {SDLK_KP_ENTER, KMOD_NUM, 0x1C0D},
        {SDLK_BACKSPACE, KMOD_NONE, 0x0E08},
        {SDLK_BACKSPACE, KMOD_LCTRL, 0x0E7F}, // Ctrl-Backspace: character 127
        {SDLK_TAB, KMOD_NONE, 0x0F09},
        {SDLK_TAB, KMOD_LSHIFT, 0x0F00}, // Shift-Tab, KeyCode -15
        {SDLK_F1, KMOD_NONE, 0x3B00},
        {SDLK_F10, KMOD_NONE, 0x4400},
        {SDLK_F1, KMOD_RSHIFT, 0x5400},
        {SDLK_F2, KMOD_LCTRL, 0x5F00},
        {SDLK_F3, KMOD_LALT, 0x6A00},
        {SDLK_UP, KMOD_NONE, 0x4800},
        {SDLK_DOWN, KMOD_NONE, 0x5000},
        {SDLK_LEFT, KMOD_NONE, 0x4B00},
        {SDLK_RIGHT, KMOD_NONE, 0x4D00},
        {SDLK_HOME, KMOD_NONE, 0x4700},
        {SDLK_END, KMOD_NONE, 0x4F00},
        {SDLK_PAGEUP, KMOD_NONE, 0x4900},
        {SDLK_PAGEDOWN, KMOD_NONE, 0x5100},
        {SDLK_PAGEUP, KMOD_RCTRL, 0x8400},   // KeyCode -132
        {SDLK_PAGEDOWN, KMOD_LCTRL, 0x7600}, // KeyCode -118
        {SDLK_INSERT, KMOD_NONE, 0x5200},
        {SDLK_DELETE, KMOD_NONE, 0x5300},
        {SDLK_UP, KMOD_LCTRL, 0x4800},  // no Ctrl word of its own: the plain one
        {SDLK_KP_8, KMOD_NONE, 0x4800}, // keypad without Num Lock
        {SDLK_KP_3, KMOD_NONE, 0x5100},
        {SDLK_KP_PERIOD, KMOD_NONE, 0x5300},
        {SDLK_x, KMOD_LALT, 0x2D00}, // Alt-X, KeyCode -45
        {SDLK_a, KMOD_RALT, 0x1E00},
        {SDLK_1, KMOD_LALT, 0x7800},
        {SDLK_0, KMOD_LALT, 0x8100},
        {SDLK_s, KMOD_LCTRL, 0x1F13}, // Ctrl-S, 19
        {SDLK_a, KMOD_LCTRL | KMOD_LSHIFT, 0x1E01},
        {SDLK_z, KMOD_RCTRL, 0x2C1A},
        {SDLK_LEFTBRACKET, KMOD_LCTRL, 0x1A1B},
    };
    for (const PressCase& c : cases) {
        BiosKey word = 0;
        // Stops the table at a key that gives no word, as there is nothing to compare then.
        ASSERT_TRUE(biosKeyFromKeyPress(c.key, c.modifiers, word))
            << SDL_GetKeyName(c.key) << " mod " << c.modifiers;
        EXPECT_EQ(word, c.word) << SDL_GetKeyName(c.key) << " mod " << c.modifiers << std::hex
                                << " got " << word;
    }
}

// The word of 0 in these rows is not compared; what counts is the false result.
TEST(WindowKeys, PrintableKeysAndModifiersAloneGiveNoWordFromThePress) {
    const PressCase cases[] = {
        {SDLK_a, KMOD_NONE, 0},
        {SDLK_a, KMOD_LSHIFT, 0},
        {SDLK_1, KMOD_NONE, 0},
        {SDLK_SPACE, KMOD_NONE, 0},
        {SDLK_SLASH, KMOD_CAPS, 0},
        {SDLK_KP_8, KMOD_NUM, 0},
        {SDLK_KP_0, KMOD_NUM, 0},
        {SDLK_LSHIFT, KMOD_LSHIFT, 0},
        {SDLK_LCTRL, KMOD_LCTRL, 0},
        {SDLK_q, KMOD_MODE, 0}, // AltGr types a character on many layouts
        {SDLK_q, KMOD_MODE | KMOD_RALT, 0},
    };
    for (const PressCase& c : cases) {
        BiosKey word = 0;
        EXPECT_FALSE(biosKeyFromKeyPress(c.key, c.modifiers, word))
            << SDL_GetKeyName(c.key) << " mod " << c.modifiers;
    }
}

struct TextCase {
    const char* text;
    std::vector<BiosKey> words;
};

// Characters typed with and without Shift share their key's scan code: 1 and ! are 0231h and
// 0221h. Characters above 7Fh come with scan code 0, so é is 0082h.
TEST(WindowKeys, TextBecomesCharactersWithTheirUsScanCodes) {
    const TextCase cases[] = {
        {"a", {0x1E61}},
        {"A", {0x1E41}},
        {"x", {0x2D78}},
        {" ", {0x3920}},
        {"1!", {0x0231, 0x0221}},
        {"*.PCX", {0x092A, 0x342E, 0x1950, 0x2E43, 0x2D58}},
        {"~|\\", {0x297E, 0x2B7C, 0x2B5C}},
        {"\xC3\xA9", {0x0082}},                 // é: code page 437 82h
        {"\xC3\x9C\xC3\x9F", {0x009A, 0x00E1}}, // Ü ß
        {"\xE2\x96\x91", {0x00B0}},             // ░
        {"\xE2\x82\xAC", {}},                   // € is not in code page 437
        {"\xF0\x9F\x98\x80z", {0x2C7A}},        // an emoji is dropped, the rest kept
        {"\xC3", {}},                           // a cut sequence is dropped
        {"\x80q", {0x1071}},                    // so is a stray continuation byte
        {"", {}},
    };
    for (const TextCase& c : cases) {
        std::vector<BiosKey> words;
        biosKeysFromText(c.text, words);
        EXPECT_EQ(words, c.words) << "text \"" << c.text << "\"";
    }
    std::vector<BiosKey> none;
    // A null text must give no words, just as an empty one does.
    biosKeysFromText(nullptr, none);
    EXPECT_TRUE(none.empty());
}

struct ScaleCase {
    int desktopWidth, desktopHeight, width, height, factor;
};

// Nine tenths of 1280 × 1024 is 1152 × 921; 320 × 200 fits 3 times across and 4 times down, and
// the smaller count, 3, is the factor. The factor stays at 1 for a desktop smaller than the
// picture, and even for one of 0 × 0.
TEST(WindowScale, LargestWholeFactorWithinNineTenthsOfTheDesktop) {
    const ScaleCase cases[] = {
        {1280, 1024, 320, 200, 3}, {1280, 1024, 640, 400, 1}, {1920, 1080, 320, 200, 4},
        {1920, 1080, 640, 480, 2}, {3840, 2160, 640, 400, 4}, {3840, 2160, 1024, 768, 2},
        {1024, 768, 1024, 768, 1}, // larger than 9/10: still 1
        {800, 600, 1024, 768, 1},  {0, 0, 320, 200, 1},       {2560, 1440, 720, 348, 3},
    };
    for (const ScaleCase& c : cases)
        EXPECT_EQ(displayScaleFactor(c.desktopWidth, c.desktopHeight, c.width, c.height), c.factor)
            << c.desktopWidth << "x" << c.desktopHeight << " for " << c.width << "x" << c.height;
}

} // namespace
