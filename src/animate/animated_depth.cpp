/*
 * Turns an animated GIF or PNG into depth maps, one frame at a time, through FFmpeg's function
 * table. Opening checks the file's last bytes, then sets up the container, the decoder and a
 * reusable frame and packet. Each request for a frame first asks the decoder for one and feeds it
 * packets only while it has none, then converts the pixels to 8-bit samples. Opening has to
 * succeed before frames are asked for. The end and a failure both return false, and only the
 * reason text tells them apart.
 */
#include "animate/animated_depth.h"

#include <array>
#include <cstring>
#include <fstream>

#include "animate/ffmpeg_binding.h"
#include "engine/png_import.h"

namespace {

// The four bytes that GIF87a and GIF89a files have in common.
constexpr std::array<char, 4> gifSignature{'G', 'I', 'F', '8'};
constexpr std::array<unsigned char, 8> pngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The sample of each pixel of a decoded frame, by its pixel format; false
// for a format not read here.
bool frameSamples(const AVFrame& frame, DepthMap& map) {
    // The casts to int16_t rely on receive() having refused larger frames. The last value, 255, is
    // the maximum sample.
    map.header = ElevationHeader{static_cast<int16_t>(frame.width),
                                 static_cast<int16_t>(frame.height), 1, 255};
    map.samples.resize(static_cast<std::size_t>(frame.width) * frame.height);
    const auto format = static_cast<AVPixelFormat>(frame.format);
    // Used only for PAL8, where FFmpeg keeps the palette in the second plane as 32-bit ARGB words.
    const uint32_t* palette = reinterpret_cast<const uint32_t*>(frame.data[1]);
    for (int y = 0; y < frame.height; ++y) {
        // Rows are linesize bytes apart, which may be more than the pixels need, so the width
        // cannot serve as the stride.
        const uint8_t* row = frame.data[0] + static_cast<std::ptrdiff_t>(y) * frame.linesize[0];
        int16_t* samples = map.samples.data() + static_cast<std::size_t>(y) * frame.width;
        for (int x = 0; x < frame.width; ++x) {
            unsigned r = 0, g = 0, b = 0;
            switch (format) {
            case AV_PIX_FMT_GRAY8:
                // The continue moves on to the next pixel, so grey is stored unchanged and skips
                // the luminance step below.
                samples[x] = row[x];
                continue;
            case AV_PIX_FMT_YA8:
                // Two bytes a pixel, grey then alpha; the alpha is ignored.
                samples[x] = row[2 * x];
                continue;
            case AV_PIX_FMT_RGB24:
            case AV_PIX_FMT_RGBA:
            case AV_PIX_FMT_BGRA: {
                const int step = format == AV_PIX_FMT_RGB24 ? 3 : 4;
                // For BGRA at x = 2 the pixel starts at byte 8: blue at 8, green at 9, red at 10,
                // and the alpha at 11 is not read.
                const uint8_t* pixel = row + step * x;
                const bool bgr = format == AV_PIX_FMT_BGRA;
                r = pixel[bgr ? 2 : 0], g = pixel[1], b = pixel[bgr ? 0 : 2];
                break;
            }
            case AV_PIX_FMT_PAL8: {
                // An entry of 0xFF204060 gives r 0x20, g 0x40, b 0x60; the alpha on top is
                // dropped.
                const uint32_t argb = palette[row[x]];
                r = argb >> 16 & 0xFF, g = argb >> 8 & 0xFF, b = argb & 0xFF;
                break;
            }
            default:
                return false;
            }
            samples[x] = luminanceSample(r, g, b);
        }
    }
    return true;
}

// Whether the file ends as its format ends a whole picture: a GIF with its
// trailer byte, a PNG with its IEND chunk. FFmpeg's decoders show what a
// cut file holds without a word.
constexpr char gifTrailer = 0x3B;
// IEND carries no data, so its length, type and CRC are the same twelve bytes in every PNG and can
// be compared whole.
constexpr std::array<unsigned char, 12> pngEnd{0,   0,   0,    0,    'I',  'E',
                                               'N', 'D', 0xAE, 0x42, 0x60, 0x82};
bool endsWhole(const std::string& name) {
    std::ifstream in(name, std::ios::binary | std::ios::ate);
    const std::streamoff size = in.tellg();
    std::array<char, 12> end{};
    // The stream was opened at its end, so tellg gives the size. It gives -1 for a file that did
    // not open, which this test refuses too.
    if (size < static_cast<std::streamoff>(end.size()) ||
        !in.seekg(size - static_cast<std::streamoff>(end.size())) ||
        !in.read(end.data(), end.size()))
        return false;
    std::array<char, 4> start{};
    in.seekg(0);
    in.read(start.data(), start.size());
    if (std::memcmp(start.data(), gifSignature.data(), gifSignature.size()) == 0)
        return end.back() == gifTrailer;
    // Whatever does not start as a GIF is held to the PNG ending.
    return std::memcmp(end.data(), pngEnd.data(), pngEnd.size()) == 0;
}

} // namespace

// Reads only signatures and chunk headers, without FFmpeg. A file shorter than eight bytes is no
// animation.
bool isAnimatedPicture(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::array<char, 8> start{};
    if (!in.read(start.data(), start.size())) return false;
    if (std::memcmp(start.data(), gifSignature.data(), gifSignature.size()) == 0) return true;
    if (std::memcmp(start.data(), pngSignature.data(), pngSignature.size()) != 0) return false;
    // The chunks up to the image data: an acTL among them makes it an animation.
    for (;;) {
        std::array<unsigned char, 8> head{};
        if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return false;
        const uint32_t length =
            uint32_t{head[0]} << 24 | uint32_t{head[1]} << 16 | uint32_t{head[2]} << 8 | head[3];
        if (std::memcmp(head.data() + 4, "acTL", 4) == 0) return true;
        if (std::memcmp(head.data() + 4, "IDAT", 4) == 0) return false;
        // Skips the data and the 4-byte CRC: for an IHDR of 13 bytes, 17 bytes on to the next
        // header. If a length leads past the end, the next read fails and ends the loop.
        if (!in.seekg(std::streamoff{length} + 4, std::ios::cur)) return false;
    }
}

AnimatedDepth::~AnimatedDepth() {
    close();
}

// Can run twice, after a failed open and again from the destructor, because FFmpeg's free
// functions set the pointers they are given to null. Without the libraries nothing was ever
// allocated.
void AnimatedDepth::close() {
    if (!ffmpeg().bound) return;
    ffmpeg().av_packet_free(&packet_);
    ffmpeg().av_frame_free(&frame_);
    ffmpeg().avcodec_free_context(&decoder_);
    if (container_) ffmpeg().avformat_close_input(&container_);
}

bool AnimatedDepth::open(const std::string& name, std::string* why) {
    name_ = name;
    const auto failed = [&](const std::string& what) {
        if (why) *why = "cannot read the animation " + name + ": " + what;
        close();
        return false;
    };
    if (!ffmpeg().bound)
        return failed("FFmpeg's libraries cannot be loaded (" + ffmpeg().failure + ")");
    // Tested before FFmpeg opens anything, so there is nothing to close on this return.
    if (!endsWhole(name)) {
        if (why) *why = "the animation " + name + " is damaged (cut short)";
        return false;
    }
    ffmpeg().av_log_set_level(AV_LOG_QUIET);
    int code = ffmpeg().avformat_open_input(&container_, name.c_str(), nullptr, nullptr);
    if (code < 0) return failed(averror(code));
    code = ffmpeg().avformat_find_stream_info(container_, nullptr);
    if (code < 0) return failed(averror(code));
    const AVCodec* codec = nullptr;
    // Also picks the decoder for the stream; the index later tells this stream's packets from
    // others.
    stream_ = ffmpeg().av_find_best_stream(container_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream_ < 0 || !codec) return failed("no picture in it");
    decoder_ = ffmpeg().avcodec_alloc_context3(codec);
    frame_ = ffmpeg().av_frame_alloc();
    packet_ = ffmpeg().av_packet_alloc();
    if (!decoder_ || !frame_ || !packet_) return failed("out of memory");
    code = ffmpeg().avcodec_parameters_to_context(decoder_, container_->streams[stream_]->codecpar);
    // A damaged frame is an error, not a picture made up around it.
    decoder_->err_recognition |= AV_EF_EXPLODE | AV_EF_CRCCHECK | AV_EF_BITSTREAM;
    // The flags above have to be set before the decoder opens. A failure to copy the parameters
    // skips the opening and is reported by the check below.
    if (code >= 0) code = ffmpeg().avcodec_open2(decoder_, codec, nullptr);
    if (code < 0) return failed(averror(code));
    return true;
}

// Three outcomes: true with got set is a frame in map, true without it means the decoder has none
// to give now, and false is an error with why.
bool AnimatedDepth::receive(DepthMap& map, std::string* why, bool& got) {
    got = false;
    const int code = ffmpeg().avcodec_receive_frame(decoder_, frame_);
    if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
    if (code < 0 || frame_->decode_error_flags != 0 || (frame_->flags & AV_FRAME_FLAG_CORRUPT)) {
        // taken_ counts the frames already delivered, so the one that failed is taken_ + 1,
        // counted from 1.
        if (why)
            *why =
                "the animation " + name_ + " is damaged (frame " + std::to_string(taken_ + 1) + ")";
        return false;
    }
    // Has to come before frameSamples, which allocates a sample per pixel and narrows both sides
    // to int16_t.
    if (frame_->width < 1 || frame_->height < 1 ||
        static_cast<long>(frame_->width) * frame_->height > largestFrameSamples ||
        frame_->width > INT16_MAX || frame_->height > INT16_MAX) {
        if (why)
            *why = "the animation " + name_ + " has frames larger than " +
                   std::to_string(largestFrameSamples) + " samples (the largest frame taken)";
        return false;
    }
    if (!frameSamples(*frame_, map)) {
        if (why) *why = "the animation " + name_ + " has pixels of a kind not read here";
        return false;
    }
    ++taken_;
    got = true;
    return true;
}

// Clears why first, so that an empty why after false means the end.
bool AnimatedDepth::next(DepthMap& map, std::string* why) {
    if (why) why->clear();
    bool got = false;
    // Asked before any packet is read, since the decoder may still hold a frame from earlier
    // packets.
    if (!receive(map, why, got)) return false;
    while (!got) {
        // Draining and still no frame: the decoder is empty.
        if (draining_) return false; // the end
        const int code = ffmpeg().av_read_frame(container_, packet_);
        if (code == AVERROR_EOF) {
            // The null packet tells the decoder that no more input comes, so it gives up the
            // frames it still holds, one per receive().
            draining_ = true;
            ffmpeg().avcodec_send_packet(decoder_, nullptr);
        } else if (code < 0) {
            if (why) *why = "the animation " + name_ + " is damaged (" + averror(code) + ")";
            return false;
        } else {
            const bool ours = packet_->stream_index == stream_;
            const int sent = ours ? ffmpeg().avcodec_send_packet(decoder_, packet_) : 0;
            // Released before the result is looked at, so that the error return below leaves no
            // packet data held.
            ffmpeg().av_packet_unref(packet_);
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                if (why)
                    *why = "the animation " + name_ + " is damaged (frame " +
                           std::to_string(taken_ + 1) + ")";
                return false;
            }
        }
        if (!receive(map, why, got)) return false;
    }
    return true;
}

// Decodes every frame, so damage anywhere up to the limit is found as well. With most = 100,
// decoding stops at frame 101.
long countAnimatedFrames(const std::string& name, long most, std::string* why) {
    AnimatedDepth animation;
    if (!animation.open(name, why)) return -1;
    DepthMap map;
    while (animation.next(map, why))
        if (animation.taken() > most) {
            if (why)
                *why = name + " holds more than " + std::to_string(most) +
                       " frames (the most an animation takes)";
            return -1;
        }
    // The loop also ends on a failure, which only a filled why reveals.
    if (why && !why->empty()) return -1;
    return animation.taken();
}
