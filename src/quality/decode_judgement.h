// How truly a decoded stereogram shows its depth map: the dots both eyes
// see (from the map in floating point) are judged against the true
// separation of the geometry; the rest, and the borders where no window
// fits, are not.
#pragma once

#include <vector>

#include "quality/depth_decoder.h"
#include "quality/stereo_geometry.h"

// The map the picture was made from, at the picture's size: depths 0 (far)
// to 1 (near), row after row.
struct TrueDepth {
    int width = 0;
    int height = 0;
    std::vector<double> z;
};

// A dot is wrong when its separation is off the truth by more than this
// (dots); an echo region is at least echoRegionDots background dots, 8-way
// connected, each decoded more than that nearer than the truth.
inline constexpr double wrongBy = 1.0;
inline constexpr int echoRegionDots = 30;
// A dot matches poorly when its window's least cost exceeds this many
// pairs of opposite full colours (of the window's 15 pairs).
inline constexpr float poorMatchCost = 2.0f;

struct QualityFigures {
    long judged = 0;     // dots both eyes see, away from the borders
    long wrong = 0;      // of them, decoded more than wrongBy off
    long poor = 0;       // of them, whose best match is poor
    int echoRegions = 0; // regions of background decoded too near
    long largestEcho = 0;
    int trueLevels = 0;    // whole-dot separations in the map's judged dots
    int decodedLevels = 0; // quarter-dot separations decoded there
    double wrongShare() const { return judged ? double(wrong) / double(judged) : 0.0; }
    double poorShare() const { return judged ? double(poor) / double(judged) : 0.0; }
};

// The dots judged: both eyes see them, and the window and its farthest
// pairs fit in the picture (half a pattern and the window from the sides,
// the window from the top and bottom).
std::vector<char> judgedDots(const TrueDepth& truth, const StereoGeometry& geometry);

QualityFigures judgeDecoding(const DecodedDepth& decoded, const TrueDepth& truth,
                             const StereoGeometry& geometry);

// Decodes the picture over the geometry's separations (a few dots beyond
// both ends, so that a dot decoded beyond them is seen) and judges it.
QualityFigures judgePicture(const RgbPicture& picture, const TrueDepth& truth,
                            const StereoGeometry& geometry);
