// The framework tests' moving person: the tests' colour picture with a soft disc of full alpha,
// centred at (cx, cy) pixels with a radius of 0.3 of the height, on a half-transparent ground.
#pragma once

#include "TestPicture.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace fxtest {

inline std::vector<uint8_t> discPicture(int w, int h, float cx, float cy) {
    const float r = h * 0.3f;
    return orvtest::colourPicture(w, h, 5, [=](int x, int y) {
        const float d = std::hypot(x - cx, y - cy);
        return d < r ? 1.0f : d < r + 3.0f ? 1.0f - (d - r) / 3.0f * 0.6f : 0.4f;
    });
}

}  // namespace fxtest
