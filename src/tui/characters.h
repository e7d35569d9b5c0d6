// The character classes and small helpers the whole text interface shares:
// the string routines (forms/strings.h), the editors and the pick lists all
// take them from here. Characters are the PC's bytes: a blank is any code
// from 1 to 32, and only the ASCII letters have a case (upper, lower); an
// upper-case field gives the code page's letters their capitals as well
// (upperLetter).
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/dos/dos_files.h"

// Codes 1 to 32: the blank itself and the control characters.
constexpr bool isBlank(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code >= 1 && code <= 32;
}

constexpr bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The ASCII letters in upper or lower case; every other byte as it is.
constexpr char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// What an upper-case field makes of a typed letter: the ASCII letters and
// those of the code page that have a capital in it upper-cased.
inline char upperLetter(char c) {
    return dos::capitalise(c);
}

// Whether a typed character is one a field takes without an allowed set:
// printable ASCII, and the letters of the code page (é, ñ, ß ...), which
// file names may hold.
inline bool isTypeable(int16_t code) {
    return (code >= 32 && code <= 126) ||
           (code >= 0x80 && code <= 0xFF && dos::isCodePageLetter(static_cast<char>(code)));
}

// The length of a text, as the system's signed 16-bit lengths count it.
inline int16_t length(const char* text) {
    return static_cast<int16_t>(std::strlen(text));
}
