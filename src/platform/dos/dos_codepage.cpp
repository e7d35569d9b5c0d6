// DOS names are bytes of code page 437; Linux names are UTF-8. A name goes
// from the host to DOS one character to one byte: ASCII as it is, a letter
// code page 437 has as its byte (é is 82h), and anything else (a character
// the code page lacks, or bytes that are not UTF-8) as the stand-in glyph
// FEh, one per character, so that the name keeps its length and is still
// listed. The way back is the code page's glyph of each byte, and a name
// whose stand-in cannot be turned back is found by comparing the DOS forms
// of a directory's entries (dos_names.cpp), not by remembering it.
//
// Case: the letters of code page 437 that have a capital in it are
// upper-cased to it (é 82h to É 90h, as the DOS upper-case table for 437
// does); letters without one there (à, ê, ...) keep their case rather than
// losing their accent.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console/cp437.h"
#include "platform/dos/dos_internal.h"

namespace dos::detail {

namespace {

constexpr unsigned char standInGlyph = 0xFE; // ■

void appendUtf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

// The character UTF-8 encodes at `at` (moving past it), or -1 after one byte
// that does not begin a well-formed sequence.
long nextCharacter(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80) return lead;
    int more = lead >= 0xF0 && lead <= 0xF4 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
    if (more < 0 || lead > 0xF4) return -1;
    long ch = lead & (0x3F >> more);
    const long smallest[] = {0, 0x80, 0x800, 0x10000};
    const int length = more;
    std::size_t next = at;
    for (; more > 0; --more, ++next) {
        if (next >= text.size()) return -1;
        const auto byte = static_cast<unsigned char>(text[next]);
        if ((byte & 0xC0) != 0x80) return -1;
        ch = ch << 6 | (byte & 0x3F);
    }
    if (ch < smallest[length] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return -1;
    at = next;
    return ch;
}

} // namespace

std::string hostNameFromDos(std::string_view dosName) {
    std::string host;
    host.reserve(dosName.size());
    for (const char c : dosName) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            host += c;
        else
            appendUtf8(host, cp437ToUnicode[byte]);
    }
    return host;
}

std::string dosNameFromHost(std::string_view hostName) {
    std::string dos;
    dos.reserve(hostName.size());
    for (std::size_t at = 0; at < hostName.size();) {
        const long ch = nextCharacter(hostName, at);
        if (ch >= 0 && ch < 0x80) {
            dos += static_cast<char>(ch);
            continue;
        }
        const int byte = ch < 0 ? -1 : cp437HighByteFor(static_cast<char32_t>(ch));
        dos += static_cast<char>(byte < 0 ? standInGlyph : byte);
    }
    return dos;
}

char upperDos(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) return upperAscii(c);
    return static_cast<char>(cp437UpperCase(byte));
}

bool equalIgnoringDosCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upperDos(a[i]) != upperDos(b[i])) return false;
    return true;
}

} // namespace dos::detail

namespace dos {

char capitalise(char c) {
    return detail::upperDos(c);
}

bool isCodePageLetter(char c) {
    return cp437IsLetter(static_cast<unsigned char>(c));
}

} // namespace dos
