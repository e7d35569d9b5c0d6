// Known shapes rendered and checked against their depth worked out here:
// boxes exactly (their faces on whole dots), a sphere within a tolerance
// of its analytic depth, a plane turned 30 degrees (depth linear across
// it), a whole turn the same map as none, a quarter turn the same as the
// points turned by hand, and the edges two triangles share left without
// a gap.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "depth/sample_shapes.h"
#include "depth_fixture.h"

namespace {

using depthtest::DepthMap;
using depthtest::render;

constexpr double full = 65535;

Mesh merged(Mesh a, const Mesh& b) {
    const auto offset = static_cast<uint32_t>(a.points.size());
    a.points.insert(a.points.end(), b.points.begin(), b.points.end());
    for (auto t : b.triangles) a.triangles.push_back({t[0] + offset, t[1] + offset, t[2] + offset});
    return a;
}

DepthView sized(int width, int height, int supersample = 2) {
    DepthView view;
    view.width = width;
    view.height = height;
    view.supersample = supersample;
    return view;
}

// A plate 4 x 4 x 1 with a cube 2 x 2 x 2 on its middle: seen from in
// front at 16 dots a unit the cube's top is white, the plate's a third of
// the way up from its bottom (the farthest point), every dot exactly.
TEST(DepthShapes, CubeOnAPlateIsExact) {
    const Mesh scene = merged(boxMesh({-2, -2, 0}, {2, 2, 1}), boxMesh({-1, -1, 1}, {1, 1, 3}));
    for (const int supersample : {1, 2, 3}) {
        const DepthMap map = render(scene, sized(64, 64, supersample));
        ASSERT_EQ(map.width, 64);
        ASSERT_EQ(map.height, 64);
        int wrong = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool onCube = x >= 16 && x < 48 && y >= 16 && y < 48;
                const uint16_t expected = onCube ? 65535 : 21845; // 1/3 of 65535
                wrong += map.at(x, y) != expected;
            }
        EXPECT_EQ(wrong, 0) << "supersample " << supersample;
    }
}

// Over a depth range in millimetres at the map's size: 64 dots for the
// plate's 4 units at 300 dpi is 1.3547 mm a unit, so 8.128 mm is 6 units:
// the plate's top, 2 units below the cube's, a third of the way down.
TEST(DepthShapes, DepthRangeInMillimetres) {
    const Mesh scene = merged(boxMesh({-2, -2, 0}, {2, 2, 1}), boxMesh({-1, -1, 1}, {1, 1, 3}));
    DepthView view = sized(64, 64);
    view.dotsPerInch = 300;
    view.depthRange_mm = 6 * 16 * 25.4 / 300;
    const DepthMap map = render(scene, view);
    EXPECT_EQ(map.at(32, 32), 65535);
    EXPECT_NEAR(map.at(2, 2), 65535 * 2 / 3, 1);
    // Half that range: the plate beyond it, at 0 with the background.
    view.depthRange_mm /= 3;
    EXPECT_EQ(render(scene, view).at(2, 2), 0);
}

// Only the height is given: the width follows the outline (2:1 here).
TEST(DepthShapes, OneSideGivenTheOtherFollowsTheOutline) {
    const DepthMap map = render(boxMesh({0, 0, 0}, {4, 2, 1}), sized(0, 50));
    EXPECT_EQ(map.width, 100);
    EXPECT_EQ(map.height, 50);
}

// A sphere of radius 1 at 100 dots a unit: 1 - (1 - sqrt(1 - r^2)) / 2.
TEST(DepthShapes, SphereWithinATolerance) {
    const DepthMap map = render(sphereMesh(1, 256, 128), sized(200, 200));
    double worst = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const double u = (x + 0.5 - 100) / 100, v = (y + 0.5 - 100) / 100;
            const double r2 = u * u + v * v;
            if (r2 > 1.0404) { // outside the outline and its edge dots: the background
                EXPECT_EQ(map.at(x, y), 0) << x << "," << y;
                continue;
            }
            if (r2 > 0.95 * 0.95) continue; // the steep rim, where a dot averages much
            const double expected = 1 - (1 - std::sqrt(1 - r2)) / 2;
            worst = std::max(worst, std::fabs(map.at(x, y) / full - expected));
        }
    EXPECT_LT(worst, 0.002);
}

// A square turned 30 degrees about y: its left edge nearer, its depth
// linear across it, 0.5 - tan(30) x at a dot's centre (the samples of a
// dot average to its centre's depth on a plane).
TEST(DepthShapes, PlaneAtAnAngle) {
    Mesh square;
    square.points = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    square.triangles = {{0, 1, 2}, {0, 2, 3}};
    DepthView view = sized(100, 100);
    view.rotateDegrees = {0, 30, 0};
    const DepthMap map = render(square, view);
    const double halfWide = std::cos(std::numbers::pi / 6);
    int checked = 0;
    for (int y = 1; y < 99; ++y)
        for (int x = 0; x < 100; ++x) {
            const double u = (x + 0.5 - 50) / 50;
            if (std::fabs(u) > halfWide - 0.03) {
                if (std::fabs(u) > halfWide + 0.03) {
                    EXPECT_EQ(map.at(x, y), 0);
                }
                continue;
            }
            const double expected = 0.5 - std::tan(std::numbers::pi / 6) * u;
            EXPECT_NEAR(map.at(x, y) / full, expected, 3 / full) << x << "," << y;
            ++checked;
        }
    EXPECT_GT(checked, 80 * 98);
}

TEST(DepthShapes, WholeTurnsAreNoTurn) {
    const Mesh pot = teapotMesh();
    DepthView view = sized(160, 120);
    view.rotateDegrees = {10, 20, 30};
    const DepthMap turned = render(pot, view);
    view.rotateDegrees = {370, -340, 390};
    EXPECT_EQ(render(pot, view).depths, turned.depths);
    view.rotateDegrees = {360, 360, -360};
    DepthView plain = sized(160, 120);
    EXPECT_EQ(render(pot, view).depths, render(pot, plain).depths);
    EXPECT_NE(render(pot, plain).depths, turned.depths);
}

// Turned 90 degrees about x, a point (x, y, z) is seen where (x, -z, y) is
// seen unturned.
TEST(DepthShapes, QuarterTurnAsThePointsTurned) {
    const Mesh pot = teapotMesh();
    Mesh byHand = pot;
    for (Point3& p : byHand.points) p = {p.x, -p.z, p.y};
    for (const bool perspective : {false, true}) {
        DepthView view = sized(200, 150);
        view.perspectiveDegrees = perspective ? 40 : 0;
        view.rotateDegrees = {90, 0, 0};
        const DepthMap turned = render(pot, view);
        view.rotateDegrees = {0, 0, 0};
        const DepthMap turnedByHand = render(byHand, view);
        ASSERT_EQ(turned.depths.size(), turnedByHand.depths.size());
        std::size_t far = 0, shown = 0;
        for (std::size_t k = 0; k < turned.depths.size(); ++k) {
            far += std::abs(turned.depths[k] - turnedByHand.depths[k]) > 2;
            shown += turned.depths[k] > 0;
        }
        EXPECT_GT(shown, turned.depths.size() / 4);
        EXPECT_LT(far, turned.depths.size() / 500) << "perspective " << perspective;
    }
}

// A fan of thin triangles about a point covers its disc with no gap: every
// sample inside the polygon is covered, whatever edge it lies near.
TEST(DepthShapes, SharedEdgesLeaveNoGap) {
    Mesh fan;
    constexpr int spokes = 997; // a prime: edges at every angle
    fan.points.push_back({0, 0, 1});
    for (int k = 0; k < spokes; ++k) {
        const double a = 2 * std::numbers::pi * k / spokes;
        fan.points.push_back({static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 1});
    }
    for (uint32_t k = 0; k < spokes; ++k) fan.triangles.push_back({0, k + 1, (k + 1) % spokes + 1});
    const DepthMap map = render(fan, sized(301, 301, 1));
    for (int y = 0; y < 301; ++y)
        for (int x = 0; x < 301; ++x) {
            const double u = (x + 0.5 - 150.5) / 150.5, v = (y + 0.5 - 150.5) / 150.5;
            if (u * u + v * v < 0.98) {
                ASSERT_EQ(map.at(x, y), 65535) << x << "," << y;
            }
        }
}

// A square cut along its diagonal, which runs through the centres of the
// samples on it: they belong to both triangles, so neither leaves them out.
TEST(DepthShapes, SamplesOnAnEdgeAreCovered) {
    Mesh square;
    square.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (const auto& cut : {std::array<std::array<uint32_t, 3>, 2>{{{0, 1, 2}, {0, 2, 3}}},
                            std::array<std::array<uint32_t, 3>, 2>{{{1, 2, 3}, {1, 3, 0}}}}) {
        square.triangles = {cut[0], cut[1]};
        const DepthMap map = render(square, sized(37, 37, 1));
        for (int y = 0; y < 37; ++y)
            for (int x = 0; x < 37; ++x) ASSERT_EQ(map.at(x, y), 65535) << x << "," << y;
    }
}

// In perspective the nearer of two equal boxes looks larger.
TEST(DepthShapes, PerspectiveMakesTheNearLarger) {
    const Mesh pair = merged(boxMesh({-3, -1, 2}, {-1, 1, 4}), boxMesh({1, -1, -4}, {3, 1, -2}));
    DepthView view = sized(200, 100);
    view.perspectiveDegrees = 60;
    const DepthMap map = render(pair, view);
    std::size_t near = 0, far = 0;
    for (int y = 0; y < map.height; ++y)
        for (int x = 0; x < map.width; ++x) (x < 100 ? near : far) += map.at(x, y) > 0;
    EXPECT_GT(near, far * 2);
}

} // namespace
