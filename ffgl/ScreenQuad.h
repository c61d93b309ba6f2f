// A full-screen quad: attribute 0 position (-1..1), attribute 1 uv (0..1), drawn as a strip.
// `release` deletes its objects (context current); the destructor makes no GL call.
#pragma once

#include <GL/glew.h>

namespace ffgl {

class ScreenQuad {
public:
    ScreenQuad() = default;
    ScreenQuad(const ScreenQuad&) = delete;
    ScreenQuad& operator=(const ScreenQuad&) = delete;

    bool create();
    void release();
    bool ready() const { return vao_ != 0; }
    // Draws with the program in use; leaves no vertex array bound.
    void draw() const;

private:
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
};

}  // namespace ffgl
