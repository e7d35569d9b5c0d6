// The view options a command that renders a depth map reads (`mirl depth`,
// and `mirl plot` for a model or text): how each is applied to the
// DepthView the command's options hold, for any option table.
#pragma once

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/option_table.h"
#include "app/plot_options.h"
#include "depth/view.h"

namespace viewoptions {

inline constexpr double largestDepthRange_mm = 2000;
inline constexpr double largestTurn = 3600; // degrees, ten whole turns

// A number, all of `value`, finite and within [low, high].
inline std::optional<double> numberIn(const std::string& value, double low, double high) {
    char* end = nullptr;
    errno = 0;
    const double number = std::strtod(value.c_str(), &end);
    if (value.empty() || *end != '\0' || errno != 0 || !std::isfinite(number) || number < low ||
        number > high)
        return std::nullopt;
    return number;
}

inline Complaint wantsNumber(const std::string& name, const std::string& value, double low,
                             double high) {
    return name + " wants a number from " + std::to_string(static_cast<long>(low)) + " to " +
           std::to_string(static_cast<long>(high)) + ", not '" + value + "'";
}

// A whole number from Low to High into a field of the view.
template <class Options, DepthView Options::*View, int DepthView::*Field, int Low, int High>
Complaint applyWholeNumber(Options& options, const std::string& name, const std::string& value) {
    const std::optional<double> number = numberIn(value, Low, High);
    if (!number || *number != std::floor(*number)) return wantsNumber(name, value, Low, High);
    options.*View.*Field = static_cast<int>(*number);
    return std::nullopt;
}

// "X,Y,Z": three angles in degrees.
template <class Options, DepthView Options::*View>
Complaint applyRotate(Options& options, const std::string& name, const std::string& value) {
    std::array<double, 3> degrees{};
    std::size_t start = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        const std::size_t end = k < 2 ? value.find(',', start) : value.size();
        const std::optional<double> number =
            end == std::string::npos
                ? std::nullopt
                : numberIn(value.substr(start, end - start), -largestTurn, largestTurn);
        if (!number || (k == 2 && value.find(',', start) != std::string::npos))
            return name + " wants three angles in degrees, X,Y,Z (such as 30,0,0), not '" + value +
                   "'";
        degrees[k] = *number;
        start = end + 1;
    }
    (options.*View).rotateDegrees = degrees;
    return std::nullopt;
}

template <class Options, DepthView Options::*View>
Complaint applyOrtho(Options& options, const std::string&, const std::string&) {
    (options.*View).perspectiveDegrees = 0;
    return std::nullopt;
}

template <class Options, DepthView Options::*View>
Complaint applyPerspective(Options& options, const std::string& name, const std::string& value) {
    const std::optional<double> degrees = numberIn(value, 1, largestFieldOfView);
    if (!degrees) return wantsNumber(name, value, 1, largestFieldOfView);
    (options.*View).perspectiveDegrees = *degrees;
    return std::nullopt;
}

// Millimetres: a plain number, or a length with its unit.
template <class Options, DepthView Options::*View>
Complaint applyDepthRange(Options& options, const std::string& name, const std::string& value) {
    std::optional<double> mm = numberIn(value, 0, largestDepthRange_mm);
    if (!mm)
        if (const std::optional<Length> length = parseLength(value))
            mm = static_cast<double>(length->micrometres) / 1000;
    if (!mm || *mm <= 0)
        return name + " wants millimetres more than 0 (such as 20 or 2cm), not '" + value + "'";
    (options.*View).depthRange_mm = *mm;
    return std::nullopt;
}

} // namespace viewoptions
