// Pictures for the detector's tool, benchmark and tests: read and written with stb, scaled
// with stb's resize, cut, pasted and drawn on. Pixels are packed 8-bit B, G, R, as the
// detector takes them.
#pragma once

#include "face/detector/BgrPicture.h"

#include <string>
#include <vector>

namespace detector_tools {

struct Bgr {
    unsigned char b, g, r;
};

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;  // width x height x 3, rows packed

    Picture() = default;
    Picture(int w, int h, Bgr fill = {0, 0, 0});
    bool empty() const { return pixels.empty(); }
    size_t step() const { return static_cast<size_t>(width) * 3; }
    unsigned char* at(int x, int y) { return pixels.data() + y * step() + static_cast<size_t>(x) * 3; }
    const unsigned char* at(int x, int y) const { return pixels.data() + y * step() + static_cast<size_t>(x) * 3; }
    detector::BgrPicture view() const { return {pixels.data(), width, height, step()}; }
};

// Empty when the file cannot be read as a picture.
Picture readPicture(const std::string& path);
// PNG; false when it cannot be written.
bool writePng(const std::string& path, const Picture& picture);

// The picture scaled to width x height: a box filter when shrinking, a triangle filter when
// enlarging. Empty when either size is not positive.
Picture scaled(const Picture& picture, int width, int height);
// The part of the picture inside the rectangle (clipped to the picture).
Picture cropped(const Picture& picture, int x, int y, int width, int height);
// Copies `from` into `into` with its top-left corner at (x, y), clipped to `into`.
void paste(const Picture& from, Picture& into, int x, int y);

// An outline `thickness` pixels wide, clipped to the picture.
void drawRectangle(Picture& picture, int x, int y, int width, int height, Bgr colour, int thickness);
// A filled disc, clipped to the picture.
void drawDisc(Picture& picture, int cx, int cy, int radius, Bgr colour);

}  // namespace detector_tools
