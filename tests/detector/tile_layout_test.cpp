#include "face/detector/TileLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using detector::Tile;
using detector::tileLayout;

namespace {

// Tiles grouped by level (all tiles of a level have one side), finest first.
std::map<int, std::vector<Tile>> levels(const std::vector<Tile>& tiles) {
    std::map<int, std::vector<Tile>> bySide;
    for (const Tile& t : tiles) bySide[t.side].push_back(t);
    return bySide;
}

// Sorted distinct starts along one axis must cover [0, length) with at least 20 % overlap.
void expectCovered(std::set<int> starts, int side, int length, const char* axis) {
    ASSERT_FALSE(starts.empty());
    EXPECT_LE(*starts.begin(), 0) << axis;
    int previous = *starts.begin();
    for (auto it = std::next(starts.begin()); it != starts.end(); ++it) {
        EXPECT_GE(previous + side - *it, 0.2 * side - 1) << axis << " overlap at " << *it;
        previous = *it;
    }
    EXPECT_GE(previous + side, length) << axis;
}

class TileLayoutOf : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(TileLayoutOf, EveryLevelCoversThePictureWithOverlap) {
    const auto [width, height] = GetParam();
    const auto tiles = tileLayout(width, height);
    ASSERT_FALSE(tiles.empty());
    const auto byLevel = levels(tiles);
    int previousSide = 0;
    for (const auto& [side, level] : byLevel) {
        std::set<int> xs, ys;
        for (const Tile& t : level) {
            xs.insert(t.x);
            ys.insert(t.y);
            // Only the coarsest level keeps faces that cross a tile edge.
            EXPECT_EQ(t.keepFacesAcrossEdges, side == byLevel.rbegin()->first);
            // Tiles stay inside the picture along every side that is longer than they are.
            if (width > t.side) {
                EXPECT_GE(t.x, 0);
                EXPECT_LE(t.x + t.side, width + 1);
            }
            if (height > t.side) {
                EXPECT_GE(t.y, 0);
                EXPECT_LE(t.y + t.side, height + 1);
            }
        }
        EXPECT_EQ(xs.size() * ys.size(), level.size()) << "a grid";
        expectCovered(xs, side, width, "x");
        expectCovered(ys, side, height, "y");
        if (previousSide) {
            EXPECT_LE(side, 2 * previousSide) << "no gap between levels";
        }
        previousSide = side;
    }
    // The coarsest level is as tall as the short side (or holds the whole picture).
    EXPECT_GE(byLevel.rbegin()->first, std::min(width, height));
}

INSTANTIATE_TEST_SUITE_P(Sizes, TileLayoutOf,
                         ::testing::Values(std::pair{368, 207}, std::pair{640, 360}, std::pair{960, 540},
                                           std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{552, 416},
                                           std::pair{360, 640}, std::pair{1080, 1920}, std::pair{100, 64},
                                           std::pair{1, 1}, std::pair{2000, 3}, std::pair{2000, 1}, std::pair{200, 130}, std::pair{512, 512},
                                           std::pair{4000, 3000}, std::pair{32767, 32767}));

// What the `Detection` budgets buy at the readback sizes of a 1920 x 1080 frame.
TEST(TileLayout, CheapBudgetsRunOnceOrTwice) {
    EXPECT_EQ(tileLayout(368, 207).size(), 1u);  // "Normal (320)": the whole picture
    EXPECT_EQ(tileLayout(640, 360).size(), 2u);  // "Crowd (640)": two squares side by side
    EXPECT_EQ(tileLayout(552, 416).size(), 2u);  // "Crowd (640)" of a 4:3 frame
}

TEST(TileLayout, FullBudgetReachesSmallFaces) {
    // The network sees faces down to about 8 % of a tile: 320 px tiles reach about 25 px faces.
    const auto tiles = tileLayout(1920, 1080);
    EXPECT_LE(levels(tiles).begin()->first, 320);
}

TEST(TileLayout, PortraitTilesAreStacked) {
    const auto tiles = tileLayout(360, 640);
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[0].x, 0);
    EXPECT_EQ(tiles[1].x, 0);
    EXPECT_EQ(tiles[0].side, 360);
    EXPECT_EQ(tiles[0].y, 0);
    EXPECT_EQ(tiles[1].y, 280);
}

TEST(TileLayout, HugePicturesAndThinStripsStayBounded) {
    EXPECT_LE(tileLayout(32767, 32767).size(), 200u);
    // A strip one pixel high is not cut into hundreds of one-pixel tiles.
    EXPECT_LE(tileLayout(2000, 1).size(), 20u);
    EXPECT_LE(tileLayout(3, 700).size(), 10u);
    EXPECT_TRUE(tileLayout(0, 10).empty());
}

}  // namespace
