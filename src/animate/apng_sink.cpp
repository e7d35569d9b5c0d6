// Animated PNG written chunk by chunk over zlib: the PNG signature and
// header, acTL (the frame count, written as 0 and set at the end, when it is
// known), then for each frame its fcTL and its pixels deflated as RGB rows
// (the first frame as IDAT, so that a reader of still PNG shows it; the
// others as fdAT), each frame replacing the one before whole. Chunks go out
// as the deflate output fills a block, so a frame is never held compressed.
#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "animate/frame_sink.h"
#include "animate/output_file.h"

namespace {

constexpr std::array<uint8_t, 8> pngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t rgbColourType = 2;
constexpr uint8_t bitsPerSample = 8;
constexpr int bytesPerPixel = 3;
constexpr std::size_t chunkBlockBytes = 1 << 16; // the deflate output a chunk carries
constexpr uint8_t disposeNone = 0;               // APNG_DISPOSE_OP_NONE
constexpr uint8_t blendSource = 0;               // APNG_BLEND_OP_SOURCE: the frame replaces all
constexpr long acTLDataOffset = 8 + 25;          // after the signature and IHDR

void putBigEndian32(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}
void putBigEndian16(std::vector<uint8_t>& bytes, uint32_t value) {
    bytes.push_back(static_cast<uint8_t>(value >> 8));
    bytes.push_back(static_cast<uint8_t>(value));
}

class ApngSink final : public FrameSink {
  public:
    ApngSink(int width, int height, const AnimationTiming& timing)
        : width_(width), height_(height), timing_(timing),
          row_(1 + static_cast<std::size_t>(width) * bytesPerPixel), block_(chunkBlockBytes) {}
    ~ApngSink() override {
        if (deflating_) deflateEnd(&stream_);
    }

    bool open(const std::string& path, std::string* why) {
        if (!file_.open(path, why)) return false;
        path_ = path;
        std::vector<uint8_t> header;
        putBigEndian32(header, static_cast<uint32_t>(width_));
        putBigEndian32(header, static_cast<uint32_t>(height_));
        header.insert(header.end(), {bitsPerSample, rgbColourType, 0, 0, 0});
        const bool written = writeBytes(pngSignature.data(), pngSignature.size()) &&
                             writeChunk("IHDR", header) && writeChunk("acTL", animationControl(0));
        return written || failed(why);
    }

    bool addFrame(const AnimationFrame& frame, std::string* why) override {
        if (!writeChunk("fcTL", frameControl())) return failed(why);
        std::memset(&stream_, 0, sizeof stream_);
        if (deflateInit(&stream_, Z_DEFAULT_COMPRESSION) != Z_OK) return failed(why);
        deflating_ = true;
        row_[0] = 0; // filter type None
        for (int y = 0; y < height_; ++y) {
            const uint32_t* pixels = frame.pixels.data() + static_cast<std::size_t>(y) * width_;
            for (int x = 0; x < width_; ++x) {
                uint8_t* rgb = &row_[1 + static_cast<std::size_t>(x) * bytesPerPixel];
                rgb[0] = static_cast<uint8_t>(pixels[x] >> 16);
                rgb[1] = static_cast<uint8_t>(pixels[x] >> 8);
                rgb[2] = static_cast<uint8_t>(pixels[x]);
            }
            if (!deflateRow(y + 1 == height_ ? Z_FINISH : Z_NO_FLUSH)) return failed(why);
        }
        deflateEnd(&stream_);
        deflating_ = false;
        ++frames_;
        return true;
    }

    bool finish(std::string* why) override {
        if (!writeChunk("IEND", {})) return failed(why);
        // The frame count, now known, into acTL.
        if (std::fseek(file_.stream(), acTLDataOffset, SEEK_SET) != 0 ||
            !writeChunk("acTL", animationControl(frames_)))
            return failed(why);
        return file_.keep(why);
    }

  private:
    std::vector<uint8_t> animationControl(uint32_t frames) const {
        std::vector<uint8_t> data;
        putBigEndian32(data, frames);
        putBigEndian32(data, timing_.loop ? 0 : 1); // plays; 0: for ever
        return data;
    }

    std::vector<uint8_t> frameControl() {
        std::vector<uint8_t> data;
        putBigEndian32(data, sequence_++);
        putBigEndian32(data, static_cast<uint32_t>(width_));
        putBigEndian32(data, static_cast<uint32_t>(height_));
        putBigEndian32(data, 0); // x offset
        putBigEndian32(data, 0); // y offset
        putBigEndian16(data, 1); // delay: 1 / frames per second
        putBigEndian16(data, static_cast<uint32_t>(timing_.framesPerSecond));
        data.push_back(disposeNone);
        data.push_back(blendSource);
        return data;
    }

    // One row into the deflate stream; each full block out as a chunk.
    bool deflateRow(int flush) {
        stream_.next_in = row_.data();
        stream_.avail_in = static_cast<uInt>(row_.size());
        for (;;) {
            if (stream_.avail_out == 0 || stream_.next_out == nullptr) {
                stream_.next_out = block_.data();
                stream_.avail_out = static_cast<uInt>(block_.size());
            }
            const int result = deflate(&stream_, flush);
            if (result == Z_STREAM_ERROR) return false;
            const std::size_t filled = block_.size() - stream_.avail_out;
            const bool full = stream_.avail_out == 0;
            if ((full || result == Z_STREAM_END) && filled > 0) {
                if (!writeDataChunk(filled)) return false;
                stream_.next_out = nullptr;
            }
            if (result == Z_STREAM_END) return true;
            if (!full && stream_.avail_in == 0 && flush != Z_FINISH) return true;
        }
    }

    // Deflate output: IDAT for the first frame, fdAT (its sequence number
    // first) for the others.
    bool writeDataChunk(std::size_t bytes) {
        if (frames_ == 0)
            return writeChunk(
                "IDAT",
                std::vector<uint8_t>(block_.begin(), block_.begin() + static_cast<long>(bytes)));
        std::vector<uint8_t> data;
        data.reserve(bytes + 4);
        putBigEndian32(data, sequence_++);
        data.insert(data.end(), block_.begin(), block_.begin() + static_cast<long>(bytes));
        return writeChunk("fdAT", data);
    }

    bool writeChunk(const char* type, const std::vector<uint8_t>& data) {
        std::vector<uint8_t> head;
        putBigEndian32(head, static_cast<uint32_t>(data.size()));
        head.insert(head.end(), type, type + 4);
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
        crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
        std::vector<uint8_t> tail;
        putBigEndian32(tail, static_cast<uint32_t>(crc));
        return writeBytes(head.data(), head.size()) && writeBytes(data.data(), data.size()) &&
               writeBytes(tail.data(), tail.size());
    }

    bool writeBytes(const uint8_t* bytes, std::size_t count) {
        return count == 0 || std::fwrite(bytes, 1, count, file_.stream()) == count;
    }

    bool failed(std::string* why) {
        if (why) *why = "cannot write " + path_ + ": " + std::strerror(errno ? errno : EIO);
        return false;
    }

    int width_;
    int height_;
    AnimationTiming timing_;
    OutputFile file_;
    std::string path_;
    std::vector<uint8_t> row_;
    std::vector<uint8_t> block_;
    z_stream stream_{};
    bool deflating_ = false;
    uint32_t sequence_ = 0;
    uint32_t frames_ = 0;
};

} // namespace

std::unique_ptr<FrameSink> openApngSink(const std::string& path, int width, int height,
                                        const AnimationTiming& timing, std::string* why) {
    auto sink = std::make_unique<ApngSink>(width, height, timing);
    if (!sink->open(path, why)) return nullptr;
    return sink;
}
