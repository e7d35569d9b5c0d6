// Lossless animated WebP: each frame encoded alone by libwebp's lossless
// encoder (VP8L) and written at once inside its ANMF chunk of the RIFF
// container (VP8X with the animation flag, ANIM with the loop count), the
// RIFF size set at the end. libwebp's WebPAnimEncoder would keep every
// encoded frame in memory until the end; this keeps one.
#include <webp/encode.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "animate/frame_sink.h"
#include "animate/output_file.h"

namespace {

constexpr int millisecondsPerSecond = 1000;
constexpr uint8_t animationFlag = 0x02;     // VP8X: the file is an animation
constexpr uint8_t doNotBlend = 0x02;        // ANMF: the frame replaces the canvas
constexpr int losslessEffort = 1;           // libwebp's lossless presets: 0 fastest to 9
constexpr std::size_t riffHeaderBytes = 12; // "RIFF", its size, "WEBP"
constexpr long riffSizeOffset = 4;

void putLittleEndian(std::vector<uint8_t>& bytes, uint32_t value, int count) {
    for (int k = 0; k < count; ++k) bytes.push_back(static_cast<uint8_t>(value >> (8 * k)));
}

void appendChunk(std::vector<uint8_t>& bytes, const char* type, const std::vector<uint8_t>& data) {
    bytes.insert(bytes.end(), type, type + 4);
    putLittleEndian(bytes, static_cast<uint32_t>(data.size()), 4);
    bytes.insert(bytes.end(), data.begin(), data.end());
    if (data.size() % 2 != 0) bytes.push_back(0);
}

class WebpSink final : public FrameSink {
  public:
    WebpSink(int width, int height, const AnimationTiming& timing)
        : width_(width), height_(height), timing_(timing) {}

    bool open(const std::string& path, std::string* why) {
        path_ = path;
        if (!file_.open(path, why)) return false;
        if (!WebPConfigInit(&config_) || !WebPConfigLosslessPreset(&config_, losslessEffort))
            return failed("libwebp's configuration", why);
        config_.exact = 1;
        std::vector<uint8_t> bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
        std::vector<uint8_t> features{animationFlag, 0, 0, 0};
        putLittleEndian(features, static_cast<uint32_t>(width_ - 1), 3);
        putLittleEndian(features, static_cast<uint32_t>(height_ - 1), 3);
        appendChunk(bytes, "VP8X", features);
        std::vector<uint8_t> animation;
        putLittleEndian(animation, 0xFFFFFFFF, 4); // background: opaque white
        putLittleEndian(animation, 0, 2);          // loop count, 0: for ever
        if (!timing_.loop) animation[4] = 1;
        appendChunk(bytes, "ANIM", animation);
        return write(bytes) || failed(nullptr, why);
    }

    bool addFrame(const AnimationFrame& frame, std::string* why) override {
        WebPPicture picture;
        if (!WebPPictureInit(&picture)) return failed("libwebp's picture", why);
        picture.use_argb = 1;
        picture.width = width_;
        picture.height = height_;
        WebPMemoryWriter encoded;
        WebPMemoryWriterInit(&encoded);
        picture.writer = WebPMemoryWrite;
        picture.custom_ptr = &encoded;
        // 0xRRGGBB in memory is B, G, R, X.
        const bool done =
            WebPPictureImportBGRX(&picture, reinterpret_cast<const uint8_t*>(frame.pixels.data()),
                                  width_ * 4) &&
            WebPEncode(&config_, &picture);
        WebPPictureFree(&picture);
        std::vector<uint8_t> data;
        if (done && encoded.size > riffHeaderBytes) {
            putLittleEndian(data, 0, 3); // x / 2
            putLittleEndian(data, 0, 3); // y / 2
            putLittleEndian(data, static_cast<uint32_t>(width_ - 1), 3);
            putLittleEndian(data, static_cast<uint32_t>(height_ - 1), 3);
            putLittleEndian(data,
                            static_cast<uint32_t>(frameDuration(frames_, timing_.framesPerSecond,
                                                                millisecondsPerSecond)),
                            3);
            data.push_back(doNotBlend);
            // The encoder's still picture without its RIFF header: the VP8L chunk.
            data.insert(data.end(), encoded.mem + riffHeaderBytes, encoded.mem + encoded.size);
        }
        WebPMemoryWriterClear(&encoded);
        if (data.empty()) return failed("libwebp's encoder", why);
        std::vector<uint8_t> chunk;
        appendChunk(chunk, "ANMF", data);
        if (!write(chunk)) return failed(nullptr, why);
        ++frames_;
        return true;
    }

    bool finish(std::string* why) override {
        FILE* stream = file_.stream();
        const long size = std::ftell(stream);
        std::vector<uint8_t> riffSize;
        putLittleEndian(riffSize, static_cast<uint32_t>(size - 8), 4);
        if (size < 0 || std::fseek(stream, riffSizeOffset, SEEK_SET) != 0 || !write(riffSize))
            return failed(nullptr, why);
        return file_.keep(why);
    }

  private:
    bool write(const std::vector<uint8_t>& bytes) {
        return std::fwrite(bytes.data(), 1, bytes.size(), file_.stream()) == bytes.size();
    }

    bool failed(const char* what, std::string* why) {
        if (why)
            *why = "cannot write " + path_ + ": " +
                   (what ? std::string(what) + " failed" : std::strerror(errno ? errno : EIO));
        return false;
    }

    int width_;
    int height_;
    AnimationTiming timing_;
    std::string path_;
    OutputFile file_;
    WebPConfig config_{};
    long frames_ = 0;
};

} // namespace

std::unique_ptr<FrameSink> openWebpSink(const std::string& path, int width, int height,
                                        const AnimationTiming& timing, std::string* why) {
    auto sink = std::make_unique<WebpSink>(width, height, timing);
    if (!sink->open(path, why)) return nullptr;
    return sink;
}
