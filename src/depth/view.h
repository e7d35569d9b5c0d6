// The view a depth map is rendered from, and the camera that makes it:
// the model turned about its box's centre (X, then Y, then Z, degrees),
// looked at from in front (from +z, x to the right, y up), orthographic
// or in perspective, and fitted to the picture: its outline as large as
// the picture allows, centred. Depth runs from the model's nearest point
// (white) to its farthest (0), or over a length in millimetres behind the
// nearest at the picture's size on paper.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "depth/mesh.h"

struct DepthView {
    int width = 0;  // dots; 0: from the height and the model's outline
    int height = 0; // dots; 0: from the width and the outline
    std::array<double, 3> rotateDegrees{0, 0, 0};
    double perspectiveDegrees = 0; // the field of view; 0: orthographic
    double depthRange_mm = 0;      // 0: nearest to farthest point
    double dotsPerInch = 300;      // the paper's, for depthRange_mm
    int supersample = 2;           // samples each way per dot
};

// The width a picture gets when neither width nor height is given.
inline constexpr int defaultDepthWidth = 1024;
// The largest picture side in dots, and the most samples each way per dot.
inline constexpr int largestDepthSide = 16000;
inline constexpr int largestSupersample = 8;
inline constexpr double largestFieldOfView = 170;

// Whether the view leaves a picture as it is (no turn, orthographic, the
// model's own depth range).
bool isPlainView(const DepthView& view);

// A point on the picture: x, y in samples (supersample per dot), and the
// depth quantity the rasteriser interpolates across a triangle (its view
// z orthographic, the reciprocal of its distance in perspective; larger
// is nearer in both).
struct ScreenPoint {
    float x, y, d;
};

// How a depth quantity becomes 0..1 (1 nearest): what lies `behind` the
// nearest point, over `range`.
struct DepthMapping {
    bool perspective = false;
    double nearest = 0; // view z (orthographic) or distance (perspective)
    double range = 0;   // model units; 0: everything at 1
};

struct Projection {
    int width = 0, height = 0; // the picture's dots
    int supersample = 1;
    std::vector<ScreenPoint> points;
    DepthMapping mapping;
};

// The mesh's points on the picture. False with why for a model without
// extent or a view out of range.
bool projectMesh(const Mesh& mesh, const DepthView& view, Projection& projection, std::string& why);
