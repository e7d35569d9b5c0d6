// The decoding of terminal input into BIOS key words, without a terminal.
#include <gtest/gtest.h>
#include <ncursesw/curses.h>

#include "platform/terminal/terminal_keys.h"
#include "pty_fixture.h"

namespace {

// 0x1000 lies far above KEY_MAX (octal 777, or 511), so neither code can be mistaken for a key
// that ncurses defines itself.
constexpr int ctrlPgUpCode = 0x1000; // as a terminal could have assigned them
constexpr int ctrlPgDnCode = 0x1001;

// Builds the settings the tests here decode with. The two addExtended calls are what make the
// Ctrl-PgUp and Ctrl-PgDn codes known: 0x84 is 132 and 0x76 is 118, which come out as key codes
// -132 and -118. The defaulted second parameter is the byte that KEY_BACKSPACE stands for.
KeyDecoderSettings settingsWithErase(uint8_t erase, uint8_t backspaceCap = 0x7F) {
    KeyDecoderSettings settings;
    settings.eraseByte = erase;
    settings.backspaceCapByte = backspaceCap;
    settings.addExtended(ctrlPgUpCode, 0x84);
    settings.addExtended(ctrlPgDnCode, 0x76);
    return settings;
}

// A positive keyCode is the character in the low byte of the key word; a negative one is minus the
// scan code of a key without a character, so F1 with scan code 0x3B gives -59.
struct KeyCase {
    const char* name;
    TerminalKey input;
    int keyCode;
};

// Every key of the system's KeyCode table, as ncurses hands it over.
TEST(TerminalKeys, TheSystemsKeyTable) {
    const KeyCase cases[] = {
        {"Backspace", characterKey(0x7F), 8},
        {"Backspace (terminfo kbs)", functionKey(KEY_BACKSPACE), 8},
        {"Tab", characterKey('\t'), 9},
        {"Enter", characterKey('\r'), 13},
        {"keypad Enter", functionKey(KEY_ENTER), 13},
        // typed ahead, before raw mode, the terminal's line discipline turned it into
        // a line feed; and Ctrl-J is a Unix terminal's Enter
        {"Enter as a line feed", characterKey('\n'), 13},
        {"Ctrl-S", characterKey(0x13), 19},
        {"Esc", characterKey(27), 27},
        {"blank", characterKey(' '), 32},
        {"Ctrl-Backspace", characterKey(0x08), 127},
        {"Shift-Tab", functionKey(KEY_BTAB), -15},
        {"Ctrl-PgDn", functionKey(ctrlPgDnCode), -118},
        {"Ctrl-PgUp", functionKey(ctrlPgUpCode), -132},
        {"F1", functionKey(KEY_F(1)), -59},
        {"F10", functionKey(KEY_F(10)), -68},
        {"Home", functionKey(KEY_HOME), -71},
        {"Home (vt220 Find)", functionKey(KEY_FIND), -71},
        {"Up", functionKey(KEY_UP), -72},
        {"PgUp", functionKey(KEY_PPAGE), -73},
        {"Left", functionKey(KEY_LEFT), -75},
        {"Right", functionKey(KEY_RIGHT), -77},
        {"End", functionKey(KEY_END), -79},
        {"End (vt220 Select)", functionKey(KEY_SELECT), -79},
        {"Down", functionKey(KEY_DOWN), -80},
        {"PgDn", functionKey(KEY_NPAGE), -81},
        {"Ins", functionKey(KEY_IC), -82},
        {"Del", functionKey(KEY_DC), -83},
    };
    const KeyDecoderSettings settings = settingsWithErase(0x7F);
    for (const KeyCase& c : cases) {
        // No look-ahead is passed, so the Esc row decodes as a plain 27 and cannot turn into an
        // Alt key.
        const DecodedKey decoded = decodeTerminalKey(settings, c.input);
        ASSERT_TRUE(decoded.valid) << c.name;
        EXPECT_EQ(keyCodeOf(decoded.key), c.keyCode) << c.name;
    }
}

TEST(TerminalKeys, FunctionKeysAndTheirModifiers) {
    const KeyDecoderSettings settings = settingsWithErase(0x7F);
    // terminfo numbers modified function keys in blocks of twelve, so Shift-F1 arrives as
    // KEY_F(13), Ctrl-F1 as KEY_F(25) and Alt-F1 as KEY_F(49). For n = 1 the expected codes are
    // -0x3B, -0x54, -0x5E and -0x68. Each run of scan codes is contiguous only up to F10, hence
    // the upper limit.
    for (int n = 1; n <= 10; ++n) {
        EXPECT_EQ(keyCodeOf(decodeTerminalKey(settings, functionKey(KEY_F(n))).key), -(0x3A + n));
        EXPECT_EQ(keyCodeOf(decodeTerminalKey(settings, functionKey(KEY_F(12 + n))).key),
                  -(0x53 + n)); // Shift
        EXPECT_EQ(keyCodeOf(decodeTerminalKey(settings, functionKey(KEY_F(24 + n))).key),
                  -(0x5D + n)); // Ctrl
        EXPECT_EQ(keyCodeOf(decodeTerminalKey(settings, functionKey(KEY_F(48 + n))).key),
                  -(0x67 + n)); // Alt
    }
    // F11 and F12 leave the run: the loop's formula would give -0x45 and -0x46 here.
    EXPECT_EQ(keyCodeOf(decodeTerminalKey(settings, functionKey(KEY_F(11))).key), -0x85);
    EXPECT_EQ(keyCodeOf(decodeTerminalKey(settings, functionKey(KEY_F(12))).key), -0x86);
}

TEST(TerminalKeys, CharactersCarryTheScanCodeOfTheirKey) {
    const KeyDecoderSettings settings = settingsWithErase(0x7F);
    // Compares whole key words, since for a character the key code leaves the scan code out. The
    // high byte names the physical key: 'a' and 'A' share 0x1E, and so does Ctrl-A (0x01). The low
    // byte is the character, except that with this erase byte 0x7F becomes 8 and 0x08 becomes
    // 0x7F.
    struct Case {
        uint32_t ch;
        BiosKey key;
    };
    const Case cases[] = {
        {'a', 0x1E61},  {'A', 0x1E41},  {'x', 0x2D78},  {'1', 0x0231},
        {'!', 0x0221},  {' ', 0x3920},  {'/', 0x352F},  {'~', 0x297E},
        {'\r', 0x1C0D}, {'\n', 0x1C0D}, {'\t', 0x0F09}, {27, 0x011B},
        {0x13, 0x1F13}, {0x01, 0x1E01}, {0x7F, 0x0E08}, {0x08, 0x0E7F},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeTerminalKey(settings, characterKey(c.ch)).key, c.key) << c.ch;
}

TEST(TerminalKeys, AltLettersGiveMinusTheScanCodeOfTheLetter) {
    // Alt-A ... Alt-Z as the BIOS reports them: the letter key's scan code.
    const int scanCodes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                               0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                               0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    const KeyDecoderSettings settings = settingsWithErase(0x7F);
    for (int i = 0; i < 26; ++i) {
        // Both cases must give the same key code, because an Alt key carries only a scan code: Esc
        // with 'a' or 'A' gives -0x1E, or -30.
        for (char letter : {static_cast<char>('a' + i), static_cast<char>('A' + i)}) {
            const DecodedKey decoded =
                decodeTerminalKey(settings, characterKey(27), characterKey(letter));
            // The flag says that the second key was used up as part of the Alt key, so a caller
            // must not decode it again.
            EXPECT_TRUE(decoded.usedLookAhead) << letter;
            EXPECT_EQ(keyCodeOf(decoded.key), -scanCodes[i]) << letter;
        }
    }
    EXPECT_EQ(keyCodeOf(decodeTerminalKey(settings, characterKey(27), characterKey('x')).key), -45);
}

TEST(TerminalKeys, AltWithDigitsAndEditingKeys) {
    const KeyDecoderSettings settings = settingsWithErase(0x7F);
    struct Case {
        uint32_t next;
        int keyCode;
    };
    // Digits and their neighbours do not keep their plain scan code under Alt: '1' is 0x02 alone
    // but 0x78 here. Backspace, Enter and '[' do keep theirs. Tab moves from 0x0F to 0xA5, as
    // -0x0F already means Shift-Tab.
    const Case cases[] = {{'1', -0x78},  {'0', -0x81},  {'-', -0x82},  {'=', -0x83}, {0x7F, -0x0E},
                          {'\r', -0x1C}, {'\n', -0x1C}, {'\t', -0xA5}, {'[', -0x1A}};
    for (const Case& c : cases) {
        const DecodedKey decoded =
            decodeTerminalKey(settings, characterKey(27), characterKey(c.next));
        EXPECT_TRUE(decoded.usedLookAhead) << c.next;
        EXPECT_EQ(keyCodeOf(decoded.key), c.keyCode) << c.next;
    }
}

TEST(TerminalKeys, EscFollowedByWhatAltCannotTakeStaysALoneEsc) {
    const KeyDecoderSettings settings = settingsWithErase(0x7F);
    // One sample of each kind that forms no Alt key: a second Esc, a blank, a function key, a
    // letter beyond ASCII and a control character.
    const TerminalKey others[] = {characterKey(27), characterKey(' '), functionKey(KEY_F(1)),
                                  characterKey(U'é'), characterKey(0x01)};
    for (const TerminalKey& next : others) {
        const DecodedKey decoded = decodeTerminalKey(settings, characterKey(27), next);
        // False means the following key is still to be decoded by itself; claiming it here would
        // lose a keystroke.
        EXPECT_FALSE(decoded.usedLookAhead) << next.code;
        EXPECT_EQ(decoded.key, 0x011B) << next.code;
    }
    EXPECT_EQ(decodeTerminalKey(settings, characterKey(27)).key, 0x011B);
}

// The byte equal to the erase character is Backspace (8), and the other one of 0x7F and 0x08 is
// Ctrl-Backspace (127). KEY_BACKSPACE first counts as backspaceCap and is then judged the same
// way: with erase 0x7F and cap 0x08 it stands for 0x08, which is not the erase byte, so it gives
// 127.
TEST(TerminalKeys, BackspaceAndCtrlBackspaceFollowTheEraseCharacter) {
    struct Case {
        uint8_t erase, backspaceCap;
        TerminalKey input;
        int keyCode;
    };
    const Case cases[] = {
        // The usual: erase is DEL, Ctrl-Backspace sends ^H.
        {0x7F, 0x7F, characterKey(0x7F), 8},
        {0x7F, 0x7F, characterKey(0x08), 127},
        {0x7F, 0x7F, functionKey(KEY_BACKSPACE), 8},
        // Terminals whose Backspace sends ^H (erase ^H): DEL is then Ctrl-Backspace.
        {0x08, 0x08, characterKey(0x08), 8},
        {0x08, 0x08, characterKey(0x7F), 127},
        {0x08, 0x08, functionKey(KEY_BACKSPACE), 8},
        // TERM=screen names ^H as Backspace (kbs) while the erase byte is DEL:
        // the ^H that ncurses reports as KEY_BACKSPACE is Ctrl-Backspace.
        {0x7F, 0x08, functionKey(KEY_BACKSPACE), 127},
        {0x7F, 0x08, characterKey(0x7F), 8},
    };
    for (const Case& c : cases) {
        const DecodedKey decoded =
            decodeTerminalKey(settingsWithErase(c.erase, c.backspaceCap), c.input);
        EXPECT_EQ(keyCodeOf(decoded.key), c.keyCode)
            << "erase " << int(c.erase) << " kbs " << int(c.backspaceCap) << " input "
            << c.input.code;
    }
}

TEST(TerminalKeys, LettersBeyondAsciiComeAsTheirCodePageByte) {
    const KeyDecoderSettings settings = settingsWithErase(0x7F);
    struct Case {
        char32_t ch;
        int keyCode;
    };
    // These bytes are all 0x80 or above and must still come out positive: 0x82 read as a signed
    // char would be -126 and look like a key without a character.
    const Case cases[] = {{U'é', 0x82}, {U'Ç', 0x80}, {U'ñ', 0xA4},
                          {U'ß', 0xE1}, {U'░', 0xB0}, {U'\u00A0', 0xFF}};
    for (const Case& c : cases) {
        const DecodedKey decoded = decodeTerminalKey(settings, characterKey(c.ch));
        ASSERT_TRUE(decoded.valid);
        EXPECT_EQ(keyCodeOf(decoded.key), c.keyCode);
        EXPECT_EQ(decoded.key >> 8, 0); // no key of the keyboard has them
    }
    // Characters that the code page lacks give no key at all, not a substitute character.
    EXPECT_FALSE(decodeTerminalKey(settings, characterKey(U'€')).valid);
    EXPECT_FALSE(decodeTerminalKey(settings, characterKey(U'日')).valid);
}

TEST(TerminalKeys, UnknownCodesGiveNoKey) {
    const KeyDecoderSettings settings = settingsWithErase(0x7F);
    // Mouse and resize codes report events, not keys; the last two lie beyond KEY_MAX and were not
    // registered through addExtended.
    for (int code : {KEY_MOUSE, KEY_RESIZE, KEY_MAX + 50, 0x1FFF})
        EXPECT_FALSE(decodeTerminalKey(settings, functionKey(code)).valid) << code;
}

TEST(TerminalKeys, ModifiedCursorKeysHaveTheirBiosScanCodes) {
    // Each capability names a different key, and the two the system uses
    // come first with the scan codes of its table.
    EXPECT_STREQ(modifiedKeyCaps[0].capability, "kPRV5");
    // Must agree with the scan codes given in settingsWithErase: 132 is 0x84 and 118 is 0x76.
    EXPECT_EQ(modifiedKeyCaps[0].scanCode, 132);
    EXPECT_STREQ(modifiedKeyCaps[1].capability, "kNXT5");
    EXPECT_EQ(modifiedKeyCaps[1].scanCode, 118);
    for (std::size_t i = 0; i < modifiedKeyCaps.size(); ++i)
        for (std::size_t j = i + 1; j < modifiedKeyCaps.size(); ++j) {
            // Two entries with one scan code would reach the program as the same key.
            EXPECT_NE(modifiedKeyCaps[i].scanCode, modifiedKeyCaps[j].scanCode);
            // Compares the text, not the pointers; one sequence listed twice could not tell its
            // two keys apart.
            EXPECT_STRNE(modifiedKeyCaps[i].sequence, modifiedKeyCaps[j].sequence);
        }
}

} // namespace
