// Decoding a stereogram. Two dots match by how near their colours are: the
// cost of a pair is the sum of its channels' differences (0 for the exact
// copies of our pictures and of any lossless one, small for a picture that
// was scaled or compressed), so pictures of many colours and textures match
// as surely as black and white. The separation of a pixel is the one whose
// pairs (x - s/2, x - s/2 + s) cost least over a 5 x 5 window about it, if
// that is well below what the window costs at the other separations; a
// 3 x 3 window takes over where the larger one straddles a thin line. The
// costs of every separation are made in one pass down the picture, row by
// row, in blocks of cells the compiler turns into vector instructions.
#include "engine/stereogram_reveal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>

namespace {

// The passes over every separation are compiled twice, for processors with
// 256-bit vectors and for the others, one chosen when the program starts
// (not under the address sanitizer, whose start the choice would precede);
// the small steps inside them are inlined into each.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) &&                             \
    !defined(__SANITIZE_ADDRESS__)
#define MIRL_WIDE [[gnu::target_clones("avx2", "default")]]
#else
#define MIRL_WIDE
#endif
#define MIRL_INNER [[gnu::always_inline]] inline

// Cells computed together (the inner loops are over exactly this many).
constexpr int lanes = 32;
// A pair's cost is half its colours' distance, so that every window sum
// stays below 2^15 and is compared as a signed 16-bit number (the vector
// instructions every x86-64 has compare and take minima of those only).
// What a pair leaving the picture costs: as unlike as two colours can be.
constexpr uint16_t outsideCost = 3 * 255 / 2;
constexpr uint16_t mostWindowCost = INT16_MAX;
// The windows: (2 reach + 1) dots square.
constexpr int bigReach = 3;
constexpr int smallReach = 1;
constexpr int bigSide = 2 * bigReach + 1;
static_assert((bigSide + 1) * bigSide * outsideCost < mostWindowCost,
              "a window's sum, with the row sliding into it, stays below 2^15");
constexpr int smallSide = 2 * smallReach + 1;
// A window matches at its best separation when that costs at most this
// share of what the window costs on average over the separations searched
// (chance): a pixel only one eye sees stays unmatched.
constexpr int matchPercent = 45;
// A window between two separations matches when it costs at most this share
// of its chance (which, each pair taking the better of two, is lower).
constexpr int betweenMatchPercent = 30;
// The small window takes over where it matches this well and the large
// window's separation costs it at least this share of chance.
constexpr int smallMatchPercent = 5;
constexpr int smallMisfitPercent = 50;
// It is trusted only where pairs are copies by chance this seldom (in two
// colours half of them are: nine pairs would match at some wrong separation
// every few pixels).
constexpr double mostChanceOfCopies = 0.3;
// Separations this close to a window's best are of the same match.
constexpr int uniqueReach = 2;
// A window whose pairs differ by less than this a channel on average, at
// any separation, is of one colour (or nearly): nothing to match.
constexpr int leastChancePairCost = 3 * 4 / 2;
// The smallest repeat searched.
constexpr int smallestRepeat = 8;
// Rows looked at to find the repeat: at most about this many, fewer on wide
// pictures (the search costs width x width / 2 a row), never fewer than
// leastRepeatRows.
constexpr int repeatRows = 64;
constexpr int leastRepeatRows = 8;
constexpr double repeatPairBudget = 64.0 * 1024 * 1024;
// A distance repeats when its pairs cost at least this share less than
// chance (about the share of the picture at that separation) and stand out
// so from the distances two dots either side; and by at least so many times
// what chance alone varies by over the pairs sampled (a pair's cost varies
// by about its mean: in two colours it is 0 or all).
constexpr double leastExcess = 0.02;
constexpr double leastProminence = 0.01;
constexpr double excessChances = 5;
constexpr double prominenceChances = 3;
// A repeat that is the sum of two nearer ones (the double of a level, a
// level plus another) repeats no better than they do, give or take this.
constexpr double sumSlack = 0.05;
constexpr double weakSumShare = 0.15;
constexpr int bandReach = 3;
// The 1 % of the matched pixels nearest of all, and as many farthest, do
// not set the grey scale's ends (they show at the ends).
constexpr int endShareThousandths = 10;
constexpr int eighths = 8;

bool wholePicture(const ColourPicture& picture) {
    return picture.width > 0 && picture.height > 0 &&
           picture.colours.size() ==
               static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
}

int roundUpToLanes(int n) {
    return (n + lanes - 1) / lanes * lanes;
}

// One row of the picture as three planes of channel values, with `margin`
// cells of 0 before and after it (so that pairs reaching outside read
// something; their costs are set apart), and a whole lane more after it:
// the pairs of a run of costs rounded up to lanes reach that far.
struct ChannelRow {
    int margin = 0;
    std::vector<uint8_t> red, green, blue;

    ChannelRow(int width, int margin_) : margin(margin_) {
        const std::size_t cells =
            static_cast<std::size_t>(roundUpToLanes(width) + lanes + 2 * margin_);
        red.assign(cells, 0);
        green.assign(cells, 0);
        blue.assign(cells, 0);
    }
    void load(const uint32_t* colours, int width) {
        for (int x = 0; x < width; ++x) {
            const uint32_t c = colours[x];
            const std::size_t at = static_cast<std::size_t>(x + margin);
            red[at] = static_cast<uint8_t>(c >> 16);
            green[at] = static_cast<uint8_t>(c >> 8);
            blue[at] = static_cast<uint8_t>(c);
        }
    }
};

MIRL_INNER uint8_t difference(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>(std::max(a, b) - std::min(a, b));
}

// costs[x] for x in [0, cells) (a multiple of lanes): the colour distance
// of the dots at x + from and x + from + distance (from may be negative,
// down to -margin).
MIRL_INNER void pairCosts(const ChannelRow& row, int from, int distance, int cells,
                          uint16_t* __restrict costs) {
    const std::size_t left = static_cast<std::size_t>(row.margin + from);
    const uint8_t* __restrict r = row.red.data() + left;
    const uint8_t* __restrict g = row.green.data() + left;
    const uint8_t* __restrict b = row.blue.data() + left;
    const std::size_t d = static_cast<std::size_t>(distance);
    for (int x0 = 0; x0 < cells; x0 += lanes) {
        const std::size_t x = static_cast<std::size_t>(x0);
        for (std::size_t k = 0; k < lanes; ++k)
            costs[x + k] = static_cast<uint16_t>((difference(r[x + k], r[x + k + d]) +
                                                  difference(g[x + k], g[x + k + d]) +
                                                  difference(b[x + k], b[x + k + d])) >>
                                                 1);
    }
}

// The repeat search: how much less than chance the pairs at each distance
// cost, over a sample of rows.
struct RepeatExcess {
    std::vector<double> excess; // by distance
    double chanceSpread = 0;    // how much the excess of a distance that does not repeat varies
    double least = 0;           // the excess of a distance that repeats
};

MIRL_WIDE RepeatExcess repeatExcess(const ColourPicture& picture, int largest) {
    const int w = picture.width, h = picture.height;
    const double pairsPerRow = double{1.0} * w * largest;
    const int rows =
        std::clamp(static_cast<int>(repeatPairBudget / pairsPerRow), leastRepeatRows, repeatRows);
    const int rowStep = std::max(h / rows, 1);
    ChannelRow row(w, lanes); // the blocks of lanes reach past the row
    const int cells = roundUpToLanes(w);
    std::vector<uint16_t> costs(static_cast<std::size_t>(cells));
    std::vector<double> total(static_cast<std::size_t>(largest) + 1, 0.0);
    for (int y = 0; y < h; y += rowStep) {
        row.load(picture.colours.data() + static_cast<std::size_t>(y) * w, w);
        // Every distance's pairs in one go: the row against itself shifted.
        for (int d = smallestRepeat; d <= largest; ++d) {
            pairCosts(row, 0, d, roundUpToLanes(w - d), costs.data());
            std::array<uint32_t, lanes> sums{};
            const int pairs = w - d;
            for (int x0 = 0; x0 + lanes <= pairs; x0 += lanes)
                for (int k = 0; k < lanes; ++k)
                    sums[static_cast<std::size_t>(k)] += costs[static_cast<std::size_t>(x0 + k)];
            uint64_t sum = 0;
            for (uint32_t s : sums) sum += s;
            for (int x = pairs / lanes * lanes; x < pairs; ++x)
                sum += costs[static_cast<std::size_t>(x)];
            total[static_cast<std::size_t>(d)] += static_cast<double>(sum) / pairs;
        }
    }
    std::vector<double> mean(total.begin() + smallestRepeat, total.end());
    std::nth_element(mean.begin(), mean.begin() + static_cast<long>(mean.size() / 2), mean.end());
    const double chance = mean[mean.size() / 2];
    RepeatExcess found;
    found.excess.assign(total.size(), 0.0);
    const double rowsSeen = std::ceil(double{1.0} * h / rowStep);
    found.chanceSpread = 1 / std::sqrt(rowsSeen * (w - largest));
    found.least = std::max(leastExcess, excessChances * found.chanceSpread);
    if (chance <= 0) return found; // one colour: nothing repeats
    for (int d = smallestRepeat; d <= largest; ++d)
        found.excess[static_cast<std::size_t>(d)] =
            1.0 - total[static_cast<std::size_t>(d)] / chance;
    return found;
}

// The distances that repeat: peaks of the excess, standing out from the
// distances two dots either side (a smooth picture, whose near dots are
// alike, matches better at every short distance without a peak).
std::vector<int> repeatPeaks(const RepeatExcess& found) {
    const std::vector<double>& excess = found.excess;
    const double prominence = std::max(leastProminence, prominenceChances * found.chanceSpread);
    std::vector<int> peaks;
    const int largest = static_cast<int>(excess.size()) - 1;
    for (int d = smallestRepeat + 2; d + 2 <= largest; ++d) {
        const auto e = [&excess](int at) { return excess[static_cast<std::size_t>(at)]; };
        if (e(d) < found.least || e(d) < e(d - 1) || e(d) < e(d + 1)) continue;
        if (e(d) - std::min(e(d - 2), e(d + 2)) < prominence) continue;
        if (!peaks.empty() && peaks.back() == d - 1) continue; // a flat top: its first
        peaks.push_back(d);
    }
    return peaks;
}

} // namespace

PictureRepeat findRepeat(const ColourPicture& picture) {
    const int w = picture.width;
    const int largest = w / 2;
    if (largest < smallestRepeat + 4 || !wholePicture(picture)) return {};
    const RepeatExcess found = repeatExcess(picture, largest);
    const std::vector<double>& excess = found.excess;
    const std::vector<int> peaks = repeatPeaks(found);
    const auto e = [&excess](int at) { return excess[static_cast<std::size_t>(at)]; };
    if (peaks.empty()) return {};
    // The strongest peak, with the distances about it, is a level (a sum of
    // levels repeats no better than they do, all together). Levels lie less than a factor of two
    // apart: the nearest is the smallest peak above half the strongest (below it: the distances
    // between levels, a texture's period); a level's pairs repeat again at
    // twice its separation and two levels' at the sum of theirs, so every
    // level lies below twice the nearest, and the farthest of them is the
    // background's.
    // Twice a level repeats the pairs of the levels about it too (a + b for
    // a and b either side): no better than all of them together.
    const auto bandExcess = [&e, largest](int d) {
        double band = 0;
        for (int at = std::max(d - bandReach, smallestRepeat);
             at <= std::min(d + bandReach, largest); ++at)
            band += std::max(e(at), 0.0);
        return band;
    };
    int strongest = *std::max_element(peaks.begin(), peaks.end(), [&bandExcess](int a, int b) {
        return bandExcess(a) < bandExcess(b);
    });
    // As strong as its half, give or take: the double of a level spread
    // over a few dots (which its chains gather into one).
    for (int d : peaks)
        if (std::abs(2 * d - strongest) <= 2 && bandExcess(d) >= bandExcess(strongest) - sumSlack) {
            strongest = d;
            break;
        }
    // The nearest level may be no peak (a slope, a texture's soft dots
    // spread it): it starts where the distances above half the strongest
    // first repeat.
    int nearest = strongest;
    for (int d = strongest / 2 + 1; d < strongest; ++d)
        if (e(d) >= found.least) {
            nearest = d;
            break;
        }
    // A weak peak as far as the strongest and half of it again is likelier
    // the sum of the strongest and a level spread over a slope (no peak of
    // its own) than a level.
    // A peak at the sum of two others that repeats no better than they do
    // is their chain (a distance between two levels, below a third of it,
    // is no level).
    const auto isSum = [&peaks, &e](int d) {
        for (int a : peaks)
            for (int b : peaks)
                if (3 * a >= d && a <= b && b < d && std::abs(a + b - d) <= 2 &&
                    e(d) <= std::min(e(a), e(b)) + sumSlack)
                    return true;
        return false;
    };
    PictureRepeat repeat;
    for (int d : peaks) {
        if (d < nearest || d > std::max(2 * nearest - 3, strongest) || isSum(d)) continue;
        if (2 * d >= 3 * strongest - 4 && e(d) < weakSumShare * e(strongest)) continue;
        repeat.width = d;
    }
    // Checked at half and twice: random dots do not repeat at half their
    // repeat, and at twice it no better than at it. Otherwise the picture
    // does not tell which of the two is the background's.
    const auto bestNear = [&e, largest](int d) {
        double best = -1;
        for (int at = std::max(d - 1, smallestRepeat); at <= std::min(d + 1, largest); ++at)
            best = std::max(best, e(at));
        return best;
    };
    const double atWidth = e(repeat.width);
    if (bestNear(repeat.width / 2) >= std::max(found.least, atWidth / 2))
        repeat.rival = repeat.width / 2;
    else if (2 * repeat.width <= largest &&
             bestNear(2 * repeat.width) > bandExcess(repeat.width) + sumSlack)
        repeat.rival = 2 * repeat.width;
    return repeat;
}

int findPatternWidth(const ColourPicture& picture) {
    const PictureRepeat repeat = findRepeat(picture);
    return repeat.rival != 0 ? 0 : repeat.width;
}

namespace {

// The window sums of one kind of window, for every separation searched.
struct WindowSums {
    int reach = 0;       // rows above and below
    int acrossReach = 0; // cells either side
    int count = 0, cells = 0;
    // Horizontal sums of picture rows: a ring of the rows a vertical sum
    // takes, the one leaving it and those made ahead for the large window.
    static constexpr int ring = bigSide + 1;
    std::vector<uint16_t> rows;
    std::vector<uint16_t> outside; // a row outside the picture: every pair outside
    std::vector<uint16_t> sums;    // about the current row
    int height = 0;

    WindowSums(int reach_, int acrossReach_, int count_, int cells_, int height_)
        : reach(reach_), acrossReach(acrossReach_), count(count_), cells(cells_), height(height_) {
        rows.assign(ring * plane(), 0);
        outside.assign(plane(), static_cast<uint16_t>((2 * acrossReach_ + 1) * outsideCost));
        sums.assign(plane(), 0);
    }
    std::size_t plane() const { return static_cast<std::size_t>(count) * cells; }
    uint16_t* row(int y) {
        if (y < 0 || y >= height) return outside.data();
        return rows.data() + static_cast<std::size_t>(y % ring) * plane();
    }
    uint16_t* rowAt(int y, int k) { return row(y) + static_cast<std::size_t>(k) * cells; }
    uint16_t at(int k, int x) const {
        return sums[static_cast<std::size_t>(k) * cells + static_cast<std::size_t>(x)];
    }
};

// The search: its range of separations and its windows, the large one, the
// large one between dots (each pair taking the better of the separation and
// the one before: a slope's links alternate between them), the small one
// and a column of the large one's height (for a line too thin for any
// square; a row of its width is in the large one's rows).
struct CostVolume {
    int width = 0, height = 0, cells = 0; // cells: the width rounded up to lanes
    int lowest = 0, count = 0;            // separations lowest .. lowest + count - 1
    WindowSums big, between, small, upright;
    // The large window's sums of the colour distances of neighbours across:
    // a window of one colour, or nearly, matches at any separation.
    WindowSums texture;

    CostVolume(int width_, int height_, int lowest_, int highest)
        : width(width_), height(height_), cells(roundUpToLanes(width_)), lowest(lowest_),
          count(highest - lowest_ + 1), big(bigReach, bigReach, count, cells, height_),
          between(bigReach, bigReach, count, cells, height_),
          small(smallReach, smallReach, count, cells, height_),
          upright(bigReach, 0, count, cells, height_),
          texture(bigReach, bigReach, 1, cells, height_) {}
};

// The small and large windows' sums across of lanes cells, from the costs
// of the cells from bigReach before the first to bigReach after the last.
MIRL_INNER void sumAcross(const uint16_t* __restrict c, uint16_t* __restrict small,
                          uint16_t* __restrict big) {
    static_assert(smallReach == 1 && bigReach == 3, "the sums below add 3 and 7 cells");
    for (std::size_t j = 0; j < lanes; ++j) {
        const uint16_t three = static_cast<uint16_t>(c[j + 2] + c[j + 3] + c[j + 4]);
        small[j] = three;
        big[j] = static_cast<uint16_t>(three + c[j] + c[j + 1] + c[j + 5] + c[j + 6]);
    }
}

// The large window's sums across of lanes cells, as sumAcross's.
MIRL_INNER void sumBigAcross(const uint16_t* __restrict c, uint16_t* __restrict big) {
    for (std::size_t j = 0; j < lanes; ++j)
        big[j] = static_cast<uint16_t>(c[j] + c[j + 1] + c[j + 2] + c[j + 3] + c[j + 4] + c[j + 5] +
                                       c[j + 6]);
}

// better[j] = the lesser of a[j] and b[j], over lanes cells.
MIRL_INNER void takeBetter(const uint16_t* __restrict a, const uint16_t* __restrict b,
                           uint16_t* __restrict better) {
    for (std::size_t j = 0; j < lanes; ++j)
        better[j] =
            static_cast<uint16_t>(std::min(static_cast<int16_t>(a[j]), static_cast<int16_t>(b[j])));
}

// The horizontal window sums of picture row y, for every separation.
MIRL_WIDE void sumRowAcross(CostVolume& v, const ChannelRow& row, int y, bool withSmall,
                            std::vector<uint16_t>& padded, std::vector<uint16_t>& paddedBefore,
                            std::vector<uint16_t>& paddedBetter) {
    const int w = v.width, cells = v.cells;
    uint16_t* costs = padded.data() + bigReach; // costs[-bigReach .. cells + bigReach)
    uint16_t* before = paddedBefore.data() + bigReach;
    uint16_t* better = paddedBetter.data();
    const std::size_t paddedCells = paddedBetter.size();
    std::vector<uint16_t> unused(withSmall ? 0 : static_cast<std::size_t>(lanes));
    for (int k = 0; k < v.count; ++k) {
        const int s = v.lowest + k, half = s / 2;
        pairCosts(row, -half, s, cells, costs);
        // Pairs with a dot outside the picture, and the cells beyond it.
        std::fill(costs - bigReach, costs + std::min(half, cells), outsideCost);
        std::fill(costs + std::max(w - (s - half), 0), costs + cells + bigReach, outsideCost);
        uint16_t* bigSum = v.big.rowAt(y, k);
        uint16_t* smallSum = v.small.rowAt(y, k);
        for (std::size_t x0 = 0; x0 < static_cast<std::size_t>(cells); x0 += lanes)
            sumAcross(costs + x0 - bigReach, withSmall ? smallSum + x0 : unused.data(),
                      bigSum + x0);
        if (withSmall) std::copy(costs, costs + cells, v.upright.rowAt(y, k));
        // Between this separation and the one before (the first: itself).
        uint16_t* betweenSum = v.between.rowAt(y, k);
        const uint16_t* other = k > 0 ? before : costs;
        for (std::size_t x0 = 0; x0 < paddedCells; x0 += lanes)
            takeBetter(costs - bigReach + x0, other - bigReach + x0, better + x0);
        for (std::size_t x0 = 0; x0 < static_cast<std::size_t>(cells); x0 += lanes)
            sumBigAcross(better + x0, betweenSum + x0);
        std::swap(costs, before);
    }
    pairCosts(row, 0, 1, cells, costs);
    std::fill(costs - bigReach, costs, uint16_t{0});
    std::fill(costs + std::max(w - 1, 0), costs + cells + bigReach, uint16_t{0});
    for (std::size_t x0 = 0; x0 < static_cast<std::size_t>(cells); x0 += lanes)
        sumBigAcross(costs + x0 - bigReach, v.texture.rowAt(y, 0) + x0);
}

// sum += add - remove, cell by cell (uint16_t wraps back exactly).
MIRL_INNER void slideDown(uint16_t* __restrict sum, const uint16_t* __restrict add,
                          const uint16_t* __restrict remove, std::size_t cells) {
    for (std::size_t x0 = 0; x0 < cells; x0 += lanes)
        for (std::size_t j = 0; j < lanes; ++j)
            sum[x0 + j] = static_cast<uint16_t>(sum[x0 + j] + add[x0 + j] - remove[x0 + j]);
}

void addRow(std::vector<uint16_t>& sum, const uint16_t* add) {
    for (std::size_t x = 0; x < sum.size(); ++x) sum[x] = static_cast<uint16_t>(sum[x] + add[x]);
}

// The least cost over the separations and which one, and the sum of the
// costs at every chanceStep-th separation.
struct Best {
    std::vector<uint16_t> cost, index;
    std::vector<uint32_t> total;
    std::vector<uint16_t> fits; // how many separations `total` holds at each cell
};

// Over lanes cells: the costs at one separation (`which`) against the least
// so far.
MIRL_INNER void keepLeast(const uint16_t* __restrict at, uint16_t which, uint16_t* __restrict least,
                          uint16_t* __restrict leastAt) {
    for (std::size_t j = 0; j < lanes; ++j) {
        const int16_t cost = static_cast<int16_t>(at[j]), sofar = static_cast<int16_t>(least[j]);
        const bool better = cost < sofar;
        least[j] = static_cast<uint16_t>(better ? cost : sofar);
        leastAt[j] = better ? which : leastAt[j];
    }
}

// Chance, what a window costs at the separations that do not fit it, is
// the mean over every chanceStep-th separation (as good a mean, for less).
constexpr int chanceStep = 4;

void startBest(Best& best) {
    std::fill(best.cost.begin(), best.cost.end(), mostWindowCost);
    std::fill(best.index.begin(), best.index.end(), 0);
    std::fill(best.total.begin(), best.total.end(), 0);
    std::fill(best.fits.begin(), best.fits.end(), 0);
}

MIRL_INNER void addFitting(const uint16_t* __restrict at, uint32_t* __restrict all,
                           uint16_t* __restrict fits) {
    for (std::size_t j = 0; j < lanes; ++j) all[j] += at[j], ++fits[j];
}

// The window sums at separation k against the best so far; at every
// chanceStep-th separation added to the chance of the cells in [fitFrom,
// fitTo), whose windows' pairs lie in the picture at it.
MIRL_INNER void keepBest(const uint16_t* sum, int k, std::size_t cells, int fitFrom, int fitTo,
                         Best& best) {
    uint16_t* cost = best.cost.data();
    uint16_t* index = best.index.data();
    const uint16_t which = static_cast<uint16_t>(k);
    for (std::size_t x0 = 0; x0 < cells; x0 += lanes)
        keepLeast(sum + x0, which, cost + x0, index + x0);
    if (k % chanceStep != 0 || fitFrom >= fitTo) return;
    const std::size_t from = static_cast<std::size_t>(fitFrom),
                      to = static_cast<std::size_t>(fitTo);
    const std::size_t blocksFrom = (from + lanes - 1) / lanes * lanes,
                      blocksTo = to / lanes * lanes;
    uint32_t* total = best.total.data();
    uint16_t* fits = best.fits.data();
    for (std::size_t x = from; x < std::min(blocksFrom, to); ++x) total[x] += sum[x], ++fits[x];
    for (std::size_t x0 = blocksFrom; x0 < blocksTo; x0 += lanes)
        addFitting(sum + x0, total + x0, fits + x0);
    for (std::size_t x = std::max(blocksTo, blocksFrom); x < to; ++x) total[x] += sum[x], ++fits[x];
}

// The separation in eighths above lowest - 1, refined between whole dots by
// the parabola through the costs either side of the best.
uint16_t refinedEighths(const uint16_t* sums, int count, int cells, int x, int k) {
    int offset = 0;
    if (k > 0 && k + 1 < count) {
        const int before = sums[static_cast<std::size_t>(k - 1) * cells + x];
        const int at = sums[static_cast<std::size_t>(k) * cells + x];
        const int after = sums[static_cast<std::size_t>(k + 1) * cells + x];
        const int curve = before - 2 * at + after;
        if (curve > 0)
            offset =
                std::clamp((before - after) * eighths / (2 * curve), -eighths / 2, eighths / 2);
    }
    return static_cast<uint16_t>((k + 1) * eighths + offset);
}

// The share of pairs `distance` apart (no repeat: less than the nearest
// separation) that match exactly, or nearly, by chance, over a sample of
// rows: a half in two colours.
double chanceOfCopies(const ColourPicture& picture, int distance) {
    const int w = picture.width, h = picture.height;
    if (distance < 1 || distance >= w) return 1;
    ChannelRow row(w, lanes); // the blocks of lanes reach past the row
    std::vector<uint16_t> costs(static_cast<std::size_t>(roundUpToLanes(w)));
    long copies = 0, pairs = 0;
    for (int y = 0; y < h; y += std::max(h / repeatRows, 1)) {
        row.load(picture.colours.data() + static_cast<std::size_t>(y) * w, w);
        pairCosts(row, 0, distance, roundUpToLanes(w - distance), costs.data());
        for (int x = 0; x + distance < w; ++x, ++pairs)
            copies += costs[static_cast<std::size_t>(x)] <= leastChancePairCost;
    }
    return pairs > 0 ? static_cast<double>(copies) / static_cast<double>(pairs) : 1;
}

// What the window about x costs by chance: the mean over the separations
// summed into `best.total`, those whose pairs all lie in the picture (near
// its sides the larger ones leave it, and what pairs outside cost would
// make any poor match look good); none when none fits. Kept as the sum and
// the count, compared without dividing.
struct Chance {
    uint32_t total = 0, fits = 0;
    // cost <= percent % of the mean (never when nothing fits)
    bool atMost(uint32_t cost, uint32_t percent) const {
        return fits > 0 && cost * 100u * fits <= percent * total;
    }
};
Chance chanceAt(const Best& best, int x) {
    const std::size_t at = static_cast<std::size_t>(x);
    return {best.total[at], best.fits[at]};
}

// The least cost of one window about x over the separations, one by one
// (for the few pixels that ask), and its chance as chanceAt's.
struct Least {
    uint32_t cost = UINT32_MAX, chance = 0;
    int index = 0;
};
// `sums`: a plane of window sums (separations by cells), of a window of
// acrossReach cells either side of x.
Least leastAt(const CostVolume& v, const uint16_t* sums, int acrossReach, int x) {
    Least least;
    uint32_t total = 0, fits = 0;
    for (int k = 0; k < v.count; ++k) {
        const uint32_t cost =
            sums[static_cast<std::size_t>(k) * v.cells + static_cast<std::size_t>(x)];
        if (cost < least.cost) least.cost = cost, least.index = k;
        const int s = v.lowest + k;
        if (k % chanceStep != 0 || x - s / 2 - acrossReach < 0 ||
            x + (s - s / 2) + acrossReach >= v.width)
            continue;
        total += cost;
        ++fits;
    }
    least.chance = fits > 0 ? total / fits : 0;
    return least;
}

// Whether the window of `pairs` pairs (its sums `sums`) about x, not of one
// colour, matches all but exactly at its least, and only there (a plain
// area or an edge matches at many separations).
bool matchesAllButExactly(const CostVolume& v, const uint16_t* sums, int acrossReach, int pairs,
                          int x, Least& least) {
    least = leastAt(v, sums, acrossReach, x);
    if (least.chance < static_cast<uint32_t>(pairs * leastChancePairCost) ||
        least.cost * 100u > smallMatchPercent * least.chance)
        return false;
    for (int k = 0; k < v.count; ++k)
        if (std::abs(k - least.index) > uniqueReach &&
            sums[static_cast<std::size_t>(k) * v.cells + static_cast<std::size_t>(x)] * 100u <
                smallMisfitPercent * least.chance)
            return false;
    return true;
}

// Whether the large window about x fits the picture at the repeat: nearer
// the picture's sides only nearer separations can match.
bool repeatFits(int repeat, int width, int x) {
    return x >= repeat / 2 + bigReach && x < width - (repeat - repeat / 2) - bigReach;
}

} // namespace

MIRL_WIDE RevealedSeparations revealSeparations(const ColourPicture& picture, int patternWidth) {
    const int w = picture.width, h = picture.height;
    RevealedSeparations found;
    if (!wholePicture(picture)) return found;
    found.eighths.assign(picture.colours.size(), 0);
    if (patternWidth <= 0) patternWidth = findPatternWidth(picture);
    if (patternWidth <= 0) return found;
    const int lowest = std::max(patternWidth / 2, 2);
    const int highest = std::min(patternWidth + std::max(patternWidth / 16, 2), w - 1);
    if (highest < lowest) return found;
    found.lowest = lowest;
    found.repeat = patternWidth;

    const bool smallWindowTells = chanceOfCopies(picture, lowest - 1) <= mostChanceOfCopies;
    CostVolume v(w, h, lowest, highest);
    ChannelRow row(w, highest / 2 + 1);
    // The costs of a row's pairs at a separation and at the one before,
    // bigReach cells either side (and up to a lane more: all in lanes).
    std::vector<uint16_t> padded(static_cast<std::size_t>(roundUpToLanes(v.cells + 2 * bigReach))),
        paddedBefore = padded, paddedBetter = padded;
    const std::size_t cells = static_cast<std::size_t>(v.cells);
    Best big{std::vector<uint16_t>(cells), std::vector<uint16_t>(cells),
             std::vector<uint32_t>(cells), std::vector<uint16_t>(cells)};
    Best between = big;

    const auto loadRow = [&](int y) {
        if (y >= h) return;
        row.load(picture.colours.data() + static_cast<std::size_t>(y) * w, w);
        sumRowAcross(v, row, y, smallWindowTells, padded, paddedBefore, paddedBetter);
    };
    // The window sums about row -1 (rows -1 - reach .. -1 + reach), each
    // row below then sliding them down by one.
    for (int y = 0; y < bigReach; ++y) loadRow(y);
    for (WindowSums* window : {&v.big, &v.between, &v.small, &v.upright, &v.texture})
        for (int y = -1 - window->reach; y <= -1 + window->reach; ++y)
            addRow(window->sums, window->row(y));

    for (int y = 0; y < h; ++y) {
        loadRow(y + bigReach);
        // Separation by separation, each window slid down a row and the
        // least kept while its sums are at hand.
        startBest(big);
        startBest(between);
        for (int k = 0; k < v.count; ++k)
            for (WindowSums* window : {&v.big, &v.between, &v.small, &v.upright}) {
                if ((window == &v.small || window == &v.upright) && !smallWindowTells) continue;
                uint16_t* sums = window->sums.data() + static_cast<std::size_t>(k) * cells;
                slideDown(sums, window->rowAt(y + window->reach, k),
                          window->rowAt(y - window->reach - 1, k), cells);
                const int s = v.lowest + k;
                const int fitFrom = s / 2 + bigReach, fitTo = w - (s - s / 2) - bigReach;
                if (window == &v.big) keepBest(sums, k, cells, fitFrom, fitTo, big);
                if (window == &v.between) keepBest(sums, k, cells, fitFrom, fitTo, between);
            }
        slideDown(v.texture.sums.data(), v.texture.row(y + bigReach),
                  v.texture.row(y - bigReach - 1), cells);

        uint16_t* out = found.eighths.data() + static_cast<std::size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            const std::size_t at = static_cast<std::size_t>(x);
            const Chance bigChance = chanceAt(big, x);
            constexpr uint32_t leastWindowCost = bigSide * bigSide * leastChancePairCost;
            if (!bigChance.atMost(leastWindowCost, 100) || v.texture.at(0, x) < leastWindowCost)
                continue; // of one colour
            const int bigBest = big.index[at];
            if (!bigChance.atMost(big.cost[at], matchPercent)) {
                // Between two separations: a slope whose links alternate.
                if (chanceAt(between, x).atMost(between.cost[at], betweenMatchPercent)) {
                    out[x] = static_cast<uint16_t>(refinedEighths(v.between.sums.data(), v.count,
                                                                  v.cells, x, between.index[at]) -
                                                   eighths / 2);
                    continue;
                }
                // A line too thin for the large window: the small one, if
                // it matches all but exactly (not in the margins, where the
                // repeat's pairs leave the picture and nothing is sure).
                if (!smallWindowTells || !repeatFits(patternWidth, w, x)) continue;
                Least line;
                if (matchesAllButExactly(v, v.small.sums.data(), smallReach, smallSide * smallSide,
                                         x, line)) {
                    out[x] = refinedEighths(v.small.sums.data(), v.count, v.cells, x, line.index);
                    continue;
                }
                // Thinner still: a column or a row of the large window's.
                const uint16_t* upright = v.upright.sums.data();
                const uint16_t* across = v.big.row(y);
                for (const auto& [sums, reach] :
                     {std::pair{upright, 0}, std::pair{across, bigReach}})
                    if (matchesAllButExactly(v, sums, reach, bigSide, x, line)) {
                        out[x] = refinedEighths(sums, v.count, v.cells, x, line.index);
                        break;
                    }
                continue;
            }
            // Matched. Where the large window straddles a thin line, it
            // matches at the separation around the line, which the small
            // window about a pixel on the line does not fit at all.
            // (Its chance is about the large one's per pair: only where the
            // large window's separation misfits it by as much is it searched.)
            if (smallWindowTells && !bigChance.atMost(v.small.at(bigBest, x) * (bigSide * bigSide) /
                                                          (smallSide * smallSide),
                                                      smallMisfitPercent)) {
                const Least small = leastAt(v, v.small.sums.data(), smallReach, x);
                if (small.cost * 100u <= smallMatchPercent * small.chance &&
                    v.small.at(bigBest, x) * 100u >= smallMisfitPercent * small.chance) {
                    out[x] = refinedEighths(v.small.sums.data(), v.count, v.cells, x, small.index);
                    continue;
                }
            }
            out[x] = refinedEighths(v.big.sums.data(), v.count, v.cells, x, bigBest);
        }
    }
    return found;
}

DepthPicture revealDepth(const ColourPicture& picture, int patternWidth, bool crossEyed) {
    DepthPicture depth;
    depth.width = picture.width;
    depth.height = picture.height;
    const RevealedSeparations separation = revealSeparations(picture, patternWidth);
    depth.greys.assign(separation.eighths.size(), 0);
    depth.found.assign(separation.eighths.size(), 0);
    // The grey scale's ends: the nearest and farthest separations found,
    // leaving out those too rare to be more than chance.
    // Only the pixels where the pairs of the repeat fit the picture count:
    // nearer its sides only nearer separations can match.
    std::vector<long> count;
    long matched = 0, counted = 0;
    const int w = picture.width;
    for (std::size_t at = 0; at < separation.eighths.size(); ++at) {
        const uint16_t s = separation.eighths[at];
        if (s == 0) continue;
        ++matched;
        depth.found[at] = 1;
        const int x = static_cast<int>(at % static_cast<std::size_t>(w));
        if (!repeatFits(separation.repeat, w, x)) continue;
        if (s >= count.size()) count.resize(static_cast<std::size_t>(s) + 1);
        ++count[s];
        ++counted;
    }
    depth.matched = matched;
    if (counted == 0) return depth;
    // The ends leave out the few pixels nearest and farthest of all (stray
    // matches in a picture's margins, its alignment marks), judged on whole
    // dots.
    std::vector<long> wholeDots(count.size() / eighths + 2, 0);
    for (std::size_t s = 1; s < count.size(); ++s)
        wholeDots[(s + eighths / 2) / eighths] += count[s];
    const long stray = counted * endShareThousandths / 1000;
    int nearest = 0, farthest = 0;
    long seen = 0;
    for (std::size_t s = 1; s < wholeDots.size() && nearest == 0; ++s)
        if ((seen += wholeDots[s]) > stray) nearest = static_cast<int>(s) * eighths;
    seen = 0;
    for (std::size_t s = wholeDots.size() - 1; s >= 1 && farthest == 0; --s)
        if ((seen += wholeDots[s]) > stray) farthest = static_cast<int>(s) * eighths;
    if (nearest == 0 || farthest == nearest) return depth; // all of it farthest: grey 0
    for (std::size_t at = 0; at < separation.eighths.size(); ++at) {
        const int s = separation.eighths[at];
        if (s == 0) continue;
        const int clamped = std::clamp(s, nearest, farthest);
        const int towardsNear = crossEyed ? clamped - nearest : farthest - clamped;
        depth.greys[at] = static_cast<uint8_t>(towardsNear * 255 / (farthest - nearest));
    }
    return depth;
}
