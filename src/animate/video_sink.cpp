// Video through FFmpeg's libraries, lossless both ways: FFV1 in Matroska
// (intra frames only, what a video editor takes frame by frame), or H.264
// in MP4 as libx264's RGB encoder makes it at quantiser 0 (4:4:4 RGB, no
// colour conversion: a YUV 4:2:0 video would blur and shift the single
// dots). Both take the frames' 0xRRGGBB words as they are (bgr0 in memory).
// Each frame is encoded and its packets written as it comes; a video does
// not loop.
#include <cstring>
#include <string>

#include "animate/ffmpeg_binding.h"
#include "animate/frame_sink.h"
#include "animate/output_file.h"

namespace {

// The encoder of each video format and its container.
struct VideoFormat {
    const char* container; // libavformat's name
    const char* encoder;   // libavcodec's name
};
constexpr VideoFormat matroskaFfv1{"matroska", "ffv1"};
constexpr VideoFormat mp4H264Rgb{"mp4", "libx264rgb"};
constexpr const char* x264Preset = "veryfast"; // lossless at any preset: the speed only

class VideoSink final : public FrameSink {
  public:
    VideoSink(int width, int height, const AnimationTiming& timing)
        : width_(width), height_(height), timing_(timing) {}
    ~VideoSink() override {
        if (!ffmpeg().bound) return; // nothing was made
        ffmpeg().av_packet_free(&packet_);
        ffmpeg().av_frame_free(&frame_);
        ffmpeg().avcodec_free_context(&encoder_);
        if (container_) {
            if (container_->pb) ffmpeg().avio_closep(&container_->pb);
            ffmpeg().avformat_free_context(container_);
        }
    }

    bool open(const VideoFormat& format, const std::string& path, std::string* why) {
        path_ = path;
        if (!ffmpeg().bound)
            return failed("FFmpeg's libraries cannot be loaded (" + ffmpeg().failure + ")", why);
        ffmpeg().av_log_set_level(AV_LOG_ERROR);
        if (!file_.open(path, why)) return false;
        file_.closeStream(); // libavformat opens it by name
        const AVCodec* codec = ffmpeg().avcodec_find_encoder_by_name(format.encoder);
        if (!codec) return failed(std::string("FFmpeg has no ") + format.encoder + " encoder", why);
        int code = ffmpeg().avformat_alloc_output_context2(&container_, nullptr, format.container,
                                                           file_.temporaryName().c_str());
        if (code < 0) return failed(averror(code), why);
        stream_ = ffmpeg().avformat_new_stream(container_, nullptr);
        encoder_ = ffmpeg().avcodec_alloc_context3(codec);
        frame_ = ffmpeg().av_frame_alloc();
        packet_ = ffmpeg().av_packet_alloc();
        if (!stream_ || !encoder_ || !frame_ || !packet_) return failed("out of memory", why);
        encoder_->width = width_;
        encoder_->height = height_;
        encoder_->pix_fmt = AV_PIX_FMT_BGR0;
        encoder_->time_base = AVRational{1, timing_.framesPerSecond};
        encoder_->framerate = AVRational{timing_.framesPerSecond, 1};
        if (container_->oformat->flags & AVFMT_GLOBALHEADER)
            encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary* options = nullptr;
        if (std::strcmp(format.encoder, matroskaFfv1.encoder) == 0) {
            ffmpeg().av_dict_set(&options, "coder", "range_def", 0);
            ffmpeg().av_dict_set(&options, "context", "1", 0);
        }
        if (std::strcmp(format.encoder, mp4H264Rgb.encoder) == 0) {
            ffmpeg().av_dict_set(&options, "qp", "0", 0);
            ffmpeg().av_dict_set(&options, "preset", x264Preset, 0);
            // No frames held ahead of the one encoded: the memory stays
            // that of a few frames, however long the video.
            ffmpeg().av_dict_set(&options, "tune", "zerolatency", 0);
        }
        code = ffmpeg().avcodec_open2(encoder_, codec, &options);
        ffmpeg().av_dict_free(&options);
        if (code < 0) return failed(averror(code), why);
        code = ffmpeg().avcodec_parameters_from_context(stream_->codecpar, encoder_);
        if (code < 0) return failed(averror(code), why);
        stream_->time_base = encoder_->time_base;
        stream_->avg_frame_rate = encoder_->framerate;
        code = ffmpeg().avio_open(&container_->pb, file_.temporaryName().c_str(), AVIO_FLAG_WRITE);
        if (code >= 0) code = ffmpeg().avformat_write_header(container_, nullptr);
        if (code < 0) return failed(averror(code), why);
        frame_->format = encoder_->pix_fmt;
        frame_->width = width_;
        frame_->height = height_;
        code = ffmpeg().av_frame_get_buffer(frame_, 0);
        if (code < 0) return failed(averror(code), why);
        return true;
    }

    bool addFrame(const AnimationFrame& frame, std::string* why) override {
        // The encoder may still hold the last frame's buffer.
        int code = ffmpeg().av_frame_make_writable(frame_);
        if (code < 0) return failed(averror(code), why);
        ffmpeg().av_image_copy_plane(frame_->data[0], frame_->linesize[0],
                                     reinterpret_cast<const uint8_t*>(frame.pixels.data()),
                                     width_ * 4, width_ * 4, height_);
        frame_->pts = frames_++;
        code = ffmpeg().avcodec_send_frame(encoder_, frame_);
        if (code < 0) return failed(averror(code), why);
        return writePackets(why);
    }

    bool finish(std::string* why) override {
        const int code = ffmpeg().avcodec_send_frame(encoder_, nullptr);
        if (code < 0) return failed(averror(code), why);
        if (!writePackets(why)) return false;
        const int written = ffmpeg().av_write_trailer(container_);
        const int closed = ffmpeg().avio_closep(&container_->pb);
        if (written < 0 || closed < 0) return failed(averror(written < 0 ? written : closed), why);
        return file_.keep(why);
    }

  private:
    // Every packet the encoder has ready, into the container.
    bool writePackets(std::string* why) {
        for (;;) {
            int code = ffmpeg().avcodec_receive_packet(encoder_, packet_);
            if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
            if (code < 0) return failed(averror(code), why);
            ffmpeg().av_packet_rescale_ts(packet_, encoder_->time_base, stream_->time_base);
            packet_->stream_index = stream_->index;
            code = ffmpeg().av_interleaved_write_frame(container_, packet_);
            if (code < 0) return failed(averror(code), why);
        }
    }

    bool failed(const std::string& what, std::string* why) {
        if (why) *why = "cannot write " + path_ + ": " + what;
        return false;
    }

    int width_;
    int height_;
    AnimationTiming timing_;
    std::string path_;
    OutputFile file_;
    AVFormatContext* container_ = nullptr;
    AVStream* stream_ = nullptr;
    AVCodecContext* encoder_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    int64_t frames_ = 0;
};

} // namespace

std::unique_ptr<FrameSink> openVideoSink(AnimationFormat format, const std::string& path, int width,
                                         int height, const AnimationTiming& timing,
                                         std::string* why) {
    auto sink = std::make_unique<VideoSink>(width, height, timing);
    if (!sink->open(format == AnimationFormat::mp4 ? mp4H264Rgb : matroskaFfv1, path, why))
        return nullptr;
    return sink;
}
