// One tile of a picture as the network takes it: the part of the picture inside the tile scaled
// into the network's square input (stb's resize: a box filter when shrinking, a triangle filter
// when enlarging), the rest of the input black, and the pixels turned into RGB floats from -1
// to 1, laid out NHWC.
#pragma once

#include "BgrPicture.h"

namespace detector {

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

// Fills `input` (side x side x 3 floats) from the part `from` of the picture, scaled into the
// part `into` of the square. Both rects must lie inside their pictures. `scratch` holds side x
// side x 3 bytes. Returns false when the scaling fails.
bool fillNetworkInput(const BgrPicture& picture, PixelRect from, PixelRect into, int side, unsigned char* scratch,
                      float* input);

}  // namespace detector
