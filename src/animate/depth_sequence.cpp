/*
 * Reads the depth maps of a sequence one frame at a time and hands each on whole, averaged with
 * its neighbours if smoothing is asked. next() works out the window of frames it needs, has
 * readFrame() append the missing ones to held_, and drops those that have fallen out of the
 * window. readFrame() picks one of three readers by the kind of place and compares the result with
 * the first frame's header. Frames are read strictly in ascending order, which the animation
 * decoder and that comparison both rely on.
 */
#include "animate/depth_sequence.h"

#include <algorithm>
#include <memory>

#include "animate/animated_depth.h"
#include "depth/depth_rows.h"
#include "engine/png_import.h"

namespace {

std::string sizeText(const ElevationHeader& header) {
    return std::to_string(header.width) + " x " + std::to_string(header.length);
}

std::string kindText(const ElevationHeader& header) {
    return std::string(header.dataSize == 2 ? "16-bit" : "8-bit") + " samples up to " +
           std::to_string(header.maxValue);
}

} // namespace

bool readDepthMap(const std::string& name, DepthMap& map, std::string* why) {
    // A model is rendered as `mirl depth` renders it with its default view.
    std::string failure;
    std::unique_ptr<RowSource> rows =
        isModelName(name) ? openDepthRows({name, std::nullopt}, DepthView{}, failure)
                          : openPictureRows(name.c_str());
    if (!rows) {
        // failure is filled only on the model path, so a picture that cannot be opened leaves it
        // empty and gets the general text.
        if (why) *why = failure.empty() ? "cannot read the depth map " + name : failure;
        return false;
    }
    map.header = rows->header;
    const long samples = static_cast<long>(map.header.width) * map.header.length;
    // Checked before the samples are allocated. A map of 4096 x 4096 (16777216 samples) is still
    // taken, one of 4097 x 4096 is not.
    if (samples > largestFrameSamples) {
        if (why)
            *why = name + " is " + sizeText(map.header) + ": more than " +
                   std::to_string(largestFrameSamples) + " samples (the largest frame taken)";
        return false;
    }
    map.samples.resize(static_cast<std::size_t>(samples));
    // A row that fails only ends the loop here; finish() below decides whether the map is refused.
    for (int y = 0; y < map.header.length; ++y)
        if (!rows->readRow(map.samples.data() + static_cast<std::size_t>(y) * map.header.width,
                           map.header.width))
            break;
    if (!rows->finish()) {
        if (why) *why = "the depth map " + name + " is damaged";
        return false;
    }
    return true;
}

// Copies the next row of the map, at most its width: cells beyond that are left as they were. Past
// the last row it gives zeros and still returns true. The map is held by reference, so it must
// outlive this object, and nextRow never goes back, so a second pass needs a new object.
bool DepthMapRows::readRow(int16_t* row, int cells) {
    const int width = map.header.width;
    const int count = std::min(cells, width);
    if (nextRow < map.header.length) {
        std::copy_n(map.samples.data() + static_cast<std::size_t>(nextRow) * width, count, row);
        ++nextRow;
    } else {
        std::fill_n(row, count, int16_t{0});
    }
    return true;
}

DepthSequence::DepthSequence(std::vector<FramePlace> places, int smoothing)
    : places_(std::move(places)), smoothing_(smoothing) {}

// Defined here because the header only declares AnimatedDepth, and unique_ptr needs the complete
// type to delete it.
DepthSequence::~DepthSequence() = default;

// The frames of one animation come in order: its decoder goes on from the
// frame before, or starts again from the first.
bool DepthSequence::readAnimatedFrame(const FramePlace& place, DepthMap& map, std::string* why) {
    // The loop below leaves taken() above the index it read, so the following frame continues with
    // the same decoder, while the same or an earlier frame opens the file anew.
    if (!animation_ || animationFile_ != place.file || animation_->taken() > place.index) {
        animation_ = std::make_unique<AnimatedDepth>();
        animationFile_ = place.file;
        if (!animation_->open(place.file, why)) return false;
    }
    while (animation_->taken() <= place.index)
        if (!animation_->next(map, why)) {
            // An empty why after a failure means the decoder had no error to report, so the frames
            // ran out. This relies on next() having cleared why beforehand.
            if (why && why->empty()) *why = "the animation " + place.file + " ended early";
            return false;
        }
    return true;
}

// A turned depth picture keeps its own size, a turned model the width a
// model gets and three quarters of it: every frame the first's, whatever
// the outline the turn gives it.
bool DepthSequence::readTurnedFrame(const FramePlace& place, DepthMap& map, std::string* why) {
    // Zero means the size is not settled yet; later turned frames skip this block.
    if (turnedWidth_ == 0) {
        turnedWidth_ = defaultDepthWidth;
        turnedHeight_ = defaultDepthWidth * 3 / 4;
        if (!isModelName(place.file)) {
            // Opened only for the size in its header; the samples come from the rendering below.
            const std::unique_ptr<RowSource> picture = openPictureRows(place.file.c_str());
            if (!picture) {
                if (why) *why = "cannot read the depth map " + place.file;
                return false;
            }
            turnedWidth_ = picture->header.width;
            turnedHeight_ = picture->header.length;
        }
    }
    DepthView view;
    view.width = turnedWidth_;
    view.height = turnedHeight_;
    // Only the middle angle is set. turnDegrees must hold a value, which readFrame() tests before
    // it calls this.
    view.rotateDegrees = {0, *place.turnDegrees, 0};
    std::string reason;
    const std::unique_ptr<DepthRows> rows = openDepthRows({place.file, std::nullopt}, view, reason);
    if (!rows) {
        if (why) *why = reason;
        return false;
    }
    map.header = rows->header;
    map.samples.resize(static_cast<std::size_t>(map.header.width) * map.header.length);
    for (int y = 0; y < map.header.length; ++y)
        rows->readRow(map.samples.data() + static_cast<std::size_t>(y) * map.header.width,
                      map.header.width);
    return true;
}

bool DepthSequence::readFrame(long index, std::string* why) {
    DepthMap map;
    const FramePlace& place = places_[static_cast<std::size_t>(index)];
    // The turn is tested first because turned places also have index -1 and would otherwise be
    // read as plain pictures.
    const bool read = place.turnDegrees ? readTurnedFrame(place, map, why)
                      : place.index < 0 ? readDepthMap(place.file, map, why)
                                        : readAnimatedFrame(place, map, why);
    if (!read) return false;
    const std::string which =
        "frame " + std::to_string(index + 1) + " (" + framePlaceText(place) + ")";
    if (index == 0) {
        // Frame 0 is always the first one read, so first_ is set before anything is compared with
        // it. The equal sizes let next() add up sample k of every held map.
        first_ = map.header;
    } else if (map.header.width != first_.width || map.header.length != first_.length) {
        if (why) *why = which + " is " + sizeText(map.header) + ", the first " + sizeText(first_);
        return false;
    } else if (map.header.dataSize != first_.dataSize || map.header.maxValue != first_.maxValue) {
        if (why)
            *why = which + " holds " + kindText(map.header) + ", the first " + kindText(first_);
        return false;
    }
    held_.push_back(std::move(map));
    return true;
}

const DepthMap* DepthSequence::next(std::string* why) {
    if (why) why->clear();
    if (nextFrame_ >= count()) return nullptr;
    const long frame = nextFrame_++;
    // The window is cut off at both ends: with smoothing 2 and 10 frames, frame 0 uses 0 to 2,
    // frame 5 uses 3 to 7 and frame 9 uses 7 to 9.
    const long firstNeeded = std::max(0L, frame - smoothing_);
    const long lastNeeded = std::min(count() - 1, frame + smoothing_);
    // With smoothing 2 the first call reads three maps and later calls one each, until the last
    // frame is held.
    while (firstHeld_ + static_cast<long>(held_.size()) <= lastNeeded)
        if (!readFrame(firstHeld_ + static_cast<long>(held_.size()), why)) return nullptr;
    // firstHeld_ moves with each map dropped, so that held_[i] stays frame firstHeld_ + i.
    // Afterwards held_ is exactly the window, which the mean below counts on.
    while (firstHeld_ < firstNeeded) {
        held_.pop_front();
        ++firstHeld_;
    }
    if (smoothing_ == 0) return &held_[static_cast<std::size_t>(frame - firstHeld_)];
    // The mean of the window, rounded half up.
    const DepthMap& centre = held_[static_cast<std::size_t>(frame - firstHeld_)];
    smoothed_.header = centre.header;
    smoothed_.samples.resize(centre.samples.size());
    const long maps = lastNeeded - firstNeeded + 1;
    for (std::size_t k = 0; k < centre.samples.size(); ++k) {
        long sum = 0;
        for (const DepthMap& map : held_) sum += map.samples[k];
        // Adding half the divisor rounds the integer division: samples 3 and 4 give (7 + 1) / 2 =
        // 4.
        smoothed_.samples[k] = static_cast<int16_t>((sum + maps / 2) / maps);
    }
    return &smoothed_;
}
