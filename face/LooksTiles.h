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
#include <string>
#include <string_view>
#include <vector>

namespace face {

class LooksTiles {
public:
    // Compiles the table pass's programs (complete vertex and fragment texts): one for every look,
    // or one per look, in the order of the table of looks.
    bool compile(std::string_view vertexText, const std::vector<std::string>& fragmentTexts);
    // With the main program in use and its uniforms set: sets its tile grid, writes the table
    // with the program of look `variant` (the one program, when there is one), with the lists of
    // each of the first `slots` faces' parts when `withParts`, and binds it to `unit` for the main
    // program's tileTex. The table pass gets the controls from `sendParams` and every other
    // uniform value the main program has. The main program stays in use; framebuffer and viewport
    // are put back.
    void write(ffgl::GlProgram& main, const ffgl::ScreenQuad& quad, GLuint unit, size_t variant, bool withParts,
               int slots, const std::function<void(ffgl::GlProgram&)>& sendParams);
    void release();

private:
    // Pairs the uniforms of `table` with those of `mainProgram` (again when either changes).
    void matchUniforms(const ffgl::GlProgram& table, GLuint mainProgram);

    struct Copy {
        GLint from, to;
        GLenum type;
    };
    std::vector<ffgl::GlProgram> programs_;
    ffgl::RenderTarget table_;
    std::vector<Copy> copies_;
    GLuint copiedFrom_ = 0, copiedTo_ = 0;
};

}  // namespace face
