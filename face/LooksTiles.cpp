/*
 * Draws a per-tile lookup table into a float texture and hands it to the main program. `write`
 * does nothing until `compile` has produced a ready program; it then takes the picture size from
 * the main program's own uniform, brings the table program's uniforms into line, draws the quad
 * and binds the result. The pairs of uniform locations are kept between calls and found again when
 * either program id changes. `release` drops programs, texture and pairs together.
 */
#include "face/LooksTiles.h"

#include "face/FaceTypes.h"
#include "face/LooksShader.h"
#include "ffgl/ScopedBindings.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace face {
namespace {

// Copies one uniform value (one array element) between programs by its GL type.
void copyUniform(GLuint from, GLuint to, GLint fromLocation, GLint toLocation, GLenum type) {
    // Room for the largest case, a 4 x 4 matrix; the integer vectors need at most four values.
    GLfloat f[16] = {};
    GLint i[4] = {};
    GLuint u[4] = {};
    switch (type) {
        case GL_FLOAT: glGetUniformfv(from, fromLocation, f); glProgramUniform1fv(to, toLocation, 1, f); break;
        case GL_FLOAT_VEC2: glGetUniformfv(from, fromLocation, f); glProgramUniform2fv(to, toLocation, 1, f); break;
        case GL_FLOAT_VEC3: glGetUniformfv(from, fromLocation, f); glProgramUniform3fv(to, toLocation, 1, f); break;
        case GL_FLOAT_VEC4: glGetUniformfv(from, fromLocation, f); glProgramUniform4fv(to, toLocation, 1, f); break;
        // GL returns a matrix column by column and takes it back the same way with GL_FALSE, so it
        // passes through unchanged.
        case GL_FLOAT_MAT2: glGetUniformfv(from, fromLocation, f); glProgramUniformMatrix2fv(to, toLocation, 1, GL_FALSE, f); break;
        case GL_FLOAT_MAT3: glGetUniformfv(from, fromLocation, f); glProgramUniformMatrix3fv(to, toLocation, 1, GL_FALSE, f); break;
        case GL_FLOAT_MAT4: glGetUniformfv(from, fromLocation, f); glProgramUniformMatrix4fv(to, toLocation, 1, GL_FALSE, f); break;
        case GL_INT_VEC2: case GL_BOOL_VEC2: glGetUniformiv(from, fromLocation, i); glProgramUniform2iv(to, toLocation, 1, i); break;
        case GL_INT_VEC3: case GL_BOOL_VEC3: glGetUniformiv(from, fromLocation, i); glProgramUniform3iv(to, toLocation, 1, i); break;
        case GL_INT_VEC4: case GL_BOOL_VEC4: glGetUniformiv(from, fromLocation, i); glProgramUniform4iv(to, toLocation, 1, i); break;
        case GL_UNSIGNED_INT: glGetUniformuiv(from, fromLocation, u); glProgramUniform1uiv(to, toLocation, 1, u); break;
        case GL_UNSIGNED_INT_VEC2: glGetUniformuiv(from, fromLocation, u); glProgramUniform2uiv(to, toLocation, 1, u); break;
        case GL_UNSIGNED_INT_VEC3: glGetUniformuiv(from, fromLocation, u); glProgramUniform3uiv(to, toLocation, 1, u); break;
        case GL_UNSIGNED_INT_VEC4: glGetUniformuiv(from, fromLocation, u); glProgramUniform4uiv(to, toLocation, 1, u); break;
        default:  // int, bool and every sampler
            // A sampler's value is its texture unit, so the table pass samples the same bound
            // textures as the main program.
            glGetUniformiv(from, fromLocation, i);
            glProgramUniform1iv(to, toLocation, 1, i);
            break;
    }
}

}  // namespace

bool LooksTiles::compile(std::string_view vertexText, const std::vector<std::string>& fragmentTexts) {
    // The cached pairs must go with the old programs, because GL may give a new program an id that
    // was used before.
    release();
    programs_ = std::vector<ffgl::GlProgram>(fragmentTexts.size());
    for (size_t k = 0; k < fragmentTexts.size(); ++k) {
        const std::string what = "looks tile table, variant " + std::to_string(k);
        // Stops at the first failure but keeps the vector at full size, which is why `write` asks
        // the program it picks whether it is ready.
        if (!programs_[k].compile(vertexText, fragmentTexts[k], what.c_str())) return false;
    }
    return !programs_.empty();
}

void LooksTiles::matchUniforms(const ffgl::GlProgram& table, GLuint mainProgram) {
    copies_.clear();
    copiedFrom_ = mainProgram;
    copiedTo_ = table.id();
    GLint count = 0;
    glGetProgramiv(table.id(), GL_ACTIVE_UNIFORMS, &count);
    for (GLint index = 0; index < count; ++index) {
        char name[256];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(table.id(), static_cast<GLuint>(index), sizeof name, &length, &size, &type, name);
        std::string base(name, static_cast<size_t>(length));
        // GL lists an array once, by its first element: "a[0]" with size 4 becomes "a", from which
        // the loop builds a[0] to a[3].
        if (base.size() > 3 && base.compare(base.size() - 3, 3, "[0]") == 0) base.resize(base.size() - 3);
        for (GLint element = 0; element < size; ++element) {
            const std::string full = size > 1 ? base + "[" + std::to_string(element) + "]" : base;
            const GLint from = glGetUniformLocation(mainProgram, full.c_str());
            const GLint to = glGetUniformLocation(table.id(), full.c_str());
            // A location is -1 when a program does not use the name, so only uniforms live in both
            // programs are paired.
            if (from >= 0 && to >= 0) copies_.push_back({from, to, type});
        }
    }
}

void LooksTiles::write(ffgl::GlProgram& main, const ffgl::ScreenQuad& quad, GLuint unit, size_t variant,
                       bool withParts, int slots, const std::function<void(ffgl::GlProgram&)>& sendParams) {
    if (programs_.empty()) return;
    // An index past the end takes the last program, so with a single program every look gets entry
    // 0.
    ffgl::GlProgram& program = programs_[std::min(variant, programs_.size() - 1)];
    if (!program.ready()) return;
    GLfloat resolution[2] = {0, 0};
    const GLint at = main.location("resolution");
    if (at >= 0) glGetUniformfv(main.id(), at, resolution);
    // Without a table (no usable size, or no target) the looks visit every face.
    const GLint grid = main.location("tileGrid");
    // Zero goes in first so that the early returns below leave the main program without a table.
    // glUniform writes to the program in use, which must be `main`.
    if (grid >= 0) glUniform2i(grid, 0, 0);
    constexpr float kLargest = 16384.0f;
    // Negating the whole test also rejects NaN, and sizes left at zero because the uniform is
    // missing.
    if (!(resolution[0] >= 1.0f && resolution[1] >= 1.0f && resolution[0] <= kLargest && resolution[1] <= kLargest))
        return;
    // Rounded up so that a partly covered edge tile counts: 1920 pixels at a tile size of 100,
    // say, would give 20 tiles, not 19.
    const int across = static_cast<int>(std::ceil(resolution[0] / kTileSize));
    const int up = static_cast<int>(std::ceil(resolution[1] / kTileSize));
    // The lists lie side by side, each `across` texels wide. The width allows for all slots, so a
    // change in `slots` or `withParts` does not reallocate the texture.
    const int width = across * (1 + kMaxFaces);
    if (table_.width() != width || table_.height() != up) {
        table_.release();
        if (!table_.create(width, up, GL_RGBA32F)) return;
    }
    // Set before the copying below, so a table program that uses tileGrid receives the new size.
    if (grid >= 0) glUniform2i(grid, across, up);
    if (main.id() != copiedFrom_ || program.id() != copiedTo_) matchUniforms(program, main.id());
    {
        ffgl::ScopedProgram useTable(program.id());
        // The controls first (a main program built for one look lacks those it does not read),
        // then everything else the main program was given.
        sendParams(program);
        // Copied after `sendParams`, so where both supply a uniform the main program's value
        // stands.
        for (const Copy& c : copies_) copyUniform(main.id(), program.id(), c.from, c.to, c.type);
        ffgl::ScopedFramebuffer target(table_.framebuffer());
        // Only the lists of the slots in use are written: the looks read no other.
        const int lists = withParts ? 1 + std::clamp(slots, 0, kMaxFaces) : 1;
        // The viewport squeezes the quad into the leading lists: 20 tiles across with parts and 2
        // slots gives 3 lists, 60 texels wide.
        ffgl::ScopedViewport viewport(0, 0, across * lists, up);
        quad.draw();
    }
    // The active unit is put back afterwards, so that the caller's later texture binds still reach
    // the unit it had selected.
    GLint active = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, table_.texture());
    glActiveTexture(static_cast<GLenum>(active));
    main.set("tileTex", static_cast<int>(unit));
}

void LooksTiles::release() {
    for (ffgl::GlProgram& program : programs_) program.release();
    programs_.clear();
    table_.release();
    copies_.clear();
    // No program has id 0, so the next `write` pairs the uniforms again.
    copiedFrom_ = 0;
    copiedTo_ = 0;
}

}  // namespace face
