// Makes the demo's sample models, all our own: a torus (binary STL), a
// teapot-like pot (Wavefront OBJ) and a relief of letters (binary STL,
// the text relief's surface). Usage: make_models DIRECTORY
#include <cstdio>
#include <string>

#include "depth/height_field.h"
#include "depth/sample_shapes.h"
#include "depth/text_relief.h"

namespace {

bool writeObj(const std::string& path, const Mesh& mesh) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) return false;
    std::fprintf(file, "# A teapot-like pot, made by make_models\no pot\n");
    for (const Point3& p : mesh.points)
        std::fprintf(file, "v %.6g %.6g %.6g\n", static_cast<double>(p.x), static_cast<double>(p.y),
                     static_cast<double>(p.z));
    for (const auto& t : mesh.triangles) std::fprintf(file, "f %u %u %u\n", t[0] + 1, t[1] + 1, t[2] + 1);
    return std::fclose(file) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_models DIRECTORY\n");
        return 2;
    }
    const std::string directory = argv[1];
    std::string why;
    if (!writeBinaryStl(directory + "/torus.stl", torusMesh(3, 1.2, 96, 48), why) ||
        !writeObj(directory + "/teapot.obj", teapotMesh())) {
        std::fprintf(stderr, "make_models: %s\n", why.empty() ? "cannot write the models" : why.c_str());
        return 1;
    }
    // The letters: their relief at 240 x 96 dots, one point a dot.
    HeightField field;
    Mesh letters;
    if (!makeTextRelief({"MIRL", "DejaVu Sans:bold", 4}, 240, 96, field, why)) {
        std::fprintf(stderr, "make_models: %s\n", why.c_str());
        return 1;
    }
    meshOfField(field, letters);
    if (!writeBinaryStl(directory + "/letters.stl", letters, why)) {
        std::fprintf(stderr, "make_models: %s\n", why.c_str());
        return 1;
    }
    return 0;
}
