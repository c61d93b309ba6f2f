// Small GL steps shared by the framework's passes.
#pragma once

#include "ffgl/RenderTarget.h"
#include "ffgl/ScopedBindings.h"
#include "ffgl/ScreenQuad.h"

#include <initializer_list>

namespace fx {

inline void bindUnit(GLuint unit, GLuint texture) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

// Unbinds the units and leaves unit 1 active.
inline void unbindUnits(std::initializer_list<GLuint> units) {
    for (GLuint unit : units) bindUnit(unit, 0);
    glActiveTexture(GL_TEXTURE0 + 1);
}

// Draws the quad into a target with the viewport set to its size; restores framebuffer and viewport.
inline void drawInto(const ffgl::RenderTarget& target, const ffgl::ScreenQuad& quad) {
    ffgl::ScopedFramebuffer framebuffer(target.framebuffer());
    ffgl::ScopedViewport viewport(0, 0, target.width(), target.height());
    quad.draw();
}

}  // namespace fx
