/*
 * Builds a four-vertex strip once and draws it with whatever program is in use. Drawing does
 * nothing until create has made the vertex array, and every call that touches GL needs the context
 * current.
 */
#include "ffgl/ScreenQuad.h"

namespace ffgl {

bool ScreenQuad::create() {
    if (ready()) return true;
    static const float kVertices[] = {
        // x, y, u, v
        -1.f, -1.f, 0.f, 0.f,  //
        1.f,  -1.f, 1.f, 0.f,  //
        -1.f, 1.f,  0.f, 1.f,  //
        1.f,  1.f,  1.f, 1.f,
    };
    // The array buffer binding is not part of the vertex array, so the caller's is put back by
    // hand; by then the attributes have captured vbo_.
    GLint previousBuffer = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousBuffer);
    vao_.create();
    vbo_.create();
    glBindVertexArray(vao_.id());
    glBindBuffer(GL_ARRAY_BUFFER, vbo_.id());
    glBufferData(GL_ARRAY_BUFFER, sizeof kVertices, kVertices, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    // The uv pair starts after x and y, at byte 8 of each 16-byte vertex.
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previousBuffer));
    return vao_.ready() && vbo_.ready();
}

void ScreenQuad::release() {
    vbo_.release();
    vao_.release();
}

void ScreenQuad::draw() const {
    if (!vao_.ready()) return;
    glBindVertexArray(vao_.id());
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
}

void ScreenQuad::drawInstanced(int instances) const {
    // A negative count would be a GL error, so anything below 1 draws nothing.
    if (!vao_.ready() || instances < 1) return;
    glBindVertexArray(vao_.id());
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, instances);
    glBindVertexArray(0);
}

}  // namespace ffgl
