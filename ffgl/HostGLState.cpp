/*
 * Brackets a drawing call: the constructor saves the viewport, and the destructor resets a fixed
 * list of bindings and switches before restoring framebuffer and viewport. The context must be
 * current at both ends, and `loadGLEntryPoints` must have succeeded earlier, since these calls go
 * through pointers it loads.
 */
#include "ffgl/HostGLState.h"

namespace ffgl {

HostGLState::HostGLState(GLuint framebuffer) : framebuffer_(framebuffer) { glGetIntegerv(GL_VIEWPORT, viewport_); }

HostGLState::~HostGLState() {
    glUseProgram(0);
    GLint units = 16;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    if (units > 32) units = 32;
    // Counting down ends on unit 0, which leaves it the active unit.
    for (GLint unit = units - 1; unit >= 0; --unit) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    glBindBuffer(GL_DRAW_INDIRECT_BUFFER, 0);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
}

bool loadGLEntryPoints() {
    glewExperimental = GL_TRUE;
    GLenum result = glewInit();
    // Debian's GLEW reports "no GLX display" under EGL after it has loaded every entry point.
    bool loaded = result == GLEW_OK;
#ifdef GLEW_ERROR_NO_GLX_DISPLAY
    loaded = loaded || result == GLEW_ERROR_NO_GLX_DISPLAY;
#endif
    if (!loaded) return false;
    // Loading can leave GL errors behind; they are drained so later checks don't report them.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // For example, 4.0 is refused while 4.1 and 5.0 pass.
    return major > 4 || (major == 4 && minor >= 1);
}

}  // namespace ffgl
