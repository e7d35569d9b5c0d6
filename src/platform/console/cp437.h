// Code page 437, the PC's character set, as Unicode: every byte 0-255 has a
// glyph, the control range 00h-1Fh and 7Fh included, so that whatever lies in
// screen memory shows as it would on the PC and never reaches the terminal
// as a control byte.
#pragma once

#include <array>
#include <cstdint>

// The glyph of each byte. 00h is a blank cell, FFh the no-break space.
inline constexpr std::array<char32_t, 256> cp437ToUnicode = {
    // 00h-0Fh: the null cell and the symbols of the control range
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    // 10h-1Fh
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    // 20h-7Eh: ASCII
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    // 70h-7Fh: 7Fh is the house
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    // 80h-AFh: accented letters, currency, punctuation
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    // B0h-DFh: shades, box drawing, blocks
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    // E0h-FFh: Greek and mathematics
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■',
    U'\u00A0'};
static_assert(cp437ToUnicode.size() == 256);

// The byte 80h-FFh whose glyph is `ch` (typed on a UTF-8 terminal), or -1
// when code page 437 has no such letter above ASCII.
constexpr int cp437HighByteFor(char32_t ch) {
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        if (cp437ToUnicode[byte] == ch) return byte;
    return -1;
}
static_assert(cp437HighByteFor(U'é') == 0x82);
static_assert(cp437HighByteFor(U'\u00A0') == 0xFF);
static_assert(cp437HighByteFor(U'€') == -1);

// The letters of code page 437 above ASCII: the accented Latin letters
// (Ç to Ü, á to Ñ), ß and the Greek letters; not its symbols, box drawing,
// shades or mathematics.
constexpr bool cp437IsLetter(uint8_t byte) {
    return (byte >= 0x80 && byte <= 0x9A) || (byte >= 0xA0 && byte <= 0xA5) ||
           (byte >= 0xE0 && byte <= 0xEB) || byte == 0xED || byte == 0xEE;
}
static_assert(cp437IsLetter(0x82) && !cp437IsLetter(0xC8) && !cp437IsLetter(0x9B));

// The capital of a letter of code page 437 above ASCII where the code page
// has one (é 82h to É 90h, as DOS's upper-case table for 437 does); every
// other byte as it is (à, ê and the others keep their accent, lower case).
constexpr uint8_t cp437UpperCase(uint8_t byte) {
    struct CasePair {
        uint8_t lower, upper;
    };
    constexpr CasePair casePairs[] = {
        {0x81, 0x9A}, // ü Ü
        {0x82, 0x90}, // é É
        {0x84, 0x8E}, // ä Ä
        {0x86, 0x8F}, // å Å
        {0x87, 0x80}, // ç Ç
        {0x91, 0x92}, // æ Æ
        {0x94, 0x99}, // ö Ö
        {0xA4, 0xA5}, // ñ Ñ
    };
    for (const CasePair& pair : casePairs)
        if (pair.lower == byte) return pair.upper;
    return byte;
}
static_assert(cp437UpperCase(0x82) == 0x90 && cp437UpperCase(0x85) == 0x85);
