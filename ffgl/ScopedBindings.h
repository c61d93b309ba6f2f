// Bindings that put back what was bound before when they go out of scope.
#pragma once

#include <GL/glew.h>

namespace ffgl {

// Binds a framebuffer for drawing and reading; restores both previous bindings.
class ScopedFramebuffer {
public:
    ScopedFramebuffer() {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_);
    }
    explicit ScopedFramebuffer(GLuint framebuffer) : ScopedFramebuffer() {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    }
    ~ScopedFramebuffer() {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw_));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_));
    }
    ScopedFramebuffer(const ScopedFramebuffer&) = delete;
    ScopedFramebuffer& operator=(const ScopedFramebuffer&) = delete;

private:
    GLint draw_ = 0, read_ = 0;
};

class ScopedViewport {
public:
    ScopedViewport() { glGetIntegerv(GL_VIEWPORT, previous_); }
    ScopedViewport(GLint x, GLint y, GLsizei w, GLsizei h) : ScopedViewport() { glViewport(x, y, w, h); }
    ~ScopedViewport() { glViewport(previous_[0], previous_[1], previous_[2], previous_[3]); }
    ScopedViewport(const ScopedViewport&) = delete;
    ScopedViewport& operator=(const ScopedViewport&) = delete;

private:
    GLint previous_[4] = {0, 0, 0, 0};
};

class ScopedProgram {
public:
    explicit ScopedProgram(GLuint program) {
        glGetIntegerv(GL_CURRENT_PROGRAM, &previous_);
        glUseProgram(program);
    }
    ~ScopedProgram() { glUseProgram(static_cast<GLuint>(previous_)); }
    ScopedProgram(const ScopedProgram&) = delete;
    ScopedProgram& operator=(const ScopedProgram&) = delete;

private:
    GLint previous_ = 0;
};

// Remembers the texture bound to a target on the active unit and binds it back.
class ScopedTextureBinding {
public:
    explicit ScopedTextureBinding(GLenum target) : target_(target) {
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous_);  // 2D is the only target used
    }
    ~ScopedTextureBinding() { glBindTexture(target_, static_cast<GLuint>(previous_)); }
    ScopedTextureBinding(const ScopedTextureBinding&) = delete;
    ScopedTextureBinding& operator=(const ScopedTextureBinding&) = delete;

private:
    GLenum target_;
    GLint previous_ = 0;
};

// Binds a 2D texture on a texture unit; restores that unit's binding and the active unit.
class ScopedTextureUnit {
public:
    ScopedTextureUnit(GLuint unit, GLuint texture) : unit_(unit) {
        glGetIntegerv(GL_ACTIVE_TEXTURE, &previousUnit_);
        glActiveTexture(GL_TEXTURE0 + unit);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture_);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    ~ScopedTextureUnit() {
        glActiveTexture(GL_TEXTURE0 + unit_);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture_));
        glActiveTexture(static_cast<GLenum>(previousUnit_));
    }
    ScopedTextureUnit(const ScopedTextureUnit&) = delete;
    ScopedTextureUnit& operator=(const ScopedTextureUnit&) = delete;

private:
    GLuint unit_;
    GLint previousUnit_ = GL_TEXTURE0;
    GLint previousTexture_ = 0;
};

// Sets the clear colour; puts the previous one back.
class ScopedClearColor {
public:
    ScopedClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
        glGetFloatv(GL_COLOR_CLEAR_VALUE, previous_);
        glClearColor(r, g, b, a);
    }
    ~ScopedClearColor() { glClearColor(previous_[0], previous_[1], previous_[2], previous_[3]); }
    ScopedClearColor(const ScopedClearColor&) = delete;
    ScopedClearColor& operator=(const ScopedClearColor&) = delete;

private:
    GLfloat previous_[4] = {0, 0, 0, 0};
};

}  // namespace ffgl
