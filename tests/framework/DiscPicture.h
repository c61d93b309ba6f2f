// The framework tests' moving person: an opaque colour gradient with a soft disc of full alpha,
// centred at (cx, cy) pixels with a radius of 0.3 of the height, on a half-transparent ground.
// RGBA8 premultiplied, bottom row first.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace fxtest {

inline std::vector<uint8_t> discPicture(int w, int h, float cx, float cy) {
    const float r = h * 0.3f;
    std::vector<uint8_t> p(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float d = std::hypot(x - cx, y - cy);
            const float a = d < r ? 1.0f : d < r + 3.0f ? 1.0f - (d - r) / 3.0f * 0.6f : 0.4f;
            uint8_t* q = &p[(static_cast<size_t>(y) * w + x) * 4];
            q[0] = static_cast<uint8_t>((40 + 180 * x / w) * a);
            q[1] = static_cast<uint8_t>((30 + 160 * y / h) * a);
            q[2] = static_cast<uint8_t>((90 + 60 * ((x / 5 + y / 5) % 2)) * a);
            q[3] = static_cast<uint8_t>(255 * a);
        }
    return p;
}

}  // namespace fxtest
