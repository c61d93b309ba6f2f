// A picture the detector reads and does not own: packed 8-bit pixels in B, G, R order, rows top
// first, `step` bytes apart.
#pragma once

#include <cstddef>

namespace detector {

struct BgrPicture {
    const unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    size_t step = 0;
};

}  // namespace detector
