// A rendered line of text: coverage bytes, row-major, top row first, 0 empty and 255 full.
#pragma once

#include <cstdint>
#include <vector>

namespace text {

struct TextImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height
};

// Shrinks an image wider than targetWidth to exactly targetWidth columns by box averaging, keeping
// its height and centring the shrunk rows vertically (the rest is zero). Narrower images are
// returned unchanged.
TextImage shrinkToWidth(const TextImage& image, int targetWidth);

}  // namespace text
