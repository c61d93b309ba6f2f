/*
 * Reduces an over-wide line by averaging, scaling both axes by the same factor so that letters
 * roughly keep their proportions.
 */
#include "text/TextImage.h"

#include <algorithm>

namespace text {

TextImage shrinkToWidth(const TextImage& image, int targetWidth) {
    const int W = image.width;
    const int H = image.height;
    if (W <= targetWidth || targetWidth <= 0) return image;

    // Below 1 here, since the early return leaves only W > targetWidth > 0. For an 8 x 10 image
    // shrunk to 3 columns it is 0.375, so m = 3 rows are filled, starting at row 3.
    const float f = static_cast<float>(targetWidth) / static_cast<float>(W);
    const int m = std::max(1, static_cast<int>(static_cast<float>(H) * f));
    const int top = (H - m) / 2;
    // Source span [first, end) of output index i along an axis of n source texels.
    auto span = [f](int i, int n, int& first, int& end) {
        // Neighbouring spans share their boundary and differ in size by rounding: 8 texels into 3
        // give [0, 2), [2, 5) and [5, 8).
        first = static_cast<int>(static_cast<float>(i) / f);
        end = std::min(n, std::max(static_cast<int>(static_cast<float>(i + 1) / f), first + 1));
    };

    TextImage out;
    out.width = targetWidth;
    out.height = H;
    out.pixels.assign(static_cast<size_t>(targetWidth) * static_cast<size_t>(H), 0);
    for (int y = 0; y < m && top + y < H; ++y) {
        int y0, y1;
        span(y, H, y0, y1);
        for (int x = 0; x < targetWidth; ++x) {
            int x0, x1;
            span(x, W, x0, x1);
            uint64_t sum = 0;
            int64_t count = 0;
            for (int sy = y0; sy < y1; ++sy) {
                const uint8_t* row = image.pixels.data() + static_cast<size_t>(sy) * static_cast<size_t>(W);
                for (int sx = x0; sx < x1; ++sx) sum += row[sx];
                count += std::max(0, x1 - x0);
            }
            out.pixels[static_cast<size_t>(top + y) * static_cast<size_t>(targetWidth) + static_cast<size_t>(x)] =
                count > 0 ? static_cast<uint8_t>(sum / static_cast<uint64_t>(count)) : 0;
        }
    }
    return out;
}

}  // namespace text
