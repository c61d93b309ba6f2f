#include "TiledDetection.h"

#include "TileInput.h"
#include "TileLayout.h"
#include "WeightedNms.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace detector {
namespace {

// Whether a face found in `tile` may be kept: on the finer levels, not when it reaches past an
// edge of the tile that lies inside the picture.
bool keptByTile(const FaceCandidate& f, const Tile& t, int width, int height) {
    if (t.keepFacesAcrossEdges) return true;
    if (t.x > 0 && f.x0 < t.x) return false;
    if (t.y > 0 && f.y0 < t.y) return false;
    if (t.x + t.side < width && f.x1 > t.x + t.side) return false;
    if (t.y + t.side < height && f.y1 > t.y + t.side) return false;
    return true;
}

}  // namespace

std::vector<FaceCandidate> detectFaces(const BlazeFace& network, const BgrPicture& picture, RunStop* stop) {
    const int side = BlazeFace::kInputSide;
    std::vector<float> input(BlazeFace::kInputValues);
    std::vector<FaceCandidate> found;
    for (const Tile& tile : tileLayout(picture.width, picture.height)) {
        if (stop && stop->requested()) throw std::runtime_error("the detection was stopped");
        // The part of the tile inside the picture, scaled into the network input; the rest of the
        // input stays black.
        PixelRect from;
        from.x = std::max(tile.x, 0);
        from.y = std::max(tile.y, 0);
        from.width = std::min(tile.x + tile.side, picture.width) - from.x;
        from.height = std::min(tile.y + tile.side, picture.height) - from.y;
        const double scale = static_cast<double>(side) / tile.side;
        const auto at = [&](int v) { return std::clamp(static_cast<int>(std::lround(v * scale)), 0, side); };
        PixelRect into;
        into.x = at(from.x - tile.x);
        into.y = at(from.y - tile.y);
        into.width = at(from.x + from.width - tile.x) - into.x;
        into.height = at(from.y + from.height - tile.y) - into.y;
        if (from.empty() || into.empty()) continue;
        if (!fillNetworkInput(picture, from, into, side, input.data()))
            throw std::runtime_error("a tile could not be scaled");

        // Back from network coordinates (0..1 of the input) to pixels of the picture.
        const double sx = static_cast<double>(from.width) / into.width;
        const double sy = static_cast<double>(from.height) / into.height;
        const auto px = [&](float u) { return static_cast<float>(from.x + (u * side - into.x) * sx); };
        const auto py = [&](float v) { return static_cast<float>(from.y + (v * side - into.y) * sy); };
        for (FaceCandidate f : network.detect(input.data(), stop)) {
            f.x0 = px(f.x0);
            f.x1 = px(f.x1);
            f.y0 = py(f.y0);
            f.y1 = py(f.y1);
            for (Point& k : f.keypoints) k = {px(k.x), py(k.y)};
            if (keptByTile(f, tile, picture.width, picture.height)) found.push_back(f);
        }
    }
    return dropPartsOfLargerFaces(weightedNms(std::move(found)));
}

}  // namespace detector
