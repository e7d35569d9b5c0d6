// The depth maps of an animation, in order, from the command's operands:
// each a file, or a printf-style pattern of numbered files
// ("depth%04d.png": the first number of 0 to 9 that names a file, then
// every next number while its file is there). A name that is a file is
// taken as it is, '%' or not. An animated GIF or PNG gives its frames.
// The count is bounded.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

// One frame's place: a picture file, or frame `index` (from 0) of an
// animated GIF or PNG.
// Or the file (a depth picture or a model) turned about the vertical axis
// by `turnDegrees` and rendered as a surface.
struct FramePlace {
    std::string file;
    long index = -1; // -1: the file is the frame
    std::optional<double> turnDegrees;
    bool operator==(const FramePlace&) const = default;
};
// How a frame is named in messages: "name", "name, its frame N" or "name
// turned D degrees".
std::string framePlaceText(const FramePlace& place);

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

// The frames of the names: an animated GIF or PNG each of its frames (counted
// by decoding them), any other name itself. False with why (an animation
// that cannot be read, more than largestFrameCount in all).
bool placeFrames(const std::vector<std::string>& names, std::vector<FramePlace>& places,
                 std::string* why);

// The frames of one depth picture or model turning through `degrees` about
// the vertical axis: frame k of `count` turned degrees x k / count.
std::vector<FramePlace> turningFrames(const std::string& name, double degrees, long count);
