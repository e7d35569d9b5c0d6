// Where the frames of an animation go: one sink a file format, each
// writing every frame as it comes (at most the frame it is given and what
// its encoder keeps between two frames in memory, never the animation),
// the format chosen by the output's name.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "animate/animation_frame.h"

class FrameSink {
  public:
    FrameSink() = default;
    FrameSink(const FrameSink&) = delete;
    FrameSink& operator=(const FrameSink&) = delete;
    virtual ~FrameSink() = default; // unfinished: nothing is left of the file

    // The next frame, of the size the sink was opened for. False with why;
    // the sink then takes no more.
    virtual bool addFrame(const AnimationFrame& frame, std::string* why) = 0;
    // Ends the animation and puts the file in place. False with why.
    virtual bool finish(std::string* why) = 0;
};

enum class AnimationFormat { apng, gif, webp, matroska, mp4 };

// One file format: the names it is chosen by and what it is.
struct AnimationFormatRow {
    AnimationFormat format;
    std::string_view extension; // ".png", case ignored
    std::string_view description;
};
std::span<const AnimationFormatRow> animationFormats();

// The format of the output's name by its extension, or nothing.
std::optional<AnimationFormat> formatOfPath(std::string_view path);
// The refusal of a name of no known format: one line that lists them.
std::string unknownFormatText(std::string_view path);

// The sink of the format, writing `path` (beside it until finished) for
// frames of width x height. nullptr with why.
std::unique_ptr<FrameSink> openFrameSink(AnimationFormat format, const std::string& path, int width,
                                         int height, const AnimationTiming& timing,
                                         std::string* why);

// The sinks of the formats (frame_sink.cpp chooses among them).
std::unique_ptr<FrameSink> openApngSink(const std::string& path, int width, int height,
                                        const AnimationTiming& timing, std::string* why);
std::unique_ptr<FrameSink> openGifSink(const std::string& path, int width, int height,
                                       const AnimationTiming& timing, std::string* why);
std::unique_ptr<FrameSink> openWebpSink(const std::string& path, int width, int height,
                                        const AnimationTiming& timing, std::string* why);
std::unique_ptr<FrameSink> openVideoSink(AnimationFormat format, const std::string& path, int width,
                                         int height, const AnimationTiming& timing,
                                         std::string* why);
