// The exit rules of the setup screen's depth and colour fields, in one place
// so that a plot started without leaving those fields gets exactly what
// Enter through every field would have given.
#pragma once

#include <cstdint>

// Field 2: a pattern width of 0 becomes the loaded file's width / 8.
void applyPatternWidthRule();

// Field 3: a maximum elevation of 0 becomes patternWidth / 3. False, after
// its message with the high beep, when it is above the pattern width.
bool applyMaxElevationRule();

// Field 3's refusal alone, for settings that are not the fields' (a plot at
// a size, in dots): false, after the message with the high beep, when the
// maximum elevation is above the pattern width.
bool maxElevationWithinPattern(int patternWidth, int maxElevation);

// Field 4: false, after the number editor's own range message with the low
// buzz, when maxColors is outside 2..256 (a field left blank reads as 0).
bool applyMaxColorsRule();

// The setup screen's numbers of the fields the rules refuse on.
inline constexpr int16_t maxElevationField = 3;
inline constexpr int16_t maxColorsField = 4;

// The three rules in field order: true when every one accepts. Defaults
// taken are shown in their fields.
bool applySettingRules();
// The same, telling where: 0 when every rule accepts, else the field whose
// rule refused (after its message).
int16_t settingRuleFault();
