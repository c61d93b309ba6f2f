/*
 * Plays the host for one effect: it owns a framebuffer with its target texture and an input
 * texture, passes them to ProcessOpenGL, and checks what the effect leaves bound. A GL context
 * must be current from construction to destruction. Both setInput variants go through upload,
 * which also records the size that process later announces to the plugin.
 */
#include "HostFrame.h"

#include "ffgl/HostGLState.h"

namespace orvtest {

HostFrame::HostFrame(int width, int height, GLenum targetFormat, const uint8_t rgba[4]) : width_(width), height_(height) {
    glGenTextures(1, &target_);
    glBindTexture(GL_TEXTURE_2D, target_);
    // The null pointer allocates storage with undefined contents; process clears it before the
    // effect draws.
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(targetFormat), width, height, 0, GL_RGBA,
                 targetFormat == GL_RGBA8 ? GL_UNSIGNED_BYTE : GL_FLOAT, nullptr);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_, 0);
    glViewport(0, 0, width, height);
    glGenTextures(1, &input_);
    const uint8_t black[4] = {0, 0, 0, 255};
    setInput(1, 1, rgba ? rgba : black);
}

HostFrame::~HostFrame() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteTextures(1, &target_);
    glDeleteTextures(1, &input_);
}

void HostFrame::setInput(int width, int height, const uint8_t* rgba) {
    upload(width, height, GL_RGBA8, GL_UNSIGNED_BYTE, rgba);
}

void HostFrame::setInputFloat(int width, int height, const float* rgba) {
    upload(width, height, GL_RGBA32F, GL_FLOAT, rgba);
}

void HostFrame::upload(int width, int height, GLenum format, GLenum type, const void* pixels) {
    inputWidth_ = width;
    inputHeight_ = height;
    glBindTexture(GL_TEXTURE_2D, input_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, GL_RGBA, type, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The default minifying filter expects mipmaps; with only level 0 uploaded, the texture would
    // be incomplete without this.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
}

bool HostFrame::process(CFFGLPlugin& plugin) {
    const uint32_t w = static_cast<uint32_t>(inputWidth_), h = static_cast<uint32_t>(inputHeight_);
    FFGLTextureStruct texture{w, h, w, h, input_};
    FFGLTextureStruct* inputs[] = {&texture};
    ProcessOpenGLStruct record{1, inputs, framebuffer_};
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width_, height_);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Lives until the function returns, so the queries below run before its destructor.
    ffgl::HostGLState restore(framebuffer_);
    const bool ok = plugin.ProcessOpenGL(&record) == ffgl::kSuccess;
    GLint framebuffer = 0, viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Judged whether or not the effect reported success, from the draw framebuffer and the
    // viewport's width and height.
    kept_ = static_cast<GLuint>(framebuffer) == framebuffer_ && viewport[2] == width_ && viewport[3] == height_;
    return ok;
}

}  // namespace orvtest
