/*
 * Makes framebuffers with two colour targets, shader text variants and programs compiled on first
 * use, keeping no state of its own: whatever has to last sits in the caller's objects.
 */
#include "framework/PassDrawing.h"

#include "fx_passes.h"

#include <utility>

namespace fx {

bool createTwoTargetFramebuffer(ffgl::GlFramebuffer& framebuffer, GLuint first, GLuint second) {
    ffgl::ScopedFramebuffer keep;
    ffgl::GlFramebuffer made;
    made.create();
    glBindFramebuffer(GL_FRAMEBUFFER, made.id());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, first, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, second, 0);
    const GLenum both[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    // The draw buffer list is state of the framebuffer object, so setting it once here serves
    // later draws too.
    glDrawBuffers(2, both);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        made.release();
        return false;
    }
    // The caller's object is replaced only now; after a failure it still holds what it held
    // before.
    framebuffer = std::move(made);
    return true;
}

std::string withDefine(std::string_view source, std::string_view name) {
    // A first line of 12 characters gives 13, so the define starts the second line.
    const size_t afterVersion = source.find('\n') + 1;  // 0 (prepend) when there is no line break
    std::string text(source.substr(0, afterVersion));
    text.append("#define ").append(name).append(" 1\n");
    text.append(source.substr(afterVersion));
    return text;
}

bool compileOnce(ffgl::GlProgram& program, bool& failed, std::string_view fragment, const char* label) {
    if (program.ready()) return true;
    if (failed) return false;
    failed = !program.compile(fx_passes::analysis_vert_glsl(), fragment, label);
    return !failed;
}

}  // namespace fx
