/*
 * Loads, saves, resamples, cuts and draws on pictures held as packed 8-bit B, G, R pixels. The
 * image library works in R, G, B, so red and blue are swapped once on the way in and once on the
 * way out, and the code between sees one order. Cropping, pasting and drawing clip to the picture
 * first and then touch pixels without further checks. The image library's functions are compiled
 * here as static, which keeps them from clashing with another copy in the same program.
 */
#include "Picture.h"

#include <algorithm>
#include <cstring>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>

namespace detector_tools {
namespace {

// Its own inverse, so it serves both reading and writing.
void swapRedBlue(std::vector<unsigned char>& pixels) {
    for (size_t i = 0; i + 2 < pixels.size(); i += 3) std::swap(pixels[i], pixels[i + 2]);
}

}  // namespace

// Negative sizes become 0. The product is computed as size_t so that a large picture doesn't
// overflow int.
Picture::Picture(int w, int h, Bgr fill) : width(std::max(w, 0)), height(std::max(h, 0)) {
    pixels.resize(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < pixels.size(); i += 3) {
        pixels[i] = fill.b;
        pixels[i + 1] = fill.g;
        pixels[i + 2] = fill.r;
    }
}

Picture readPicture(const std::string& path) {
    int w = 0, h = 0, channels = 0;
    // Asking for 3 channels makes grey pictures and those with alpha arrive as RGB too; `channels`
    // merely receives the file's own count. A failed load returns an empty picture, not an error.
    unsigned char* rgb = stbi_load(path.c_str(), &w, &h, &channels, 3);
    Picture p;
    if (!rgb) return p;
    p.width = w;
    p.height = h;
    p.pixels.assign(rgb, rgb + static_cast<size_t>(w) * h * 3);
    stbi_image_free(rgb);
    swapRedBlue(p.pixels);
    return p;
}

bool writePng(const std::string& path, const Picture& picture) {
    if (picture.empty()) return false;
    // Swaps a copy, as the caller's picture must stay in B, G, R order.
    std::vector<unsigned char> rgb = picture.pixels;
    swapRedBlue(rgb);
    return stbi_write_png(path.c_str(), picture.width, picture.height, 3, rgb.data(),
                          static_cast<int>(picture.step())) != 0;
}

Picture scaled(const Picture& picture, int width, int height) {
    if (width <= 0 || height <= 0 || picture.empty()) return {};
    Picture out(width, height);
    // One shrinking side is enough to choose the box filter, which averages the covered pixels;
    // the triangle filter interpolates when neither side shrinks. The linear colour space setting
    // means the bytes are averaged as stored, without gamma conversion.
    const bool shrinking = width < picture.width || height < picture.height;
    stbir_resize_uint8_generic(picture.pixels.data(), picture.width, picture.height, static_cast<int>(picture.step()),
                               out.pixels.data(), width, height, static_cast<int>(out.step()), 3,
                               STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP,
                               shrinking ? STBIR_FILTER_BOX : STBIR_FILTER_TRIANGLE, STBIR_COLORSPACE_LINEAR, nullptr);
    return out;
}

// Returns only the part inside the picture, which can be smaller than asked: x = -10 and width =
// 30 on a picture 100 wide give columns 0 to 19. The far edges are clamped to no less than the
// near ones, so a negative size yields 0.
Picture cropped(const Picture& picture, int x, int y, int width, int height) {
    const int x0 = std::clamp(x, 0, picture.width), y0 = std::clamp(y, 0, picture.height);
    const int x1 = std::clamp(x + width, x0, picture.width), y1 = std::clamp(y + height, y0, picture.height);
    Picture out(x1 - x0, y1 - y0);
    for (int row = 0; row < out.height; ++row)
        std::memcpy(out.at(0, row), picture.at(x0, y0 + row), out.step());
    return out;
}

// Parts of `from` that fall outside `into` are skipped. With x = -5 the copy starts at column 0 of
// `into` and column 0 - (-5) = 5 of `from`.
void paste(const Picture& from, Picture& into, int x, int y) {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + from.width, into.width), y1 = std::min(y + from.height, into.height);
    if (x1 <= x0 || y1 <= y0) return;
    for (int row = y0; row < y1; ++row)
        std::memcpy(into.at(x0, row), from.at(x0 - x, row - y), static_cast<size_t>(x1 - x0) * 3);
}

namespace {
// The right and bottom edges are exclusive; a rectangle wholly outside leaves both loops without a
// step.
void fillRect(Picture& p, int x0, int y0, int x1, int y1, Bgr c) {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, p.width), y1 = std::min(y1, p.height);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            unsigned char* px = p.at(x, y);
            px[0] = c.b, px[1] = c.g, px[2] = c.r;
        }
}
}  // namespace

// Four bars, top, bottom, left and right, that overlap at the corners. The thickness grows inwards
// as long as it doesn't exceed the sides, so the outline stays within the given box. A thickness
// below 1 is drawn as 1.
void drawRectangle(Picture& picture, int x, int y, int width, int height, Bgr colour, int thickness) {
    const int t = std::max(thickness, 1);
    fillRect(picture, x, y, x + width, y + t, colour);
    fillRect(picture, x, y + height - t, x + width, y + height, colour);
    fillRect(picture, x, y, x + t, y + height, colour);
    fillRect(picture, x + width - t, y, x + width, y + height, colour);
}

// The loops cover the bounding square cut to the picture, and the squared distance test needs no
// square root. Pixels exactly `radius` away are included, so a radius of 2 spans 5 pixels, a
// radius of 0 colours one and a negative radius none.
void drawDisc(Picture& picture, int cx, int cy, int radius, Bgr colour) {
    for (int y = std::max(cy - radius, 0); y <= std::min(cy + radius, picture.height - 1); ++y)
        for (int x = std::max(cx - radius, 0); x <= std::min(cx + radius, picture.width - 1); ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) {
                unsigned char* px = picture.at(x, y);
                px[0] = colour.b, px[1] = colour.g, px[2] = colour.r;
            }
}

}  // namespace detector_tools
