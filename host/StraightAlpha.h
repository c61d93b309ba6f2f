// Premultiplied RGBA8 (what a module draws) to straight alpha (what PNG stores).
#pragma once

#include <cstddef>
#include <cstdint>

namespace headless {

// Divides each pixel's colour by its alpha, rounding to nearest and capping at 255; a fully
// transparent pixel becomes transparent black.
void unpremultiply(uint8_t* rgba, size_t pixelCount);

}  // namespace headless
