// A full-screen quad: attribute 0 position (-1..1), attribute 1 uv (0..1), drawn as a strip.
// Movable, not copyable; `release` deletes its objects (context current); the destructor makes no
// GL call.
#pragma once

#include "ffgl/GlObject.h"

#include <GL/glew.h>

namespace ffgl {

class ScreenQuad {
public:
    ScreenQuad() = default;
    ScreenQuad(ScreenQuad&&) noexcept = default;
    ScreenQuad& operator=(ScreenQuad&&) noexcept = default;
    ScreenQuad(const ScreenQuad&) = delete;
    ScreenQuad& operator=(const ScreenQuad&) = delete;

    bool create();
    void release();
    bool ready() const { return vao_.ready(); }
    // Draws with the program in use; leaves no vertex array bound.
    void draw() const;
    // Draws it `instances` times at once (gl_InstanceID 0..instances - 1), as `draw`.
    void drawInstanced(int instances) const;

private:
    GlVertexArray vao_;
    GlBuffer vbo_;
};

}  // namespace ffgl
