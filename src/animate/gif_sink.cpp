// GIF through giflib: the first frame's colours are the global colour map,
// a later frame of other colours carries its own (frames of more than 256
// colours all take the first such frame's reduction); each frame whole (no
// transparency, not disposed: the next covers it), shown for its share of
// the frame rate in hundredths of a second; the Netscape loop block for
// an animation that loops.
#include <gif_lib.h>
#include <unistd.h>

#include <cstring>

#include "animate/frame_colours.h"
#include "animate/frame_sink.h"
#include "animate/output_file.h"

namespace {

constexpr int gifColours = 256;
constexpr int colourResolution = 8;
constexpr int hundredthsPerSecond = 100;
constexpr char loopApplication[] = "NETSCAPE2.0";
constexpr int loopApplicationBytes = 11;

// A colour map of the palette, padded to a power of two (giflib's rule).
ColorMapObject* colourMap(const std::vector<uint32_t>& palette) {
    int size = 2;
    while (size < static_cast<int>(palette.size())) size *= 2;
    std::vector<GifColorType> colours(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
    for (std::size_t k = 0; k < palette.size(); ++k)
        colours[k] = GifColorType{static_cast<GifByteType>(palette[k] >> 16),
                                  static_cast<GifByteType>(palette[k] >> 8),
                                  static_cast<GifByteType>(palette[k])};
    return GifMakeMapObject(size, colours.data());
}

struct ColourMapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColourMap = std::unique_ptr<ColorMapObject, ColourMapDeleter>;

class GifSink final : public FrameSink {
  public:
    GifSink(int width, int height, const AnimationTiming& timing)
        : width_(width), height_(height), timing_(timing) {}
    ~GifSink() override {
        if (gif_) EGifCloseFile(gif_, nullptr);
    }

    bool open(const std::string& path, std::string* why) {
        path_ = path;
        if (!file_.open(path, why)) return false;
        // giflib writes through a descriptor of its own and closes it.
        const int descriptor = ::dup(::fileno(file_.stream()));
        file_.closeStream();
        int error = 0;
        gif_ = descriptor >= 0 ? EGifOpenFileHandle(descriptor, &error) : nullptr;
        if (!gif_) {
            if (descriptor >= 0) ::close(descriptor);
            return failed(error, why);
        }
        EGifSetGifVersion(gif_, true);
        return true;
    }

    bool addFrame(const AnimationFrame& frame, std::string* why) override {
        const FrameColours colours = frameColours(frame, gifColours, reducedPalette_);
        if (!colours.exact) reducedPalette_ = colours.palette;
        if (frames_ == 0 && !beginAnimation(colours.palette)) return failed(gif_->Error, why);
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSE_DO_NOT;
        control.UserInputFlag = false;
        control.DelayTime = frameDuration(frames_, timing_.framesPerSecond, hundredthsPerSecond);
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        const auto length = static_cast<int>(EGifGCBToExtension(&control, extension));
        if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, length, extension) == GIF_ERROR)
            return failed(gif_->Error, why);
        ColourMap local;
        if (colours.palette != globalPalette_) local.reset(colourMap(colours.palette));
        if (EGifPutImageDesc(gif_, 0, 0, width_, height_, false, local.get()) == GIF_ERROR)
            return failed(gif_->Error, why);
        for (int y = 0; y < height_; ++y) {
            auto* line = const_cast<GifPixelType*>(colours.indices.data() +
                                                   static_cast<std::size_t>(y) * width_);
            if (EGifPutLine(gif_, line, width_) == GIF_ERROR) return failed(gif_->Error, why);
        }
        ++frames_;
        return true;
    }

    bool finish(std::string* why) override {
        int error = 0;
        GifFileType* gif = gif_;
        gif_ = nullptr;
        if (EGifCloseFile(gif, &error) == GIF_ERROR) return failed(error, why);
        return file_.keep(why);
    }

  private:
    bool beginAnimation(const std::vector<uint32_t>& palette) {
        globalPalette_ = palette;
        const ColourMap global(colourMap(palette));
        if (EGifPutScreenDesc(gif_, width_, height_, colourResolution, 0, global.get()) ==
            GIF_ERROR)
            return false;
        if (!timing_.loop) return true;
        // The Netscape block: plays for ever (a loop count of 0).
        const GifByteType loopForEver[3] = {1, 0, 0};
        return EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
               EGifPutExtensionBlock(gif_, loopApplicationBytes, loopApplication) != GIF_ERROR &&
               EGifPutExtensionBlock(gif_, sizeof loopForEver, loopForEver) != GIF_ERROR &&
               EGifPutExtensionTrailer(gif_) != GIF_ERROR;
    }

    bool failed(int error, std::string* why) {
        if (why)
            *why = "cannot write " + path_ + ": " +
                   (error ? GifErrorString(error) : std::strerror(errno));
        return false;
    }

    int width_;
    int height_;
    AnimationTiming timing_;
    std::string path_;
    OutputFile file_;
    GifFileType* gif_ = nullptr;
    std::vector<uint32_t> globalPalette_;
    std::vector<uint32_t> reducedPalette_; // of the first frame of too many colours
    long frames_ = 0;
};

} // namespace

std::unique_ptr<FrameSink> openGifSink(const std::string& path, int width, int height,
                                       const AnimationTiming& timing, std::string* why) {
    auto sink = std::make_unique<GifSink>(width, height, timing);
    if (!sink->open(path, why)) return nullptr;
    return sink;
}
