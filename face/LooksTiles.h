// The looks' screen-tile table: once a frame, after the main program's uniforms are set and
// before it draws, a pass at tile resolution lists per tile the face slots (and for a look drawn
// in parts, the parts of each) that can draw there, by the looks' own GLSL bounds. The table pass sees the
// main program's uniform values, copied over, so that the two cannot disagree. Nothing is read
// back. Owner of its program and target: `release` (clean hook) deletes them, the destructor
// makes no GL call.
#pragma once

#include "ffgl/GlProgram.h"
#include "ffgl/RenderTarget.h"
#include "ffgl/ScreenQuad.h"

#include <functional>
#include <string_view>
#include <vector>

namespace face {

class LooksTiles {
public:
    // Compiles the table pass (complete vertex and fragment texts).
    bool compile(std::string_view vertexText, std::string_view fragmentText);
    // With the main program in use and its uniforms set: sets its tile grid, writes the table
    // (with the lists of each face's parts when `withParts`) and binds it to `unit` for the main program's
    // tileTex. The table pass gets the controls from `sendParams` and every other uniform value
    // the main program has. The main program stays in use; framebuffer and viewport are put back.
    void write(ffgl::GlProgram& main, const ffgl::ScreenQuad& quad, GLuint unit, bool withParts,
               const std::function<void(ffgl::GlProgram&)>& sendParams);
    void release();

private:
    // Pairs the table pass's uniforms with those of `mainProgram` (again when it changes).
    void matchUniforms(GLuint mainProgram);

    struct Copy {
        GLint from, to;
        GLenum type;
    };
    ffgl::GlProgram program_;
    ffgl::RenderTarget table_;
    std::vector<Copy> copies_;
    GLuint copiedFrom_ = 0;
};

}  // namespace face
