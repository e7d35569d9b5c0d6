// The frames of an animated GIF or PNG of depth maps, decoded one after
// another by FFmpeg's libraries (bound at the first, animate/
// ffmpeg_binding.h), each whole as its format composes it: its samples the
// luminance of each pixel as a still PNG's import takes it (8-bit, maximum
// 255; grey as it is). A PNG is an animation when it has an acTL chunk
// before its image data; a GIF always is.
#pragma once

#include <string>

#include "animate/depth_sequence.h"

// Whether the file is an animated GIF or PNG (by its bytes, not its name).
bool isAnimatedPicture(const std::string& name);

class AnimatedDepth {
  public:
    AnimatedDepth() = default;
    AnimatedDepth(const AnimatedDepth&) = delete;
    AnimatedDepth& operator=(const AnimatedDepth&) = delete;
    ~AnimatedDepth();

    // False with why.
    bool open(const std::string& name, std::string* why);
    // The next frame's map; false after the last (why empty) or with why.
    bool next(DepthMap& map, std::string* why);
    // Frames taken so far.
    long taken() const { return taken_; }

  private:
    bool receive(DepthMap& map, std::string* why, bool& got);
    void close();

    std::string name_;
    struct AVFormatContext* container_ = nullptr;
    struct AVCodecContext* decoder_ = nullptr;
    struct AVFrame* frame_ = nullptr;
    struct AVPacket* packet_ = nullptr;
    int stream_ = -1;
    bool draining_ = false;
    long taken_ = 0;
};

// How many frames the animation holds (decoded to count them); -1 with
// why when it cannot be read, or holds more than `most`.
long countAnimatedFrames(const std::string& name, long most, std::string* why);
