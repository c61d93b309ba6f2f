// A colour texture with its framebuffer. RGBA8 textures hold unsigned bytes, every other internal
// format floats; filtering is linear and edges clamp. Movable, not copyable; `release` deletes both
// objects (with the context current); the destructor makes no GL call.
#pragma once

#include "ffgl/GlObject.h"

#include <GL/glew.h>

#include <utility>

namespace ffgl {

class RenderTarget {
public:
    RenderTarget() = default;
    RenderTarget(RenderTarget&& other) noexcept { *this = std::move(other); }
    RenderTarget& operator=(RenderTarget&& other) noexcept {
        std::swap(texture_, other.texture_);  // the other owner releases what this one held
        std::swap(framebuffer_, other.framebuffer_);
        std::swap(width_, other.width_);
        std::swap(height_, other.height_);
        std::swap(format_, other.format_);
        return *this;
    }
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // Fails when a target already exists, the size is not positive or the framebuffer is
    // incomplete (nothing is kept then). Leaves the caller's bindings as they were.
    bool create(int width, int height, GLenum internalFormat);
    void release();

    bool ready() const { return framebuffer_.ready(); }
    GLuint texture() const { return texture_.id(); }
    GLuint framebuffer() const { return framebuffer_.id(); }
    int width() const { return width_; }
    int height() const { return height_; }
    GLenum format() const { return format_; }

    // Clears the whole target to a colour (binds and restores the framebuffer and clear colour).
    void clear(float r = 0, float g = 0, float b = 0, float a = 0);

private:
    GlTexture texture_;
    GlFramebuffer framebuffer_;
    int width_ = 0;
    int height_ = 0;
    GLenum format_ = 0;
};

}  // namespace ffgl
