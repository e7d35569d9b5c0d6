// Animations read back by readers that are not their writers: each frame
// as 0xRRGGBB pixels, top row first.
#pragma once

#include <gif_lib.h>
#include <webp/demux.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace animationreaders {

using Frame = std::vector<uint32_t>;

// FFmpeg decodes the file (of `inputFormat`, or the one it finds) into raw
// RGB: the frames of width x height, each decoded frame once (no frames
// made up to keep a rate).
inline std::vector<Frame> ffmpegFrames(const std::string& path, int width, int height,
                                       const std::string& inputFormat = "") {
    // Without an inputFormat the -f option is left out and ffmpeg works out the format itself. The
    // last "-" sends the pixels to standard output, which is the pipe read below.
    const std::string command = std::string(MIRL_FFMPEG) + " -v error " +
                                (inputFormat.empty() ? "" : "-f " + inputFormat + " ") + "-i '" +
                                path + "' -fps_mode passthrough -f rawvideo -pix_fmt rgb24 -";
    std::vector<Frame> frames;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return frames;
    // Raw RGB has no header and no row padding, so frames are told apart by size alone: 37 x 23
    // pixels are 2553 bytes. A width or height other than the file's would cut the stream in the
    // wrong places.
    std::vector<uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    // A short read ends the loop, and the bytes of an incomplete frame are dropped.
    while (std::fread(rgb.data(), 1, rgb.size(), pipe) == rgb.size()) {
        Frame frame(static_cast<std::size_t>(width) * height);
        for (std::size_t k = 0; k < frame.size(); ++k)
            frame[k] = uint32_t{rgb[3 * k]} << 16 | uint32_t{rgb[3 * k + 1]} << 8 | rgb[3 * k + 2];
        frames.push_back(std::move(frame));
    }
    ::pclose(pipe);
    return frames;
}

// giflib's reader: each image laid on the canvas with its colour map.
inline std::vector<Frame> gifFrames(const std::string& path, int* delaySum = nullptr) {
    std::vector<Frame> frames;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return frames;
    if (DGifSlurp(gif) == GIF_OK) {
        // The canvas outlives each image, so pixels a smaller image does not cover keep the colour
        // of the frame before; until the first image it is black.
        Frame canvas(static_cast<std::size_t>(gif->SWidth) * gif->SHeight, 0);
        if (delaySum) *delaySum = 0;
        for (int k = 0; k < gif->ImageCount; ++k) {
            const SavedImage& image = gif->SavedImages[k];
            const ColorMapObject* map =
                image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
            GraphicsControlBlock control{};
            // DelayTime is in hundredths of a second; an image without a control block adds
            // nothing.
            if (delaySum && DGifSavedExtensionToGCB(gif, k, &control) == GIF_OK)
                *delaySum += control.DelayTime;
            for (int y = 0; y < image.ImageDesc.Height; ++y)
                for (int x = 0; x < image.ImageDesc.Width; ++x) {
                    const GifColorType colour =
                        map->Colors[image.RasterBits[y * image.ImageDesc.Width + x]];
                    // Left and Top move the pixel to its place: on a canvas 48 wide, pixel (0, 0)
                    // of an image at Left 2, Top 1 lands at 1 * 48 + 0 + 2 = 50.
                    canvas[static_cast<std::size_t>(y + image.ImageDesc.Top) * gif->SWidth + x +
                           image.ImageDesc.Left] =
                        uint32_t{colour.Red} << 16 | uint32_t{colour.Green} << 8 | colour.Blue;
                }
            frames.push_back(canvas);
        }
    }
    DGifCloseFile(gif, &error);
    return frames;
}

// libwebp's animation decoder (the demuxer and the VP8L decoder).
inline std::vector<Frame> webpFrames(const std::string& path, int* loopCount = nullptr) {
    std::vector<Frame> frames;
    std::ifstream in(path, std::ios::binary);
    // The decoder works on this buffer without copying it, so it must live until
    // WebPAnimDecoderDelete.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    const WebPData data{bytes.data(), bytes.size()};
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    options.color_mode = MODE_RGBA;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    // A file that cannot be read gives no bytes and so no decoder; the caller sees an empty list.
    if (!decoder) return frames;
    WebPAnimInfo info;
    WebPAnimDecoderGetInfo(decoder, &info);
    if (loopCount) *loopCount = static_cast<int>(info.loop_count);
    uint8_t* rgba = nullptr;
    int timestamp = 0;
    // rgba points into the decoder's own buffer, which the next call overwrites, so the colours
    // are copied out and the alpha byte left behind.
    while (WebPAnimDecoderHasMoreFrames(decoder) &&
           WebPAnimDecoderGetNext(decoder, &rgba, &timestamp)) {
        Frame frame(static_cast<std::size_t>(info.canvas_width) * info.canvas_height);
        for (std::size_t k = 0; k < frame.size(); ++k)
            frame[k] =
                uint32_t{rgba[4 * k]} << 16 | uint32_t{rgba[4 * k + 1]} << 8 | rgba[4 * k + 2];
        frames.push_back(std::move(frame));
    }
    WebPAnimDecoderDelete(decoder);
    return frames;
}

} // namespace animationreaders
