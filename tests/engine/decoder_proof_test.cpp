// The quality decoder fails where it must: on the classic synthesis's
// echoes, on a symmetric picture with one column of links planted a dot
// off, and on one whose links are split differently on alternate rows.
// Each bad picture is judged beside the same picture made right.
#include <cstdio>
#include <random>
#include <vector>

#include "engine/symmetric_stereogram.h"
#include "test_maps.h"

namespace enginetest {
namespace {

constexpr int black = 0, white = 15;

// The symmetric links of every row of the map.
std::vector<RowLinks> mapLinks(int (*elevation)(int x, int y)) {
    std::vector<RowLinks> rows(mapLength);
    std::vector<int16_t> row(mapWidth);
    for (int y = 0; y < mapLength; ++y) {
        for (int x = 0; x < mapWidth; ++x) row[x] = static_cast<int16_t>(elevation(x, y));
        linkSymmetricRow(row.data(), mapWidth, static_cast<int16_t>(y), patternWidth, maxElevation,
                         maxValue, rows[y]);
    }
    return rows;
}

// A picture of the links, coloured left to right: a dot with a left
// partner takes its colour, any other a random one.
Grid colourLinks(const std::vector<RowLinks>& rows, uint32_t seed) {
    std::mt19937 random(seed);
    Grid picture(mapWidth, mapLength);
    for (int y = 0; y < mapLength; ++y)
        for (int x = 0; x < mapWidth; ++x) {
            const int left = rows[y].leftOf[x];
            picture.at(x, y) = left >= 0 ? picture.at(left, y) : (random() & 1 ? white : black);
        }
    return picture;
}

// Moves the link that ends at `right` one dot further right.
void moveLinkEnd(RowLinks& links, int right) {
    const int left = links.leftOf[right];
    if (left < 0) return;
    if (const int taken = links.leftOf[right + 1]; taken >= 0) links.rightOf[taken] = -1;
    links.leftOf[right] = -1;
    links.leftOf[right + 1] = static_cast<int16_t>(left);
    links.rightOf[left] = static_cast<int16_t>(right + 1);
}

// Moves every link of the row `by` dots right: each point's separation
// all on its right instead of half on each side.
RowLinks shiftedLinks(const RowLinks& links, int by) {
    RowLinks moved;
    std::fill_n(moved.leftOf, mapWidth, int16_t{-1});
    std::fill_n(moved.rightOf, mapWidth, int16_t{-1});
    for (int x = 0; x + by < mapWidth; ++x) {
        const int right = links.rightOf[x];
        if (right < 0 || right + by >= mapWidth) continue;
        moved.rightOf[x + by] = static_cast<int16_t>(right + by);
        moved.leftOf[right + by] = static_cast<int16_t>(x + by);
    }
    return moved;
}

class DecoderProofTest : public StereogramPictureTest {};

TEST_F(DecoderProofTest, ClassicPicturesShowTheirEchoes) {
    for (uint32_t seed : {1u, 2u}) {
        const DecodeFigures classic =
            decodeMapPicture(plotMap(testMaps[1], PlotAlgorithm::classic, seed), ring, maxValue,
                             patternWidth, maxElevation);
        std::printf("classic ring, seed %u: %.2f %% wrong, %d echo regions (largest %ld)\n", seed,
                    100 * classic.wrongShare(), classic.echoRegions, classic.largestEcho);
        EXPECT_GE(classic.echoRegions, 3) << seed;
        EXPECT_GE(classic.wrongShare(), 0.02) << seed;
    }
}

TEST_F(DecoderProofTest, OneColumnOfLinksADotOffMatchesPoorly) {
    std::vector<RowLinks> rows = mapLinks(ring);
    const Grid right = colourLinks(rows, 5);
    // A column of the flat background left of the ring: its points'
    // right ends, half a pattern right of them.
    constexpr int point = 100, end = point + patternWidth / 2;
    for (RowLinks& links : rows) moveLinkEnd(links, end);
    const Grid planted = colourLinks(rows, 5);
    auto poorNearPoint = [&](const Grid& picture) {
        const DecodedDepth decoded =
            decodeDepth(qualitytest::rgbPicture(mapWidth, mapLength, picture.cells),
                        patternWidth - maxElevation - 4, patternWidth + 4);
        int poor = 0, dots = 0;
        for (int y = 2; y < mapLength - 2; ++y)
            for (int x = point - 1; x <= point + 1; ++x, ++dots)
                poor += decoded.cost[static_cast<std::size_t>(y) * mapWidth + x] > poorMatchCost;
        return double(poor) / dots;
    };
    const double before = poorNearPoint(right), after = poorNearPoint(planted);
    std::printf("links a dot off at column %d: %.1f %% of the dots beside it match poorly, "
                "%.1f %% before\n",
                point, 100 * after, 100 * before);
    EXPECT_LE(before, 0.02);
    EXPECT_GE(after, 0.25);
}

TEST_F(DecoderProofTest, LinksSplitDifferentlyOnAlternateRowsDecodeWrong) {
    std::vector<RowLinks> rows = mapLinks(ring);
    const Grid right = colourLinks(rows, 9);
    for (int y = 1; y < mapLength; y += 2) rows[y] = shiftedLinks(rows[y], patternWidth / 2);
    const Grid alternate = colourLinks(rows, 9);
    const DecodeFigures before =
        decodeMapPicture(right, ring, maxValue, patternWidth, maxElevation);
    const DecodeFigures after =
        decodeMapPicture(alternate, ring, maxValue, patternWidth, maxElevation);
    std::printf("links split alike: %.2f %% wrong, %d echo regions; split otherwise on odd rows: "
                "%.2f %% wrong, %d echo regions, %.2f %% poor matches\n",
                100 * before.wrongShare(), before.echoRegions, 100 * after.wrongShare(),
                after.echoRegions, 100 * after.poorShare());
    EXPECT_GE(after.wrongShare(), 0.05);
    EXPECT_GE(after.wrongShare(), 10 * before.wrongShare());
}

} // namespace
} // namespace enginetest
