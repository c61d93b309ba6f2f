/*
 * Resamples a rectangle of a picture into part of a square float image in two separable passes.
 * For each axis a table is built first, listing which source pixels feed each target pixel and
 * with what weight. The first pass shrinks or stretches every source row across into an
 * intermediate buffer, and the second blends those rows down while converting to RGB and the
 * network's range. The axes are independent, so one may shrink while the other enlarges.
 */
#include "TileInput.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace detector {
namespace {

// The source pixels that make one target pixel along one axis, and their weights (summing to 1).
struct Tap {
    int source;
    float weight;
};

struct AxisTaps {
    std::vector<Tap> taps;
    // Holds one entry more than there are targets; the last is the end of the final target's taps.
    std::vector<int> first;  // taps of target i: [first[i], first[i + 1])
};

// Shrinking 5 pixels to 2 gives a scale of 2.5: target 0 takes sources 0, 1, 2 with weights 0.4,
// 0.4, 0.2, and target 1 takes 2, 3, 4 with 0.2, 0.4, 0.4. Enlarging 2 to 4 puts target 1 at
// centre 0.25, so it takes sources 0 and 1 with weights 0.75 and 0.25.
AxisTaps axisTaps(int sourceLength, int targetLength) {
    AxisTaps a;
    a.first.reserve(targetLength + 1);
    const double scale = static_cast<double>(sourceLength) / targetLength;
    for (int i = 0; i < targetLength; ++i) {
        a.first.push_back(static_cast<int>(a.taps.size()));
        if (scale >= 1) {
            // Area: the source span [lo, hi) this target pixel covers.
            const double lo = i * scale, hi = std::min((i + 1) * scale, static_cast<double>(sourceLength));
            for (int s = static_cast<int>(lo); s < hi; ++s) {
                const double w = std::min(hi, s + 1.0) - std::max(lo, static_cast<double>(s));
                // Rounding in i * scale can leave a sliver of a neighbouring pixel; it is dropped
                // instead of becoming a tap of no effect.
                if (w > 1e-9) a.taps.push_back({s, static_cast<float>(w / scale)});
            }
        } else {
            // Linear between the two nearest pixel centres, clamped at the edges.
            const double centre = (i + 0.5) * scale - 0.5;
            // The centre can be negative (-0.25 for the first target of 2 to 4), where a plain
            // cast would round up to 0 and make the fraction negative. With floor, both neighbours
            // clamp to pixel 0 and one full-weight tap results.
            const int s0 = static_cast<int>(std::floor(centre));
            const float f = static_cast<float>(centre - s0);
            const int a0 = std::clamp(s0, 0, sourceLength - 1), a1 = std::clamp(s0 + 1, 0, sourceLength - 1);
            if (a0 == a1) {
                a.taps.push_back({a0, 1.0f});
            } else {
                a.taps.push_back({a0, 1.0f - f});
                a.taps.push_back({a1, f});
            }
        }
    }
    a.first.push_back(static_cast<int>(a.taps.size()));
    return a;
}

}  // namespace

bool fillNetworkInput(const BgrPicture& picture, PixelRect from, PixelRect into, int side, float* input) {
    // Byte value 0 maps to -1, so the padding looks like black pixels. It is filled before the
    // checks so that a refused call leaves no values of an earlier tile behind.
    std::fill(input, input + static_cast<size_t>(side) * side * 3, -1.0f);  // black
    // These bounds are what keeps the unchecked tap reads inside the picture and the writes inside
    // the square.
    if (from.empty() || into.empty() || from.x < 0 || from.y < 0 || from.x + from.width > picture.width ||
        from.y + from.height > picture.height || into.x < 0 || into.y < 0 || into.x + into.width > side ||
        into.y + into.height > side)
        return false;

    const AxisTaps across = axisTaps(from.width, into.width);
    const AxisTaps down = axisTaps(from.height, into.height);

    // Each source row scaled across, in B, G, R order, 0..255.
    const size_t rowValues = static_cast<size_t>(into.width) * 3;
    // Kept as floats so that nothing is rounded between the two passes.
    std::vector<float> rows(rowValues * from.height);
    for (int y = 0; y < from.height; ++y) {
        // The rectangle's offset is added here because tap sources count from the rectangle's own
        // edge.
        const unsigned char* source = picture.pixels + (from.y + y) * picture.step + static_cast<size_t>(from.x) * 3;
        float* out = rows.data() + y * rowValues;
        for (int x = 0; x < into.width; ++x) {
            float b = 0, g = 0, r = 0;
            for (int t = across.first[x]; t < across.first[x + 1]; ++t) {
                const unsigned char* p = source + 3 * across.taps[t].source;
                const float w = across.taps[t].weight;
                b += w * p[0];
                g += w * p[1];
                r += w * p[2];
            }
            out[3 * x] = b;
            out[3 * x + 1] = g;
            out[3 * x + 2] = r;
        }
    }

    // Then down, into the input as RGB scaled to -1..1.
    std::vector<float> sum(rowValues);
    for (int y = 0; y < into.height; ++y) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (int t = down.first[y]; t < down.first[y + 1]; ++t) {
            const float* row = rows.data() + down.taps[t].source * rowValues;
            const float w = down.taps[t].weight;
            for (size_t i = 0; i < rowValues; ++i) sum[i] += w * row[i];
        }
        float* out = input + (static_cast<size_t>(into.y + y) * side + into.x) * 3;
        for (int x = 0; x < into.width; ++x) {
            // Red is the third value of a source pixel but the first of an input pixel; 255
            // becomes 1.
            out[3 * x] = sum[3 * x + 2] / 127.5f - 1.0f;
            out[3 * x + 1] = sum[3 * x + 1] / 127.5f - 1.0f;
            out[3 * x + 2] = sum[3 * x] / 127.5f - 1.0f;
        }
    }
    return true;
}

}  // namespace detector
