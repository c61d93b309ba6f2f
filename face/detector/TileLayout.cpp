#include "TileLayout.h"

#include <algorithm>
#include <cmath>

namespace detector {
namespace {

constexpr double kOverlap = 0.2;

// Square side so that `count` squares with kOverlap overlap span `length` exactly.
double sideFor(int length, int count) { return length / (count - (count - 1) * kOverlap); }

// Number of squares of `side` that span `length` with at least kOverlap overlap.
int countFor(int length, int side) {
    if (side >= length) return 1;
    return static_cast<int>(std::ceil((length - side * kOverlap) / (side * (1 - kOverlap)) - 1e-9));
}

// Start positions of `count` squares of `side` spread evenly over `length`.
int startOf(int index, int count, int length, int side) {
    if (count == 1) return 0;
    return static_cast<int>(std::lround(static_cast<double>(index) * (length - side) / (count - 1)));
}

}  // namespace

std::vector<Tile> tileLayout(int width, int height, const TileLayoutLimits& limits) {
    std::vector<Tile> tiles;
    if (width <= 0 || height <= 0) return tiles;
    const int longSide = std::max(width, height), shortSide = std::min(width, height);
    if (longSide <= limits.wholePictureSide) {
        // Centred in one padded square.
        tiles.push_back({(width - longSide) / 2, (height - longSide) / 2, longSide, true});
        return tiles;
    }

    // Finest level: one row of squares as tall as the short side when that is short enough;
    // otherwise the fewest rows that bring the tiles down to finestSide, but no more tiles than
    // maxFinestTiles.
    int across = 1;
    if (shortSide > limits.oneRowSide) {
        while (sideFor(shortSide, across) > limits.finestSide) {
            const int nextSide = static_cast<int>(sideFor(shortSide, across + 1));
            if ((across + 1) * countFor(longSide, nextSide) > limits.maxFinestTiles) break;
            ++across;
        }
    }
    for (;;) {
        const int side = across == 1 ? std::max(shortSide, std::min(longSide, limits.minSide))
                                     : static_cast<int>(std::ceil(sideFor(shortSide, across) - 1e-9));
        const int along = countFor(longSide, side);
        const bool coarsest = across == 1;
        for (int j = 0; j < across; ++j)
            for (int i = 0; i < along; ++i) {
                const int a = startOf(i, along, longSide, side);
                const int s = startOf(j, across, shortSide, side);
                Tile t;
                t.x = width >= height ? a : s;
                t.y = width >= height ? s : a;
                t.side = side;
                t.keepFacesAcrossEdges = coarsest;
                tiles.push_back(t);
            }
        if (coarsest) break;
        // Next level: the fewest squares across whose tiles are at most twice as large.
        int next = across - 1;
        while (next > 1 && sideFor(shortSide, next - 1) <= 2.0 * side) --next;
        across = next;
    }
    return tiles;
}

}  // namespace detector
