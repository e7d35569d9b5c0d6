// The depth maps of an animation read one after another, each whole in
// memory (a map is small beside its frame: two bytes a sample), and each
// checked against the first: the same size and the same kind of samples
// (their width in bytes and their maximum value), or the frame is refused
// by its number. With smoothing, each map is the mean of itself and its
// K neighbours either side (fewer at the ends), so the sequence holds
// 2K + 1 maps at most.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "animate/frame_list.h"
#include "engine/row_source.h"

// The largest frame an animation takes, in samples (and so in pixels
// across by rows, the picture's bars aside).
inline constexpr long largestFrameSamples = 4096L * 4096L;
// The most neighbours either side --smooth averages.
inline constexpr int largestSmoothing = 16;

struct DepthMap {
    ElevationHeader header{0, 0, 0, 0};
    std::vector<int16_t> samples; // width * length, top row first
};

// The map of the picture (PNG of any kind, or PCX: the samples mirl plot
// reads of it). False with why: not readable, damaged, too large.
bool readDepthMap(const std::string& name, DepthMap& map, std::string* why);

// The rows of a map in memory, for the synthesis.
struct DepthMapRows final : RowSource {
    const DepthMap& map;
    int nextRow = 0;
    explicit DepthMapRows(const DepthMap& depth) : map(depth) { header = depth.header; }
    bool readRow(int16_t* row, int cells) override;
};

class AnimatedDepth; // animate/animated_depth.h

class DepthSequence {
  public:
    DepthSequence(std::vector<FramePlace> places, int smoothing);
    ~DepthSequence();

    long count() const { return static_cast<long>(places_.size()); }
    // The next frame's map (smoothed), or nullptr with why; after the last,
    // nullptr with why empty. The map stays until the next call.
    const DepthMap* next(std::string* why);

  private:
    bool readFrame(long index, std::string* why);

    bool readAnimatedFrame(const FramePlace& place, DepthMap& map, std::string* why);
    bool readTurnedFrame(const FramePlace& place, DepthMap& map, std::string* why);

    std::vector<FramePlace> places_;
    std::unique_ptr<AnimatedDepth> animation_; // the animation read last, and its file
    std::string animationFile_;
    int turnedWidth_ = 0, turnedHeight_ = 0; // a turned picture's size, from the first
    int smoothing_;
    long nextFrame_ = 0;
    long firstHeld_ = 0;        // the frame number of held_.front()
    std::deque<DepthMap> held_; // the maps of frames firstHeld_ on
    ElevationHeader first_{0, 0, 0, 0};
    DepthMap smoothed_;
};
