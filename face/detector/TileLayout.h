// Which square tiles of a picture the detector runs. One network input sees faces down to about
// 8 % of its side, so small faces need small tiles. The tiles form levels, finest first: each
// level covers the picture with overlapping squares (at least 20 % overlap), each coarser level
// with squares at most twice the size, up to squares as tall as the picture's short side. A face
// no larger than the overlap lies whole inside some tile of its level; a larger one is left to
// the next level. A small picture is seen whole, as one (padded) tile, and a picture with a short
// short side gets a single row of squares, so that the cheaper `Detection` budgets cost one or
// two network runs.
#pragma once

#include <vector>

namespace detector {

struct Tile {
    int x = 0, y = 0, side = 0;  // may reach past the picture (a padded single tile)
    // False on the finer levels: faces cut by an edge of this tile that lies inside the picture
    // are dropped there, because a coarser level sees them whole.
    bool keepFacesAcrossEdges = true;
};

struct TileLayoutLimits {
    int wholePictureSide = 384;  // a picture no longer than this is seen whole
    int oneRowSide = 480;        // a picture with a shorter side than this gets one row
    int finestSide = 320;        // otherwise the finest tiles are at most this large...
    int maxFinestTiles = 64;     // ...unless that would need more tiles than this
    int minSide = 128;           // tiles of a thin strip reach past it rather than shrink
};

std::vector<Tile> tileLayout(int width, int height, const TileLayoutLimits& limits = {});

}  // namespace detector
