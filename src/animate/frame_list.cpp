/*
 * Turns the command's operands into the ordered list of frames to read. listFrames() expands
 * numbered patterns into file names by probing the disk, and placeFrames() then splits animated
 * pictures into their single frames. turningFrames() builds a list without either, from one file
 * and a range of angles. Both of the first two clear their output at the start and stop at the
 * same limit on frames.
 */
#include "animate/frame_list.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>

#include "animate/animated_depth.h"

namespace {

constexpr int widestNumber = 9;

bool fileExists(const std::string& name) {
    struct stat status {};
    return ::stat(name.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

std::string tooManyFrames() {
    return "more than " + std::to_string(largestFrameCount) +
           " frames (the most an animation takes)";
}

} // namespace

// For "d%03d.png" and 7 this gives "d007.png". Whether a pattern is accepted depends on its text
// alone, never on the number.
std::optional<std::string> patternName(const std::string& pattern, long number) {
    std::string name;
    bool converted = false;
    for (std::size_t k = 0; k < pattern.size(); ++k) {
        if (pattern[k] != '%') {
            name += pattern[k];
            continue;
        }
        if (k + 1 < pattern.size() && pattern[k + 1] == '%') {
            name += '%';
            ++k;
            continue;
        }
        // A second conversion makes the whole name no pattern.
        if (converted) return std::nullopt;
        std::size_t at = k + 1;
        const bool zeros = at < pattern.size() && pattern[at] == '0';
        if (zeros) ++at;
        int width = 0;
        if (at < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[at])))
            width = pattern[at++] - '0';
        if (width > widestNumber || at >= pattern.size() || pattern[at] != 'd') return std::nullopt;
        char digits[32];
        // A width of 0, when none is written, pads nothing, so %d and %0d both print the bare
        // number.
        std::snprintf(digits, sizeof digits, zeros ? "%0*ld" : "%*ld", width, number);
        name += digits;
        converted = true;
        // Leaves k on the 'd', which the loop's own step then passes.
        k = at;
    }
    if (!converted) return std::nullopt;
    return name;
}

bool listFrames(std::span<const std::string> operands, std::vector<std::string>& names,
                std::string* why) {
    names.clear();
    for (const std::string& operand : operands) {
        if (fileExists(operand) || !patternName(operand, 0)) {
            if (static_cast<long>(names.size()) >= largestFrameCount) {
                if (why) *why = tooManyFrames();
                return false;
            }
            names.push_back(operand);
            continue;
        }
        // patternName() accepted this operand for 0 above, so it has a value for every number and
        // may be dereferenced.
        long number = 0;
        while (number <= lastFirstNumber && !fileExists(*patternName(operand, number))) ++number;
        if (number > lastFirstNumber) {
            if (why)
                *why = "no file matches " + operand + " (its first frame numbered 0 to " +
                       std::to_string(lastFirstNumber) + ")";
            return false;
        }
        // Ends at the first gap: files 3, 4 and 6 give only 3 and 4.
        for (; fileExists(*patternName(operand, number)); ++number) {
            if (static_cast<long>(names.size()) >= largestFrameCount) {
                if (why) *why = tooManyFrames();
                return false;
            }
            names.push_back(*patternName(operand, number));
        }
    }
    return true;
}

std::string framePlaceText(const FramePlace& place) {
    if (place.turnDegrees) {
        char degrees[32];
        std::snprintf(degrees, sizeof degrees, "%g", *place.turnDegrees);
        return place.file + " turned " + degrees + " degrees";
    }
    // Indices count from 0 but are shown from 1, so index 0 reads "its frame 1".
    if (place.index < 0) return place.file;
    return place.file + ", its frame " + std::to_string(place.index + 1);
}

bool placeFrames(const std::vector<std::string>& names, std::vector<FramePlace>& places,
                 std::string* why) {
    places.clear();
    for (const std::string& name : names) {
        if (!isAnimatedPicture(name)) {
            places.push_back({name, -1, std::nullopt});
        } else {
            // Only the room still left is handed to the counter, as the limit is for all names
            // together.
            const long left = largestFrameCount - static_cast<long>(places.size());
            const long count = countAnimatedFrames(name, left, why);
            if (count < 0) return false;
            for (long k = 0; k < count; ++k) places.push_back({name, k, std::nullopt});
        }
        if (static_cast<long>(places.size()) > largestFrameCount) {
            if (why) *why = tooManyFrames();
            return false;
        }
    }
    return true;
}

// The full angle itself is not reached: 360 degrees in 4 frames gives 0, 90, 180 and 270, so a
// looping turn does not show its start twice.
std::vector<FramePlace> turningFrames(const std::string& name, double degrees, long count) {
    std::vector<FramePlace> places;
    for (long k = 0; k < count; ++k)
        places.push_back({name, -1, degrees * static_cast<double>(k) / static_cast<double>(count)});
    return places;
}
