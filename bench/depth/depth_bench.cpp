// The depth maps' speed: a sphere of a million triangles rendered into a
// 4096 x 3072 map (2 x 2 samples a dot, every row), and the same mesh into
// 1024 x 768 and a tenth of it into 4096 x 3072 (from which the cost of a
// triangle and of a dot follow); the memory the rendering holds beside the
// mesh, against the mesh's own (counters "mesh_MB", "held_MB"); and a
// line of text made into a 2048 x 1024 relief and handed out row by row.
#include <benchmark/benchmark.h>

#include <vector>

#include "depth/depth_rows.h"
#include "depth/rasteriser.h"
#include "depth/sample_shapes.h"
#include "depth/text_relief.h"

namespace {

std::size_t meshBytes(const Mesh& mesh) {
    return mesh.points.capacity() * sizeof(Point3) +
           mesh.triangles.capacity() * sizeof(mesh.triangles[0]);
}

void renderSphere(benchmark::State& state) {
    const int around = static_cast<int>(state.range(0));
    const Mesh sphere = sphereMesh(1, around, around / 2);
    DepthView view;
    view.width = static_cast<int>(state.range(1));
    view.height = static_cast<int>(state.range(2));
    std::vector<uint16_t> row(static_cast<std::size_t>(view.width));
    std::size_t held = 0;
    for (auto _ : state) {
        Projection projection;
        std::string why;
        projectMesh(sphere, view, projection, why);
        DepthRasteriser rasteriser(projection, sphere.triangles);
        for (int y = 0; y < projection.height; ++y) rasteriser.nextRow(row.data());
        benchmark::DoNotOptimize(row.data());
        held = rasteriser.bytesHeld() + projection.points.capacity() * sizeof(ScreenPoint);
    }
    state.counters["triangles"] = static_cast<double>(sphere.triangles.size());
    state.counters["mesh_MB"] = static_cast<double>(meshBytes(sphere)) / 1e6;
    state.counters["held_MB"] = static_cast<double>(held) / 1e6;
}
BENCHMARK(renderSphere)
    ->Args({1000, 4096, 3072}) // a million triangles, 4096 x 3072
    ->Args({1000, 1024, 768})  // the same mesh, a sixteenth of the dots
    ->Args({316, 4096, 3072})  // a tenth of the triangles, the same dots
    ->Unit(benchmark::kMillisecond);

void renderText(benchmark::State& state) {
    DepthView view;
    view.width = 2048;
    view.height = 1024;
    std::vector<uint16_t> row(2048);
    for (auto _ : state) {
        std::string why;
        std::unique_ptr<DepthRows> rows =
            openDepthRows({"", TextRequest{"Mirl Depthmaker", "DejaVu Sans:bold", -1}}, view, why);
        for (int y = 0; y < 1024; ++y) rows->readDepths(row.data());
        benchmark::DoNotOptimize(row.data());
    }
}
BENCHMARK(renderText)->Unit(benchmark::kMillisecond);

} // namespace
