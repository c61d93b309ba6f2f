/*
 * Computes each pixel from its coordinates in integer steps, then scales all four channels by the
 * same alpha.
 */
#include "TestPicture.h"

namespace orvtest {

std::vector<uint8_t> colourPicture(int w, int h, int checker, const PictureAlpha& alpha, int flatBlue) {
    std::vector<uint8_t> p(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float a = alpha ? alpha(x, y) : 1.0f;
            // With checker 8, pixel (8, 0) gets 150 and (8, 8) is back at 90.
            const int blue = checker > 0 ? 90 + 60 * ((x / checker + y / checker) % 2) : flatBlue;
            uint8_t* q = &p[(static_cast<size_t>(y) * w + x) * 4];
            // Integer division comes first: w = 4 gives red 40, 85, 130, 175 before alpha, never
            // reaching 220.
            q[0] = static_cast<uint8_t>((40 + 180 * x / w) * a);
            q[1] = static_cast<uint8_t>((30 + 160 * y / h) * a);
            q[2] = static_cast<uint8_t>(blue * a);
            q[3] = static_cast<uint8_t>(255 * a);
        }
    return p;
}

}  // namespace orvtest
