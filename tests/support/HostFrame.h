// A host's side of one frame, for tests that drive an effect object directly: an input texture,
// a host framebuffer with its viewport, and one processed frame as the kit's dispatcher runs it
// (the context handed back in the host's default state afterwards).
#pragma once

#include "ffgl/Plugin.h"

#include <GL/glew.h>

#include <cstdint>

namespace orvtest {

class HostFrame {
public:
    // A width x height host framebuffer (bound, viewport set) and a 1 x 1 opaque input of `rgba`.
    HostFrame(int width, int height, GLenum targetFormat = GL_RGBA8, const uint8_t rgba[4] = nullptr);
    ~HostFrame();
    HostFrame(const HostFrame&) = delete;
    HostFrame& operator=(const HostFrame&) = delete;

    // Replaces the input picture (RGBA8, bottom row first).
    void setInput(int width, int height, const uint8_t* rgba);
    // The same as a 32-bit float texture, which may hold any float, NaN and infinity included.
    void setInputFloat(int width, int height, const float* rgba);
    // One frame into the cleared host framebuffer; records whether the effect left the host's framebuffer and viewport bound.
    bool process(CFFGLPlugin& plugin);
    bool keptFramebufferAndViewport() const { return kept_; }

    GLuint framebuffer() const { return framebuffer_; }
    GLuint texture() const { return target_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    void upload(int width, int height, GLenum format, GLenum type, const void* pixels);

    GLuint target_ = 0, framebuffer_ = 0, input_ = 0;
    int width_, height_;
    int inputWidth_ = 1, inputHeight_ = 1;
    bool kept_ = false;
};

}  // namespace orvtest
