// FFmpeg's libraries bound at run time, when the first video is written or
// the first animated picture read, not linked: libavcodec brings some 130
// libraries (every codec's) that the loader would map at every start of the
// program, while most runs touch no video. One dlopen of libavformat (whose
// handle reaches libavcodec's and libavutil's functions too) and every
// function the animations call looked up at once: all of them, or none.
// The callers include FFmpeg's headers and call through ffmpeg().
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <string>

// Every FFmpeg function called, each once.
#define MIRL_FFMPEG_FUNCTIONS(F)                                                                   \
    F(av_strerror)                                                                                 \
    F(av_log_set_level)                                                                            \
    F(av_dict_set)                                                                                 \
    F(av_dict_free)                                                                                \
    F(av_frame_alloc)                                                                              \
    F(av_frame_free)                                                                               \
    F(av_frame_get_buffer)                                                                         \
    F(av_frame_make_writable)                                                                      \
    F(av_image_copy_plane)                                                                         \
    F(av_packet_alloc)                                                                             \
    F(av_packet_free)                                                                              \
    F(av_packet_unref)                                                                             \
    F(av_packet_rescale_ts)                                                                        \
    F(avcodec_find_encoder_by_name)                                                                \
    F(avcodec_find_decoder)                                                                        \
    F(avcodec_alloc_context3)                                                                      \
    F(avcodec_free_context)                                                                        \
    F(avcodec_open2)                                                                               \
    F(avcodec_parameters_from_context)                                                             \
    F(avcodec_parameters_to_context)                                                               \
    F(avcodec_send_frame)                                                                          \
    F(avcodec_receive_packet)                                                                      \
    F(avcodec_send_packet)                                                                         \
    F(avcodec_receive_frame)                                                                       \
    F(avformat_alloc_output_context2)                                                              \
    F(avformat_free_context)                                                                       \
    F(avformat_new_stream)                                                                         \
    F(avformat_write_header)                                                                       \
    F(av_interleaved_write_frame)                                                                  \
    F(av_write_trailer)                                                                            \
    F(avformat_open_input)                                                                         \
    F(avformat_find_stream_info)                                                                   \
    F(avformat_close_input)                                                                        \
    F(av_find_best_stream)                                                                         \
    F(av_read_frame)                                                                               \
    F(avio_open)                                                                                   \
    F(avio_closep)

struct Ffmpeg {
#define MIRL_FFMPEG_POINTER(name) decltype(&::name) name = nullptr;
    MIRL_FFMPEG_FUNCTIONS(MIRL_FFMPEG_POINTER)
#undef MIRL_FFMPEG_POINTER
    bool bound = false;
    std::string failure; // why not, when not bound
};

// The functions, bound at the first call.
const Ffmpeg& ffmpeg();

// FFmpeg's text for an error code.
std::string averror(int code);
