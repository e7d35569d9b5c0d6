/*
 * Reads a depth picture into a grid of heights 0..1 and turns such a grid into a triangle surface.
 * readDepthPicture also sets reliefDots, which meshOfField uses to give the heights the same unit
 * as the grid's x and y. The two share no other state, so a field made elsewhere can be meshed as
 * well.
 */
#include "depth/height_field.h"

#include <algorithm>
#include <cmath>

#include "engine/png_import.h"

bool readDepthPicture(const std::string& path, HeightField& field, std::string& why) {
    std::unique_ptr<RowSource> rows = openPictureRows(path.c_str());
    if (!rows || rows->header.width <= 0 || rows->header.length <= 0) {
        why = "cannot read " + path + " as a depth picture (a PNG or PCX)";
        return false;
    }
    const ElevationHeader header = rows->header;
    field.width = header.width;
    field.height = header.length;
    // A picture 640 dots wide gets a relief 64 dots high.
    field.reliefDots = pictureReliefShare * field.width;
    field.heights.resize(static_cast<std::size_t>(field.width) *
                         static_cast<std::size_t>(field.height));
    // Keeps the division below defined when the header gives no positive maximum.
    const float top = header.maxValue > 0 ? static_cast<float>(header.maxValue) : 1.0f;
    std::vector<int16_t> row(static_cast<std::size_t>(field.width));
    for (int y = 0; y < field.height; ++y) {
        if (!rows->readRow(row.data(), field.width)) {
            why = path + " is damaged";
            return false;
        }
        for (int x = 0; x < field.width; ++x)
            field.heights[static_cast<std::size_t>(y) * row.size() + static_cast<std::size_t>(x)] =
                std::clamp(row[static_cast<std::size_t>(x)] / top, 0.0f, 1.0f);
    }
    // Damage may show only after the last row, so a filled field counts only once this succeeds.
    if (!rows->finish()) {
        why = path + " is damaged";
        return false;
    }
    return true;
}

void meshOfField(const HeightField& field, Mesh& mesh) {
    const std::size_t dots =
        static_cast<std::size_t>(field.width) * static_cast<std::size_t>(field.height);
    // The square root spreads the thinning over both directions: 4000 by 3000 dots are 3 times the
    // limit, root 1.73, so step 2 and 2000 by 1500 points.
    const int step =
        std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(dots) /
                                                         static_cast<double>(fieldPointLimit)))));
    // The first row and column are kept; the last may fall between steps, as column 3999 does at
    // step 2.
    const int across = (field.width - 1) / step + 1, down = (field.height - 1) / step + 1;
    mesh.points.clear();
    mesh.triangles.clear();
    mesh.points.reserve(static_cast<std::size_t>(across) * static_cast<std::size_t>(down));
    for (int j = 0; j < down; ++j)
        for (int i = 0; i < across; ++i)
            mesh.points.push_back(
                {static_cast<float>(i * step), static_cast<float>(-j * step),
                 static_cast<float>(field.at(i * step, j * step) * field.reliefDots)});
    mesh.triangles.reserve(2 * static_cast<std::size_t>(std::max(across - 1, 0)) *
                           static_cast<std::size_t>(std::max(down - 1, 0)));
    const auto index = [across](int i, int j) { return static_cast<uint32_t>(j * across + i); };
    for (int j = 0; j + 1 < down; ++j)
        for (int i = 0; i + 1 < across; ++i) {
            // The square is split from its upper right to its lower left corner, both halves wound
            // the same way.
            mesh.triangles.push_back({index(i, j), index(i + 1, j), index(i, j + 1)});
            mesh.triangles.push_back({index(i + 1, j), index(i + 1, j + 1), index(i, j + 1)});
        }
}
