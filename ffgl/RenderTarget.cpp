/*
 * Makes a colour texture and the framebuffer that draws into it as one unit, and clears or deletes
 * the pair. Creation works on local objects and moves them into the members once the framebuffer
 * is complete, so a failed attempt leaves the target empty. A live target has to be released
 * before it can be created at another size.
 */
#include "ffgl/RenderTarget.h"

#include "ffgl/ScopedBindings.h"

#include <utility>

namespace ffgl {

bool RenderTarget::create(int width, int height, GLenum internalFormat) {
    if (ready() || width <= 0 || height <= 0) return false;
    ScopedTextureBinding keepTexture(GL_TEXTURE_2D);
    ScopedFramebuffer keepFramebuffer;

    GlTexture texture;
    GlFramebuffer framebuffer;
    texture.create();
    glBindTexture(GL_TEXTURE_2D, texture.id());
    // No pixels are uploaded, but the type still has to suit the internal format: GL_RGBA32F takes
    // the float branch.
    const GLenum pixelType = internalFormat == GL_RGBA8 ? GL_UNSIGNED_BYTE : GL_FLOAT;
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, GL_RGBA, pixelType, nullptr);
    // There is no mipmap chain, and GL's default minifying filter would leave the texture
    // incomplete without one.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    framebuffer.create();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.id());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.id(), 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!complete) {
        // The destructors make no GL call, so both objects would leak without these releases.
        framebuffer.release();
        texture.release();
        return false;
    }
    texture_ = std::move(texture);
    framebuffer_ = std::move(framebuffer);
    width_ = width;
    height_ = height;
    format_ = internalFormat;
    return true;
}

void RenderTarget::release() {
    framebuffer_.release();
    texture_.release();
    width_ = height_ = 0;
    format_ = 0;
}

void RenderTarget::clear(float r, float g, float b, float a) {
    if (!ready()) return;
    ScopedFramebuffer bind(framebuffer_.id());
    ScopedClearColor colour(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace ffgl
