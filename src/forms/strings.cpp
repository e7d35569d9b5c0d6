/*
 * Edits, copies and searches NUL-terminated strings in buffers the caller owns. Character
 * positions count from 1, and a search result of 0 means not found, so a found position used as an
 * index gives the character after the match. No buffer size is passed in: where text can grow, the
 * caller must provide the room, including the terminator. Lengths and positions are int16_t, which
 * bounds the strings these functions can handle.
 */
#include "forms/strings.h"

#include <cstring>

char* trimLeft(char* text) {
    int16_t first = 0;
    while (isBlank(text[first])) ++first;
    if (first > 0) std::memmove(text, text + first, std::strlen(text + first) + 1);
    return text;
}

char* trimRight(char* text) {
    int16_t end = length(text);
    while (end > 0 && isBlank(text[end - 1])) --end;
    text[end] = '\0';
    return text;
}

// Works in place because the write pointer never gets ahead of the read pointer.
char* squeeze(char* text) {
    char* to = text;
    for (const char* from = text; *from != '\0'; ++from)
        if (!isBlank(*from)) *to++ = *from;
    *to = '\0';
    return text;
}

char* padRight(char* text, int16_t n) {
    if (n < 0) n = 0;
    int16_t len = length(text);
    while (len < n) text[len++] = ' ';
    // Also cuts a longer text: "abcdef" with n 3 becomes "abc". The buffer needs n + 1 bytes even
    // for a short text.
    text[n] = '\0';
    return text;
}

char* padOrCut(const char* s, char* out, int16_t n) {
    if (n < 0) n = 0;
    int16_t i = 0;
    for (; i < n && s[i] != '\0'; ++i) out[i] = s[i];
    for (; i < n; ++i) out[i] = ' ';
    out[n] = '\0';
    return out;
}

char* rightJustify(const char* s, char* out, int16_t n) {
    if (n < 0) n = 0;
    const int16_t len = length(s);
    // A text that is too long loses its left end: "12345" with n 3 gives "345".
    if (len >= n) {
        std::memmove(out, s + (len - n), static_cast<size_t>(n));
    } else {
        const int16_t blanks = static_cast<int16_t>(n - len);
        // The text moves before the blanks are written, so out may be the same buffer as s.
        std::memmove(out + blanks, s, static_cast<size_t>(len));
        std::memset(out, ' ', static_cast<size_t>(blanks));
    }
    out[n] = '\0';
    return out;
}

char* repeatString(const char* s, char* out, int16_t n) {
    const size_t len = std::strlen(s);
    char* to = out;
    for (int16_t i = 0; i < n; ++i) {
        // memcpy requires that out does not overlap s.
        std::memcpy(to, s, len);
        to += len;
    }
    *to = '\0';
    return out;
}

char* substring(const char* s, int16_t p, int16_t n, char* out) {
    const int16_t len = length(s);
    if (p < 1) p = 1;
    if (n <= 0 || p > len) {
        out[0] = '\0';
        return out;
    }
    int16_t count = static_cast<int16_t>(len - (p - 1));
    // Limits the copy to what is left from p: "abcde" with p 4 and n 10 copies the 2 characters
    // "de".
    if (count > n) count = n;
    std::memmove(out, s + (p - 1), static_cast<size_t>(count));
    out[count] = '\0';
    return out;
}

char* insertString(const char* s, char* text, int16_t p) {
    const int16_t len = length(text);
    const size_t inserted = std::strlen(s);
    if (p < 1) p = 1;
    int16_t at = static_cast<int16_t>(p - 1);
    if (at > len) at = len;
    // The tail moves first, with its terminator, to open the gap: "X" into "abc" at 2 gives
    // "aXbc". A position past the end appends.
    std::memmove(text + at + inserted, text + at, static_cast<size_t>(len - at) + 1);
    std::memmove(text + at, s, inserted);
    return text;
}

char* deleteChars(char* text, int16_t p, int16_t n) {
    const int16_t len = length(text);
    if (p < 1 || p > len || n <= 0) return text;
    const int16_t at = static_cast<int16_t>(p - 1);
    if (len - at <= n) {
        text[at] = '\0';
        return text;
    }
    std::memmove(text + at, text + at + n, static_cast<size_t>(len - at - n) + 1);
    return text;
}

// Overwrites from position p and fills a gap before it with blanks: "x" at 5 in "ab" gives "ab",
// two blanks and "x".
char* placeAt(const char* s, char* text, int16_t p) {
    int16_t len = length(text);
    if (p < 1) p = 1;
    const int16_t at = static_cast<int16_t>(p - 1);
    while (len < at) text[len++] = ' ';
    const int16_t placed = length(s);
    std::memmove(text + at, s, static_cast<size_t>(placed));
    // Text beyond the placed part stays, so "X" at 2 in "abcd" gives "aXcd". A new terminator is
    // needed only when the old end was reached, which includes the case where blanks overwrote it.
    if (at + placed >= len) text[at + placed] = '\0';
    return text;
}

char* replaceChar(char from, char to, char* s) {
    for (char* c = s; *c != '\0'; ++c)
        if (*c == from) *c = to;
    return s;
}

bool hasText(const char* text) {
    for (; *text != '\0'; ++text)
        if (!isBlank(*text)) return true;
    return false;
}

int16_t findChar(char ch, const char* text) {
    for (int16_t i = 0; text[i] != '\0'; ++i)
        if (text[i] == ch) return static_cast<int16_t>(i + 1);
    return 0;
}

int16_t countChar(char ch, const char* s) {
    int16_t count = 0;
    for (; *s != '\0'; ++s)
        if (*s == ch) ++count;
    return count;
}

int16_t countDecimals(const char* s) {
    const int16_t point = findChar('.', s);
    if (point == 0) return 0;
    int16_t count = 0;
    // The 1-based point position is the offset of the first character after it, so "3.50" counts
    // 2.
    for (const char* c = s + point; *c != '\0'; ++c)
        if (isDigit(*c)) ++count;
    return count;
}

int16_t countIntDigits(const char* s) {
    int16_t count = 0;
    for (; *s != '\0' && *s != '.'; ++s)
        if (isDigit(*s)) ++count;
    return count;
}

bool allDigits(const char* s) {
    // Without this check an empty string would pass the loop and count as all digits.
    if (*s == '\0') return false;
    for (; *s != '\0'; ++s)
        if (!isDigit(*s)) return false;
    return true;
}
