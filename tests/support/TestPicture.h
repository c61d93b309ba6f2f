// The colour picture the tests and benchmarks feed the effects: RGBA8, premultiplied, rows from
// the bottom. Red rises to the right, green with the row, blue is a checker (or flat), and the
// straight alpha comes from a function of the pixel (opaque without one).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace orvtest {

// `checker`: the edge of the blue checker's squares in pixels, or 0 for `flatBlue` everywhere;
// `alpha`: 0..1 per pixel, multiplied in (none: opaque).
using PictureAlpha = std::function<float(int x, int y)>;
std::vector<uint8_t> colourPicture(int w, int h, int checker, const PictureAlpha& alpha = {}, int flatBlue = 120);

}  // namespace orvtest
