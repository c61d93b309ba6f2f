// Hands the GL context back to the host in its default state at the end of a drawing call: no
// program, unit 0 active with nothing bound on any unit, no buffers or vertex array bound,
// blending and culling off, the entry framebuffer and viewport bound again.
#pragma once

#include <GL/glew.h>

namespace ffgl {

class HostGLState {
public:
    // Remembers the entry viewport; `framebuffer` is the one the host had bound.
    explicit HostGLState(GLuint framebuffer);
    ~HostGLState();
    HostGLState(const HostGLState&) = delete;
    HostGLState& operator=(const HostGLState&) = delete;

private:
    GLuint framebuffer_;
    GLint viewport_[4] = {0, 0, 0, 0};
};

// Makes the GL entry points usable in the current context; false without OpenGL 4.1.
bool loadGLEntryPoints();

}  // namespace ffgl
