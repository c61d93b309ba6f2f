// One tile of a picture as the network takes it: the part of the picture inside the tile scaled
// into the network's square input, the rest of the input black, the pixels as RGB floats from
// -1 to 1 laid out NHWC. Shrinking averages the source area each input pixel covers (every
// source pixel counts, in proportion to its overlap); enlarging interpolates linearly between
// pixel centres. Scaling and conversion are one pass, straight into the input.
#pragma once

#include "BgrPicture.h"

namespace detector {

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

// Fills `input` (side x side x 3 floats) from the part `from` of the picture, scaled into the
// part `into` of the square. Returns false, leaving `input` black, unless both rects are
// non-empty and lie inside their pictures.
bool fillNetworkInput(const BgrPicture& picture, PixelRect from, PixelRect into, int side, float* input);

}  // namespace detector
