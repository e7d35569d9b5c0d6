// Writes one of the quality maps (tests/support/quality_maps.h) as a plain
// 8-bit PGM: `quality_maps NAME WIDTH HEIGHT > map.pgm`; with no arguments
// lists the names.
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "support/quality_maps.h"

int main(int argc, char** argv) {
    using namespace qualitymaps;
    if (argc < 4) {
        for (const QualityMap& map : qualityMaps)
            std::printf("%.*s\n", static_cast<int>(map.name.size()), map.name.data());
        return argc == 1 ? 0 : 2;
    }
    const std::string_view name = argv[1];
    const int w = std::atoi(argv[2]), h = std::atoi(argv[3]);
    for (const QualityMap& map : qualityMaps) {
        if (map.name != name) continue;
        std::printf("P5\n%d %d\n255\n", w, h);
        std::vector<unsigned char> row(static_cast<std::size_t>(w));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                row[static_cast<std::size_t>(x)] =
                    static_cast<unsigned char>(map.elevation(x, y, w, h));
            std::fwrite(row.data(), 1, row.size(), stdout);
        }
        return 0;
    }
    std::fprintf(stderr, "quality_maps: no map named '%s'\n", argv[1]);
    return 2;
}
