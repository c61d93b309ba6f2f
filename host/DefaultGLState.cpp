/*
 * Compares the current GL context with the state a host expects and can force it back to that
 * state. Both functions walk the same two binding tables and the same range of texture units, so a
 * target added to a table is reported and reset alike. State outside the tables is handled by hand
 * in each function, and the two must be kept in step. Reporting has to come before restoring,
 * which wipes the evidence.
 */
#include "host/DefaultGLState.h"

#include <algorithm>
#include <cstring>

namespace headless {
namespace {

// A binding point: what to bind to, what to ask, and its name in a report.
struct BindingPoint {
    GLenum target, binding;
    const char* name;
};

const BindingPoint kTextureTargets[] = {
    {GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D, "texture"},
    {GL_TEXTURE_RECTANGLE, GL_TEXTURE_BINDING_RECTANGLE, "rectangle texture"},
    {GL_TEXTURE_2D_ARRAY, GL_TEXTURE_BINDING_2D_ARRAY, "array texture"},
    {GL_TEXTURE_3D, GL_TEXTURE_BINDING_3D, "3D texture"},
    {GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BINDING_CUBE_MAP, "cube-map texture"},
};

const BindingPoint kBuffers[] = {
    {GL_ARRAY_BUFFER, GL_ARRAY_BUFFER_BINDING, "array buffer"},
    {GL_PIXEL_PACK_BUFFER, GL_PIXEL_PACK_BUFFER_BINDING, "pixel-pack buffer"},
    {GL_PIXEL_UNPACK_BUFFER, GL_PIXEL_UNPACK_BUFFER_BINDING, "pixel-unpack buffer"},
    {GL_UNIFORM_BUFFER, GL_UNIFORM_BUFFER_BINDING, "uniform buffer"},
    {GL_DRAW_INDIRECT_BUFFER, GL_DRAW_INDIRECT_BUFFER_BINDING, "draw-indirect buffer"},
};

GLint textureUnits() {
    // The 16 stands if the query writes nothing. Units from 32 upwards are neither inspected nor
    // reset.
    GLint units = 16;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    return std::min(units, 32);
}

}  // namespace

// Changes nothing for good: the active unit is moved during the scan and then put back. An empty
// list means that nothing looked at here differs.
std::vector<std::string> stateLeftChanged(GLuint hostFramebuffer, const GLint* viewport, GLboolean depthMask) {
    std::vector<std::string> changed;
    GLint v = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &v);
    if (v) changed.push_back("program " + std::to_string(v) + " in use");
    GLint active = 0;
    // Must be read before the loop, which selects every unit in turn because texture bindings are
    // queried for the active one.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    if (active != GL_TEXTURE0) changed.push_back("active texture unit " + std::to_string(active - GL_TEXTURE0));
    for (GLint u = 0; u < textureUnits(); ++u) {
        glActiveTexture(GL_TEXTURE0 + u);
        for (const auto& t : kTextureTargets) {
            glGetIntegerv(t.binding, &v);
            if (v) changed.push_back(std::string(t.name) + " " + std::to_string(v) + " bound on unit " + std::to_string(u));
        }
    }
    glActiveTexture(static_cast<GLenum>(active));
    // The element buffer belongs to the vertex array: it is looked at under the one bound.
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &v);
    if (v) changed.push_back("element buffer " + std::to_string(v) + " bound");
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &v);
    if (v) changed.push_back("vertex array " + std::to_string(v) + " bound");
    for (const auto& b : kBuffers) {
        glGetIntegerv(b.binding, &v);
        if (v) changed.push_back(std::string(b.name) + " " + std::to_string(v) + " bound");
    }
    if (glIsEnabled(GL_BLEND)) changed.push_back("blending on");
    if (glIsEnabled(GL_CULL_FACE)) changed.push_back("face culling on");
    // The query can write two values, front and back, so a single integer would be overrun.
    GLint polygon[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_POLYGON_MODE, polygon);
    if (polygon[0] != GL_FILL) changed.push_back("polygon mode not fill");
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    if (mask != depthMask) changed.push_back("depth writes changed");
    // Draw and read framebuffers are separate bindings, and a plugin may have moved just one of
    // them, so both are compared.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &v);
    if (static_cast<GLuint>(v) != hostFramebuffer) changed.push_back("draw framebuffer " + std::to_string(v) + " bound");
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &v);
    if (static_cast<GLuint>(v) != hostFramebuffer) changed.push_back("read framebuffer " + std::to_string(v) + " bound");
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    if (std::memcmp(vp, viewport, sizeof vp) != 0) changed.push_back("viewport changed");
    return changed;
}

void restoreDefaultState(GLuint hostFramebuffer, const GLint* viewport, GLboolean depthMask) {
    glUseProgram(0);
    // Counts down so that unit 0 is the last one selected and remains active, as stateLeftChanged
    // expects.
    for (GLint u = textureUnits() - 1; u >= 0; --u) {
        glActiveTexture(GL_TEXTURE0 + u);
        for (const auto& t : kTextureTargets) glBindTexture(t.target, 0);
    }
    // The vertex array goes first. The element buffer binding is part of it, so clearing that
    // binding earlier would strip the index buffer from a plugin's own vertex array.
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    for (const auto& b : kBuffers) glBindBuffer(b.target, 0);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDepthMask(depthMask);
    // GL_FRAMEBUFFER sets the draw and read bindings together.
    glBindFramebuffer(GL_FRAMEBUFFER, hostFramebuffer);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

}  // namespace headless
