#include "brand/LogoPicture.h"

#include "platform/Platform.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

namespace brand {

int reductionFactor(int width, int height) {
    int f = 1;
    while (width / f > 2048 || height / f > 2048) ++f;
    return f;
}

LogoPicture reduceAndPremultiply(const uint8_t* rgba, int width, int height) {
    LogoPicture out;
    if (!rgba || width <= 0 || height <= 0) return out;
    const int f = reductionFactor(width, height);
    out.width = std::max(1, width / f);
    out.height = std::max(1, height / f);
    out.aspect = static_cast<float>(width) / static_cast<float>(height);
    out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
    for (int y = 0; y < out.height; ++y) {
        const int y1 = std::min(height, (y + 1) * f);
        for (int x = 0; x < out.width; ++x) {
            const int x1 = std::min(width, (x + 1) * f);
            double r = 0, g = 0, b = 0, a = 0;
            int count = 0;
            for (int sy = y * f; sy < y1; ++sy)
                for (int sx = x * f; sx < x1; ++sx) {
                    const uint8_t* p = &rgba[(static_cast<size_t>(sy) * width + sx) * 4];
                    const double alpha = p[3] / 255.0;
                    r += p[0] * alpha;
                    g += p[1] * alpha;
                    b += p[2] * alpha;
                    a += p[3];
                    ++count;
                }
            uint8_t* o = &out.rgba[(static_cast<size_t>(y) * out.width + x) * 4];
            auto put = [&](double sum) { return static_cast<uint8_t>(std::min(255.0, sum / count + 0.5)); };
            o[0] = put(r);
            o[1] = put(g);
            o[2] = put(b);
            o[3] = put(a);
        }
    }
    return out;
}

namespace {

// The JPEG decoder writes a Huffman table's symbols into arrays of 256 without checking their
// count, so a table announcing more would overwrite memory. Every place that could start such a
// table (a marker 0xFF 0xC4 anywhere in the file, read as the decoder reads it) is checked; a
// table with more than 256 symbols means the picture is refused.
bool jpegHuffmanTablesFit(const uint8_t* bytes, size_t size) {
    if (size < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8) return true;  // not a JPEG file
    auto at = [&](size_t i) -> int { return i < size ? bytes[i] : 0; };  // the decoder reads 0 past the end
    for (size_t marker = 2; marker + 1 < size; ++marker) {
        if (bytes[marker] != 0xFF || bytes[marker + 1] != 0xC4) continue;
        size_t p = marker + 2;
        long left = ((at(p) << 8) | at(p + 1)) - 2;
        p += 2;
        while (left > 0 && p < size) {
            long count = 0;
            for (int i = 0; i < 16; ++i) count += at(p + 1 + i);
            if (count > 256) return false;
            p += 17 + static_cast<size_t>(count);
            left -= 17 + count;
        }
    }
    return true;
}

}  // namespace

LogoPicture decodeLogo(const uint8_t* bytes, size_t size) {
    if (!bytes || size == 0 || size > static_cast<size_t>(kMaxLogoFileBytes)) return {};
    if (!jpegHuffmanTablesFit(bytes, size)) return {};
    const int length = static_cast<int>(size);
    int w = 0, h = 0, channels = 0;
    // The header first: a small file may declare an enormous picture.
    if (!stbi_info_from_memory(bytes, length, &w, &h, &channels)) return {};
    if (w <= 0 || h <= 0 || w > kMaxLogoSide || h > kMaxLogoSide || static_cast<int64_t>(w) * h > kMaxLogoPixels)
        return {};
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load_from_memory(bytes, length, &w, &h, &channels, 4),
                                                     stbi_image_free);
    if (!pixels || w <= 0 || h <= 0) return {};
    return reduceAndPremultiply(pixels.get(), w, h);
}

namespace {

LogoPicture readLogoFile(const std::string& utf8Path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(platform::openFile(utf8Path, "rb"), std::fclose);
    if (!file) return {};
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return {};
    const long size = std::ftell(file.get());
    if (size < 1 || size > kMaxLogoFileBytes) return {};
    std::fseek(file.get(), 0, SEEK_SET);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return {};
    return decodeLogo(bytes.data(), bytes.size());
}

}  // namespace

LogoPicture loadLogoFile(const std::string& utf8Path) {
    // A picture that does not fit in memory is no logo.
    try {
        return readLogoFile(utf8Path);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

}  // namespace brand
