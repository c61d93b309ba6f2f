// A logo file decoded into premultiplied RGBA8, reduced by an integer factor to at most 2048
// texels per side. No GL here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brand {

struct LogoPicture {
    int width = 0;   // texture size after reduction
    int height = 0;
    float aspect = 1.0f;  // width / height of the picture before reduction
    std::vector<uint8_t> rgba;  // premultiplied, top row first
    bool ok() const { return width > 0 && height > 0; }
};

// Pictures larger than this are not decoded at all.
constexpr int kMaxLogoSide = 16384;
constexpr int64_t kMaxLogoPixels = 64 * 1000 * 1000;
constexpr int64_t kMaxLogoFileBytes = 67108863;

// Smallest integer factor that brings both sides to 2048 or less.
int reductionFactor(int width, int height);

// Premultiplies and box-reduces straight RGBA8 pixels (top row first) by the factor; boxes that
// run past the picture average only the pixels inside it.
LogoPicture reduceAndPremultiply(const uint8_t* rgba, int width, int height);

// Decodes PNG, JPEG, BMP, GIF or TGA bytes; a failed, empty or oversized picture gives !ok().
LogoPicture decodeLogo(const uint8_t* bytes, size_t size);

// Reads and decodes a file named by a UTF-8 path (1 byte to 64 MiB).
LogoPicture loadLogoFile(const std::string& utf8Path);

}  // namespace brand
