// A height field: a grid of heights 0..1 (1 highest), as a depth picture
// or the text relief is, and the surface it stands for: one point a dot,
// two triangles a square of four, the full height reliefDots dots above
// the lowest, so that a turned view shows it as the solid relief it is.
#pragma once

#include <string>
#include <vector>

#include "depth/mesh.h"

struct HeightField {
    int width = 0, height = 0;
    std::vector<float> heights; // row by row, top row first
    double reliefDots = 0;      // how high 1 stands, in the grid's dots
    float at(int x, int y) const {
        return heights[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(x)];
    }
};

// How high a depth picture's full value stands, as a share of its width.
inline constexpr double pictureReliefShare = 0.1;
// The most points a height field's surface gets: a larger field is taken
// every few dots.
inline constexpr std::size_t fieldPointLimit = 4'000'000;

// A depth picture (any the plot reads: PNG or PCX) as a height field, its
// samples over its maximum value. False with why.
bool readDepthPicture(const std::string& path, HeightField& field, std::string& why);

// The field's surface, x to the right, y up, heights along z.
void meshOfField(const HeightField& field, Mesh& mesh);
