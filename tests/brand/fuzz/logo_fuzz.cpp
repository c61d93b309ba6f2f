// Feeds one input to the logo decoder, and to the reduction with premultiplication as straight
// RGBA pixels of a size taken from its first bytes. Checks what every result must be: no side
// above 2048 and colour never above coverage.
#include "brand/LogoPicture.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void checkPicture(const brand::LogoPicture& picture) {
    if (!picture.ok()) return;
    if (picture.width > 2048 || picture.height > 2048 ||
        picture.rgba.size() != static_cast<size_t>(picture.width) * picture.height * 4)
        std::abort();
    for (size_t i = 0; i < picture.rgba.size(); i += 4) {
        const uint8_t a = picture.rgba[i + 3];
        if (picture.rgba[i] > a || picture.rgba[i + 1] > a || picture.rgba[i + 2] > a) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    checkPicture(brand::decodeLogo(data, size));

    // Straight pixels: width 1..4400 (past 2048, so the reduction boxes several texels and runs
    // past the edge), height 1..8, the input repeated to fill them.
    if (size < 4) return 0;
    const int width = 1 + (data[0] | (data[1] << 8)) % 4400;
    const int height = 1 + data[2] % 8;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = data[3 + i % (size - 3)];
    const brand::LogoPicture reduced = brand::reduceAndPremultiply(pixels.data(), width, height);
    checkPicture(reduced);
    const int factor = brand::reductionFactor(width, height);
    if (reduced.width != std::max(1, width / factor) || reduced.height != std::max(1, height / factor)) std::abort();
    return 0;
}
