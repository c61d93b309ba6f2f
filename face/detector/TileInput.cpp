#include "TileInput.h"

#include <cstring>

#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>

namespace detector {

bool fillNetworkInput(const BgrPicture& picture, PixelRect from, PixelRect into, int side, unsigned char* scratch,
                      float* input) {
    const size_t rowBytes = static_cast<size_t>(side) * 3;
    std::memset(scratch, 0, rowBytes * side);
    const unsigned char* source = picture.pixels + from.y * picture.step + static_cast<size_t>(from.x) * 3;
    unsigned char* target = scratch + into.y * rowBytes + static_cast<size_t>(into.x) * 3;
    const bool shrinking = from.width > into.width || from.height > into.height;
    if (!stbir_resize_uint8_generic(source, from.width, from.height, static_cast<int>(picture.step), target,
                                    into.width, into.height, static_cast<int>(rowBytes), 3, STBIR_ALPHA_CHANNEL_NONE,
                                    0, STBIR_EDGE_CLAMP, shrinking ? STBIR_FILTER_BOX : STBIR_FILTER_TRIANGLE,
                                    STBIR_COLORSPACE_LINEAR, nullptr))
        return false;
    const size_t pixels = static_cast<size_t>(side) * side;
    for (size_t i = 0; i < pixels; ++i) {
        const unsigned char* bgr = scratch + 3 * i;
        float* rgb = input + 3 * i;
        rgb[0] = bgr[2] / 127.5f - 1.0f;
        rgb[1] = bgr[1] / 127.5f - 1.0f;
        rgb[2] = bgr[0] / 127.5f - 1.0f;
    }
    return true;
}

}  // namespace detector
