/*
 * Rewrites the colour bytes in place, leaving alpha and opaque pixels as they are.
 */
#include "host/StraightAlpha.h"

namespace headless {

void unpremultiply(uint8_t* rgba, size_t pixelCount) {
    for (size_t i = 0; i < pixelCount; ++i, rgba += 4) {
        const unsigned a = rgba[3];
        if (a == 255) continue;
        for (int c = 0; c < 3; ++c) {
            // Adding a / 2 rounds: colour 50 at alpha 100 gives (12750 + 50) / 100 = 128.
            const unsigned straight = a ? (rgba[c] * 255u + a / 2) / a : 0u;
            rgba[c] = static_cast<uint8_t>(straight > 255u ? 255u : straight);
        }
    }
}

}  // namespace headless
