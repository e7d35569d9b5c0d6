// The depth maps of an animation, in order, from the command's operands:
// each a file, or a printf-style pattern of numbered files
// ("depth%04d.png": the first number of 0 to 9 that names a file, then
// every next number while its file is there). A name that is a file is
// taken as it is, '%' or not. The count is bounded.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

// The most frames an animation takes.
inline constexpr long largestFrameCount = 10000;
// The numbers a pattern's first frame is looked for at.
inline constexpr long lastFirstNumber = 9;

// The name `pattern` gives `number`: its one conversion (%d, %Nd or %0Nd,
// N up to 9; "%%" is a '%') replaced. Nothing when it is no such pattern.
std::optional<std::string> patternName(const std::string& pattern, long number);

// Every frame the operands name, in order. False with why (a file or
// pattern that names none, more frames than largestFrameCount).
bool listFrames(std::span<const std::string> operands, std::vector<std::string>& names,
                std::string* why);
