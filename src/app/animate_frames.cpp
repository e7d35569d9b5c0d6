// The own-size picture of `mirl plot`, frame after frame: the same settings,
// the same rules and the same device, opened, drawn and closed for each
// frame (its dots then read from the closed display, as `mirl plot` writes
// them).
#include "app/animate_frames.h"

#include "app/app_state.h"
#include "app/plot_run.h"
#include "devices/device_table.h"
#include "engine/engine_state.h"
#include "engine/stereogram.h"
#include "platform/graphics.h"
#include "platform/start/platform_start.h"
#include "tui/keyboard.h"

namespace {

constexpr int16_t largestColourCount = 256;

// The picture's colour of a dot: its own where a true-colour row set it,
// else its index's.
uint32_t dotColour(const DisplayPicture& picture, std::size_t at) {
    if (picture.trueColour && (picture.trueColour[at] & trueColourSet))
        return picture.trueColour[at] & 0xFFFFFF;
    return picture.palette[picture.dots[at]] & 0xFFFFFF;
}

std::string lastError(const char* otherwise) {
    const char* said = lastErrorText();
    return said[0] != '\0' ? said : otherwise;
}

} // namespace

bool FramePlotter::start(const PlotOptions& options, std::string* why) {
    options_ = options;
    startPlatformWithoutConsole();
    registerDisplayDrivers();
    if (options.texture) {
        if (!loadTextureTile(*options.texture, texture_, why)) return false;
        textured_ = true;
    }
    return true;
}

bool FramePlotter::plot(const DepthMap& map, int16_t seed, AnimationFrame& frame,
                        std::string* why) {
    plotSettings = options_.settings;
    plotSettings.seed = seed;
    appState.textureTile = textured_ ? &texture_ : nullptr;
    if (textured_ && !options_.coloursGiven) plotSettings.maxColors = largestColourCount;
    elevationHeader = map.header;
    if (!settingsAccepted()) {
        if (why) *why = lastError("the settings were refused");
        return false;
    }
    const PlotRequest request; // the own-size picture's device row
    isPrinter = 0;
    plotAlgorithm = options_.algorithm;
    engineState.crossEyed = options_.crossEyed;
    const PictureExtent extent = ownSizePictureExtent(map.header.width, map.header.length);
    providePictureDriverFile(extent.width, extent.height, textured_);
    int driver = installuserdriver(ownSizeDriverName, nullptr);
    int mode = modeWord(request.row);
    initgraph(&driver, &mode, "");
    if (const int code = graphresult(); code != grOk) {
        if (why) *why = std::string("GRAPHICS ERROR: ") + grapherrormsg(code);
        return false;
    }
    DepthMapRows rows(map);
    const bool drawn = drawOnOpenDevice(request.row, rows) != 0;
    closegraph();
    if (!drawn) {
        if (why) *why = lastError("the frame could not be plotted");
        return false;
    }
    // The picture from the bars' first row, as `mirl plot` writes it.
    const DisplayPicture picture = lastDisplayPicture();
    const int height = picture.height - extent.firstRow;
    pixels_.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(height));
    const std::size_t skipped =
        static_cast<std::size_t>(extent.firstRow) * static_cast<std::size_t>(picture.width);
    for (std::size_t k = 0; k < pixels_.size(); ++k) pixels_[k] = dotColour(picture, skipped + k);
    frame = AnimationFrame{picture.width, height, pixels_};
    return true;
}
