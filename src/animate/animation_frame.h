// One frame of an animation as the sinks take it: its pixels in memory,
// 0xRRGGBB each, row by row. The animation's size and timing are fixed
// when its sink opens; every frame has that size.
#pragma once

#include <cstdint>
#include <span>

struct AnimationFrame {
    int width = 0;
    int height = 0;
    std::span<const uint32_t> pixels; // width * height, top row first
};

struct AnimationTiming {
    int framesPerSecond = 12;
    bool loop = false; // play again and again; else once
};

// How long frame `index` (from 0) is shown, in `unitsPerSecond`: the
// frame's end time rounded to the unit less its start's, so that a format
// that counts in coarse units (GIF's hundredths) keeps the rate on average.
inline int frameDuration(long index, int framesPerSecond, int unitsPerSecond) {
    const auto at = [&](long k) {
        return (k * unitsPerSecond + framesPerSecond / 2) / framesPerSecond;
    };
    return static_cast<int>(at(index + 1) - at(index));
}
