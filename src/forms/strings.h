// The small string vocabulary of the text interface: trimming, filling and
// justifying into a fixed width, cutting out, inserting and deleting at
// 1-based positions, counting digits.
//
// Every routine works on NUL-terminated buffers owned by the caller, in place
// or into an output buffer large enough for the result; those that build a
// text return that buffer so that calls can be chained. A blank here is any
// character with code 1 to 32; codes 128 to 255 count as text. There are no
// failure paths and no state. The character classes themselves (isBlank,
// isDigit, upper, lower, length) are those of tui/characters.h.
#pragma once

#include <cstdint>

#include "tui/characters.h" // isBlank, isDigit, upper, lower, length

// Leading / trailing blanks removed; a text of blanks only becomes empty.
char* trimLeft(char* text);
char* trimRight(char* text);
// Every blank removed wherever it stands.
char* squeeze(char* text);
// The text made exactly n characters: blank characters (32) appended, or cut.
char* padRight(char* text, int16_t n);
// Exactly n characters into out: s then blank characters, or s's first n.
char* padOrCut(const char* s, char* out, int16_t n);
// Exactly n characters into out: blank characters then s, or s's last n.
char* rightJustify(const char* s, char* out, int16_t n);
// s written into out n times over; n of 0 or less gives an empty text.
char* repeatString(const char* s, char* out, int16_t n);
// Up to n characters of s from position p into out; empty when p is beyond
// the last character or n is 0 or less.
char* substring(const char* s, int16_t p, int16_t n, char* out);
// s inserted into text before position p; appended when p - 1 is beyond the
// end of text.
char* insertString(const char* s, char* text, int16_t p);
// n characters removed from position p; nothing when p is beyond the last
// character; the text cut at p when no more than n are left from p on.
char* deleteChars(char* text, int16_t p, int16_t n);
// s written over text from position p; a shorter text is first lengthened
// with blank characters; text is terminated after s only when s reaches
// beyond its old end.
char* placeAt(const char* s, char* text, int16_t p);
// Every occurrence of from replaced by to.
char* replaceChar(char from, char to, char* s);
// True when text holds at least one character that is not a blank.
bool hasText(const char* text);
// Position of the first ch in text; 0 when absent or text is empty.
int16_t findChar(char ch, const char* text);
// Occurrences of ch in s.
int16_t countChar(char ch, const char* s);
// Digits anywhere after the first point of s; 0 when s has no point.
int16_t countDecimals(const char* s);
// Digits before the first point of s, or in the whole of s without a point.
int16_t countIntDigits(const char* s);
// True when s is not empty and every character is a digit.
bool allDigits(const char* s);
