/*
 * Makes the textures and the framebuffer used around a plugin call, and needs a current GL context
 * with its functions loaded. makeHostTarget() builds the surface to draw into.
 * InputTexture::upload() flips a picture to GL's bottom-first order, puts it in the lower left
 * corner of a larger texture and refreshes the record that describes both sizes.
 */
#include "host/HostTextures.h"

#include "host/Failure.h"

#include <cstring>

namespace host {
namespace {

// The smallest power of two that is not below v: 1921 gives 2048, and 1 or less gives 1.
int nextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

}  // namespace

std::vector<unsigned char> flippedRows(const std::vector<unsigned char>& rgba, int width, int height) {
    std::vector<unsigned char> flipped(rgba.size());
    const size_t row = static_cast<size_t>(width) * 4;
    // With height 3, output row 0 is copied from row 2, row 1 from itself and row 2 from row 0.
    for (int y = 0; y < height; ++y) std::memcpy(&flipped[row * y], &rgba[row * (height - 1 - y)], row);
    return flipped;
}

HostTarget makeHostTarget(int width, int height) {
    HostTarget t;
    t.width = width;
    t.height = height;
    glGenTextures(1, &t.texture);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &t.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) throw Failure("cannot make the host framebuffer");
    return t;
}

void InputTexture::upload(const Picture& p) {
    // Storage is made anew only when the picture size changes; otherwise the same texture is
    // refilled.
    if (p.width != width_ || p.height != height_) {
        if (texture_) glDeleteTextures(1, &texture_);
        width_ = p.width;
        height_ = p.height;
        // The added 1 keeps the texture strictly larger even for a power of two: 1024 becomes
        // 2048, not 1024. Sampling must therefore scale coordinates by picture size over texture
        // size.
        hwWidth_ = nextPowerOfTwo(width_ + 1);
        hwHeight_ = nextPowerOfTwo(height_ + 1);
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, hwWidth_, hwHeight_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    const std::vector<unsigned char> bottomUp = flippedRows(p.rgba, p.width, p.height);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, p.width, p.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // Puts back GL's default alignment, since this is context state that other uploads share.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    record_ = {static_cast<uint32_t>(width_), static_cast<uint32_t>(height_), static_cast<uint32_t>(hwWidth_),
               static_cast<uint32_t>(hwHeight_), texture_};
}

}  // namespace host
