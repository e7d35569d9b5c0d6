#include "depth/sample_shapes.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;

// A grid of points from surface(u, v), u and v in [0, 1], `across` x `down`
// quads, each two triangles; `wrapU`: the last column is the first.
void addGrid(Mesh& mesh, int across, int down, bool wrapU,
             const std::function<Point3(double, double)>& surface) {
    const auto first = static_cast<uint32_t>(mesh.points.size());
    const int columns = wrapU ? across : across + 1;
    for (int j = 0; j <= down; ++j)
        for (int i = 0; i < columns; ++i)
            mesh.points.push_back(
                surface(static_cast<double>(i) / across, static_cast<double>(j) / down));
    const auto at = [&](int i, int j) {
        return first + static_cast<uint32_t>(j * columns + (wrapU ? i % across : i));
    };
    for (int j = 0; j < down; ++j)
        for (int i = 0; i < across; ++i) {
            mesh.triangles.push_back({at(i, j), at(i + 1, j), at(i, j + 1)});
            mesh.triangles.push_back({at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
        }
}

Point3 point(double x, double y, double z) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

// A surface turned about the z axis from a profile (radius, height) of t.
void addTurned(Mesh& mesh, int around, int along,
               const std::function<std::pair<double, double>(double)>& profile) {
    addGrid(mesh, around, along, true, [&](double u, double v) {
        const auto [r, z] = profile(v);
        return point(r * std::cos(2 * pi * u), r * std::sin(2 * pi * u), z);
    });
}

// A tube of radius `radius` along a path in the xz plane.
void addTube(Mesh& mesh, int around, int along, double radius,
             const std::function<std::pair<double, double>(double)>& path) {
    addGrid(mesh, around, along, true, [&](double u, double v) {
        const double dv = 1e-3;
        const auto [x0, z0] = path(std::max(0.0, v - dv));
        const auto [x1, z1] = path(std::min(1.0, v + dv));
        const auto [x, z] = path(v);
        double tx = x1 - x0, tz = z1 - z0;
        const double length = std::hypot(tx, tz);
        tx /= length, tz /= length;
        // The ring about the path: across it in xz (the normal) and along y.
        const double nx = -tz, nz = tx, a = 2 * pi * u;
        return point(x + radius * std::cos(a) * nx, radius * std::sin(a),
                     z + radius * std::cos(a) * nz);
    });
}

void putWord(std::FILE* file, uint32_t word) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                              static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24)};
    std::fwrite(bytes, 1, 4, file);
}

void putFloat(std::FILE* file, float value) {
    uint32_t word;
    std::memcpy(&word, &value, sizeof word);
    putWord(file, word);
}

} // namespace

Mesh boxMesh(Point3 low, Point3 high) {
    Mesh mesh;
    for (int k = 0; k < 8; ++k)
        mesh.points.push_back(
            {k & 1 ? high.x : low.x, k & 2 ? high.y : low.y, k & 4 ? high.z : low.z});
    // Two triangles a side: -x, +x, -y, +y, -z, +z.
    mesh.triangles = {{0, 2, 4}, {2, 6, 4}, {1, 5, 3}, {3, 5, 7}, {0, 4, 1}, {1, 4, 5},
                      {2, 3, 6}, {3, 7, 6}, {0, 1, 2}, {1, 3, 2}, {4, 6, 5}, {5, 6, 7}};
    return mesh;
}

Mesh sphereMesh(double radius, int around, int down) {
    Mesh mesh;
    addTurned(mesh, around, down, [&](double v) {
        const double a = pi * v;
        return std::pair{radius * std::sin(a), -radius * std::cos(a)};
    });
    return mesh;
}

Mesh torusMesh(double ring, double tube, int aroundRing, int aroundTube) {
    Mesh mesh;
    addGrid(mesh, aroundRing, aroundTube, true, [&](double u, double v) {
        const double a = 2 * pi * u, b = 2 * pi * v, r = ring + tube * std::cos(b);
        return point(r * std::cos(a), r * std::sin(a), tube * std::sin(b));
    });
    return mesh;
}

Mesh teapotMesh() {
    Mesh mesh;
    // The body: a squat bulb from the foot to the rim.
    addTurned(mesh, 96, 48, [](double t) {
        const double z = 3 * t;
        return std::pair{1.1 + 1.0 * std::sin(pi * std::pow(t, 0.8)) - 0.3 * t, z};
    });
    // The lid: a dome from the rim to the knob, then the knob.
    addTurned(mesh, 96, 16, [](double t) {
        return std::pair{0.8 * std::cos(pi / 2 * t) + 0.12, 3 + 0.5 * std::sin(pi / 2 * t)};
    });
    addTurned(mesh, 48, 16, [](double t) {
        return std::pair{0.25 * std::sin(pi * t) + 0.02, 3.45 + 0.4 * t};
    });
    // The spout: a tube rising from the body's side; the handle: a loop on the other.
    addTube(mesh, 24, 32, 0.22, [](double t) {
        return std::pair{1.5 + 1.1 * t, 0.8 + 1.2 * t * t};
    });
    addTube(mesh, 24, 48, 0.14, [](double t) {
        const double a = pi * (0.5 + t);
        return std::pair{-1.6 + 0.9 * std::cos(a), 1.5 + 0.8 * std::sin(a)};
    });
    return mesh;
}

bool writeBinaryStl(const std::string& path, const Mesh& mesh, std::string& why) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        why = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const char header[80] = "binary STL";
    std::fwrite(header, 1, sizeof header, file);
    putWord(file, static_cast<uint32_t>(mesh.triangles.size()));
    for (const auto& t : mesh.triangles) {
        for (int k = 0; k < 3; ++k) putFloat(file, 0); // no normal
        for (const uint32_t corner : t) {
            const Point3& p = mesh.points[corner];
            putFloat(file, p.x), putFloat(file, p.y), putFloat(file, p.z);
        }
        std::fputc(0, file), std::fputc(0, file);
    }
    const bool written = !std::ferror(file);
    if (std::fclose(file) != 0 || !written) {
        why = "cannot write " + path;
        return false;
    }
    return true;
}
