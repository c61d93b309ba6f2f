/*
 * Works out fitted sizes by comparing aspects through 64-bit cross products, then rounding the
 * side that changes to the nearest pixel. letterbox() grows the pixel buffer to the viewport's
 * aspect, while fitInside() only computes a rectangle.
 */
#include "host/Letterbox.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host {

bool letterbox(int& width, int& height, std::vector<uint8_t>& rgba, int viewWidth, int viewHeight) {
    constexpr int64_t kMaxSide = 16384;
    if (width <= 0 || height <= 0 || viewWidth <= 0 || viewHeight <= 0) return false;
    if (rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) return false;
    // The padded size: the picture's longer side relative to the viewport stays, the other grows.
    int64_t w = width, h = height;
    // A 100x100 picture for 1920x1080 compares 108000 with 192000, so the width grows to 178 and
    // the height stays.
    if (static_cast<int64_t>(width) * viewHeight > static_cast<int64_t>(height) * viewWidth)
        h = std::llround(static_cast<double>(width) * viewHeight / viewWidth);
    else
        w = std::llround(static_cast<double>(height) * viewWidth / viewHeight);
    if (w > kMaxSide || h > kMaxSide) return false;
    if (w == width && h == height) return true;
    std::vector<uint8_t> padded(static_cast<size_t>(w * h * 4), 0);
    for (size_t i = 3; i < padded.size(); i += 4) padded[i] = 255;
    // An odd remainder puts the extra pixel after the picture: 77 spare columns become 38 before
    // and 39 after.
    const int64_t x0 = (w - width) / 2, y0 = (h - height) / 2;
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(&padded[static_cast<size_t>(((y0 + y) * w + x0) * 4)], &rgba[row * y], row);
    // Size and pixels change together, after the last refusal, so false leaves all three
    // untouched.
    rgba.swap(padded);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

FitRect fitInside(int width, int height, int boxWidth, int boxHeight) {
    if (width <= 0 || height <= 0 || boxWidth <= 0 || boxHeight <= 0) return {0, 0, std::max(boxWidth, 0), std::max(boxHeight, 0)};
    int64_t w = boxWidth, h = boxHeight;
    // 1920x1080 in a 1000x1000 box is the wider one: full width, height 562.5 rounded to 563, y
    // 218.
    if (static_cast<int64_t>(width) * boxHeight > static_cast<int64_t>(height) * boxWidth)
        h = std::max<int64_t>(1, std::llround(static_cast<double>(boxWidth) * height / width));
    else
        w = std::max<int64_t>(1, std::llround(static_cast<double>(boxHeight) * width / height));
    return {static_cast<int>((boxWidth - w) / 2), static_cast<int>((boxHeight - h) / 2), static_cast<int>(w),
            static_cast<int>(h)};
}

}  // namespace host
