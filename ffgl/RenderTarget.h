// A colour texture with its framebuffer. RGBA8 textures hold unsigned bytes, every other internal
// format floats; filtering is linear and edges clamp. `release` deletes both objects (with the
// context current); the destructor makes no GL call.
#pragma once

#include <GL/glew.h>

namespace ffgl {

class RenderTarget {
public:
    RenderTarget() = default;
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // Fails when a target already exists, the size is not positive or the framebuffer is
    // incomplete (nothing is kept then). Leaves the caller's bindings as they were.
    bool create(int width, int height, GLenum internalFormat);
    void release();

    bool ready() const { return framebuffer_ != 0; }
    GLuint texture() const { return texture_; }
    GLuint framebuffer() const { return framebuffer_; }
    int width() const { return width_; }
    int height() const { return height_; }
    GLenum format() const { return format_; }

    // Clears the whole target to a colour (binds and restores the framebuffer and clear colour).
    void clear(float r = 0, float g = 0, float b = 0, float a = 0);

private:
    GLuint texture_ = 0;
    GLuint framebuffer_ = 0;
    int width_ = 0;
    int height_ = 0;
    GLenum format_ = 0;
};

}  // namespace ffgl
