/*
 * Reads OBJ text in two stages: a pass over the lines checks points and faces, then tinyobjloader
 * parses the same text and its result is copied into the builder. The check has to come first,
 * because the copy relies on its limits, among them the number of corners a face may have. Points
 * go in before faces, and the library's indices are shifted by the number of points the mesh
 * already held. A failure is reported through the builder and ends the load.
 */
#include "depth/obj_loader.h"

#include <tiny_obj_loader.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view line) {
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    while (!line.empty() && isBlank(line.back())) line.remove_suffix(1);
    return line;
}

// Calls `each` with every line (a backslash at a line's end joins the next
// to it, as the library reads them) and its number; stops at a false.
template <class Each> bool forEachLine(std::string_view text, Each each) {
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A last line without a newline gives npos, and npos + 1 would wrap to 0 and never empty
        // the text.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!each(trimmed(line), ++number)) return false;
    }
    return true;
}

// The blank after the word is what tells "v 1 2 3" from "vn 0 0 1"; a bare "v" does not match
// either.
bool startsWord(std::string_view line, std::string_view word) {
    return line.size() > word.size() && line.substr(0, word.size()) == word &&
           isBlank(line[word.size()]);
}

// A point's three coordinates: numbers, and finite ones (the library
// would take a word that is not one for 0).
bool checkPoint(std::string_view rest, const std::string& where, MeshBuilder& builder) {
    for (int k = 0; k < 3; ++k) {
        rest = trimmed(rest);
        const std::size_t end = std::min(rest.find_first_of(" \t"), rest.size());
        double value = 0;
        const auto [after, error] = std::from_chars(rest.data(), rest.data() + end, value);
        // end is 0 when fewer than three coordinates are given. from_chars must also use up the
        // whole word, so 1.5x is refused.
        if (end == 0 || error != std::errc{} || after != rest.data() + end)
            return builder.fail("a point's coordinate is not a number" + where);
        // from_chars accepts the words inf and nan, so a parsed value still needs this test.
        if (!std::isfinite(value))
            return builder.fail("a point's coordinate is not a finite number" + where);
        rest.remove_prefix(end);
    }
    return true;
}

// The corners of every face checked against the points the file has:
// positive indices at most their count, negative ones (counted back from
// the points above) reaching no further than the first.
bool checkFaces(std::string_view text, MeshBuilder& builder) {
    // Points are counted in a pass of their own, so that a positive index can be checked against
    // points further down the file.
    long long points = 0;
    forEachLine(text, [&](std::string_view line, std::size_t) {
        points += startsWord(line, "v");
        return true;
    });
    // The library keeps every face it reads, some tens of bytes each: a
    // file of more than the mesh can hold is refused before it reads it.
    if (static_cast<std::size_t>(points) > meshLimit)
        return builder.fail("more than " + std::to_string(meshLimit) + " points");
    long long pointsAbove = 0;
    std::size_t triangles = 0;
    return forEachLine(text, [&](std::string_view line, std::size_t number) {
        const std::string where = " at line " + std::to_string(number);
        if (!line.empty() && line.back() == '\\')
            return builder.fail("a line continued with '\\'" + where + " (not read here)");
        if (startsWord(line, "v")) {
            ++pointsAbove;
            return checkPoint(line.substr(1), where, builder);
        }
        if (!startsWord(line, "f")) return true;
        std::size_t corners = 0;
        std::string_view rest = line.substr(1);
        while (!(rest = trimmed(rest)).empty()) {
            const std::size_t end = rest.find_first_of(" \t");
            const std::string_view corner = rest.substr(0, end);
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
            if (++corners > faceCornerLimit)
                return builder.fail("a face of more than " + std::to_string(faceCornerLimit) +
                                    " corners" + where);
            long long index = 0;
            const auto [after, error] =
                std::from_chars(corner.data(), corner.data() + corner.size(), index);
            // The number may stop at the word's end or at a slash: 7/2/3 gives 7, and the texture
            // and normal parts are not looked at. The end is compared before *after is read, which
            // keeps that read inside the word.
            if (error != std::errc{} || (after != corner.data() + corner.size() && *after != '/'))
                return builder.fail("a face's corner '" + std::string(corner.substr(0, 20)) +
                                    "' is not an index" + where);
            // With 8 points in the file and 4 of them above this line, 8 and -4 pass while 9, -5
            // and 0 are refused.
            const bool inRange = index > 0 ? index <= points : index < 0 && -index <= pointsAbove;
            if (!inRange)
                return builder.fail("a face's corner " + std::to_string(index) +
                                    " is not one of the " + std::to_string(points) + " points" +
                                    where);
        }
        if (corners < 3) return builder.fail("a face of fewer than 3 corners" + where);
        // A fan of n corners makes n - 2 triangles, so a square adds 2; the test for 3 corners
        // above keeps the unsigned subtraction from wrapping.
        if ((triangles += corners - 2) > meshLimit)
            return builder.fail("more than " + std::to_string(meshLimit) + " triangles");
        return true;
    });
}

} // namespace

bool loadObj(std::string_view text, MeshBuilder& builder) {
    if (!checkFaces(text, builder)) return false;
    tinyobj::ObjReaderConfig config;
    config.triangulate = false; // the library's ear clipping takes the square of a face's corners
    config.vertex_color = false;
    tinyobj::ObjReader reader;
    if (!reader.ParseFromString(std::string(text), "", config)) {
        std::string why = reader.Error();
        if (const std::size_t end = why.find('\n'); end != std::string::npos) why.resize(end);
        return builder.fail(why.empty() ? "not a Wavefront OBJ file" : why);
    }
    const std::vector<tinyobj::real_t>& coordinates = reader.GetAttrib().vertices;
    std::size_t triangles = 0;
    for (const tinyobj::shape_t& shape : reader.GetShapes())
        for (const unsigned char corners : shape.mesh.num_face_vertices)
            triangles += corners >= 3 ? corners - 2u : 0u;
    if (!builder.reserve(coordinates.size() / 3, triangles)) return false;
    // The library counts points from 0 for this text alone: if the mesh held 100 already, its
    // index 0 becomes 100.
    const std::size_t first = builder.mesh.points.size();
    for (std::size_t k = 0; k + 2 < coordinates.size(); k += 3)
        if (!builder.addPoint(coordinates[k], coordinates[k + 1], coordinates[k + 2])) return false;
    for (const tinyobj::shape_t& shape : reader.GetShapes()) {
        const std::vector<tinyobj::index_t>& indices = shape.mesh.indices;
        // Start of the current face in the shape's flat list of indices: a square and then a
        // triangle move it from 0 to 4 to 7.
        std::size_t at = 0;
        for (const unsigned char corners : shape.mesh.num_face_vertices) {
            if (at + corners > indices.size()) return builder.fail("a face's corners are missing");
            // Large enough for the faces that come here, since checkFaces refused longer ones.
            std::size_t face[faceCornerLimit];
            for (std::size_t k = 0; k < corners; ++k) {
                const int index = indices[at + k].vertex_index;
                if (index < 0) return builder.fail("a face's corner is not one of the points");
                face[k] = first + static_cast<std::size_t>(index);
            }
            if (!builder.addFan(face, corners)) return false;
            at += corners;
        }
    }
    return true;
}
