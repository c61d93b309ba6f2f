// Small GL steps shared by the framework's passes.
#pragma once

#include "ffgl/GlProgram.h"
#include "ffgl/RenderTarget.h"
#include "ffgl/ScopedBindings.h"
#include "ffgl/ScreenQuad.h"
#include "framework/TextureUnits.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace fx {

inline void bindUnit(int unit, GLuint texture) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

// Binds a texture on a unit and points the program's sampler `name` (the program in use) at it.
inline void bindSampler(ffgl::GlProgram& program, const char* name, int unit, GLuint texture) {
    bindUnit(unit, texture);
    program.set(name, unit);
}

// Unbinds the units and leaves unit 1 active.
inline void unbindUnits(std::initializer_list<int> units) {
    for (int unit : units) bindUnit(unit, 0);
    glActiveTexture(GL_TEXTURE0 + unit::kLeftActive);
}

// Draws the quad into a target with the viewport set to its size; restores framebuffer and viewport.
inline void drawInto(const ffgl::RenderTarget& target, const ffgl::ScreenQuad& quad) {
    ffgl::ScopedFramebuffer framebuffer(target.framebuffer());
    ffgl::ScopedViewport viewport(0, 0, target.width(), target.height());
    quad.draw();
}

// A framebuffer drawing into two textures of one size at once: the fragment shader's outputs at
// locations 0 and 1. False (nothing kept) when it is incomplete. Leaves the bindings as they were.
bool createTwoTargetFramebuffer(ffgl::GlFramebuffer& framebuffer, GLuint first, GLuint second);

// Draws the quad into a framebuffer of that size; restores framebuffer and viewport.
inline void drawInto(const ffgl::GlFramebuffer& framebuffer, int width, int height, const ffgl::ScreenQuad& quad) {
    ffgl::ScopedFramebuffer bound(framebuffer.id());
    ffgl::ScopedViewport viewport(0, 0, width, height);
    quad.draw();
}

// A pass's GLSL text with `#define name 1` after its version line: the variant it compiles to.
std::string withDefine(std::string_view source, std::string_view name);

// Compiles an analysis-pass program made on first use: true when it is ready. A failure is
// remembered (until `failed` is cleared) so that the compile is not tried every frame.
bool compileOnce(ffgl::GlProgram& program, bool& failed, std::string_view fragment, const char* label);

}  // namespace fx
