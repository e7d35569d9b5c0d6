/*
 * Decodes a PNG to 8-bit RGB in two stages: construction reads the header, then finish fills a
 * buffer the caller has sized from rgbBytes.
 */
#include "engine/png_rgb_reader.h"

#include "engine/png_chunk_filter.h"

PngRgbReader::PngRgbReader(FILE* file) : bounded(openBoundedPngStream(file)) {
    image.version = PNG_IMAGE_VERSION;
    isBegun = bounded && png_image_begin_read_from_stdio(&image, bounded) != 0;
    // Set after the begin call, which overwrites format with the file's own; rgbBytes and finish
    // both depend on it.
    image.format = PNG_FORMAT_RGB;
}

PngRgbReader::~PngRgbReader() {
    png_image_free(&image);
    if (bounded) std::fclose(bounded);
}

std::size_t PngRgbReader::rgbBytes() const {
    return PNG_IMAGE_SIZE(image);
}

bool PngRgbReader::finish(uint8_t* rgb, const png_color* background) {
    return png_image_finish_read(&image, background, rgb, 0, nullptr) != 0;
}

void packRgb(const uint8_t* rgb, uint32_t* words, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k)
        words[k] = uint32_t{rgb[3 * k]} << 16 | uint32_t{rgb[3 * k + 1]} << 8 | rgb[3 * k + 2];
}
