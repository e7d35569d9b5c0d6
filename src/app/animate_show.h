// `mirl animate --show`: the frames played in the display window (an SDL2
// window, or the terminal's own pictures where there is no display server,
// as the setup screen's displays choose) in the smallest 256-colour mode
// that holds them, centred, at the frame rate, again and again until a key.
// A frame whose time has passed before it is made is dropped, so a slow
// display falls no further behind.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "animate/animation_frame.h"
#include "animate/frame_colours.h"

class AnimationShow {
  public:
    AnimationShow() = default;
    AnimationShow(const AnimationShow&) = delete;
    AnimationShow& operator=(const AnimationShow&) = delete;
    ~AnimationShow(); // the display closed

    // The display opened for frames of width x height at the rate. False
    // with why (no mode holds them, the display cannot open).
    bool open(int width, int height, int framesPerSecond, std::string* why);
    // Whether the frame shown `index`-th (counted over every pass) is late
    // already: not worth making.
    bool late(long index) const;
    // Shows the frame, then waits for the next one's time; false when a
    // key came (the key taken).
    bool show(const AnimationFrame& frame, long index);

  private:
    std::chrono::steady_clock::time_point due(long index) const;

    bool open_ = false;
    int left_ = 0, top_ = 0;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::duration period_{};
    std::vector<uint32_t> reduced_;
    std::vector<uint32_t> shownPalette_;
    std::vector<int16_t> row_;
};
