#include "host/DefaultGLState.h"

#include <algorithm>
#include <cstring>

namespace headless {

std::vector<std::string> stateLeftChanged(GLuint hostFramebuffer, const GLint* viewport, GLboolean depthMask) {
    std::vector<std::string> changed;
    GLint v = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &v);
    if (v) changed.push_back("program " + std::to_string(v) + " in use");
    glGetIntegerv(GL_ACTIVE_TEXTURE, &v);
    if (v != GL_TEXTURE0) changed.push_back("active texture unit " + std::to_string(v - GL_TEXTURE0));
    GLint units = 16;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    for (GLint u = 0; u < std::min(units, 32); ++u) {
        glActiveTexture(GL_TEXTURE0 + u);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &v);
        if (v) changed.push_back("texture " + std::to_string(v) + " bound on unit " + std::to_string(u));
    }
    glActiveTexture(static_cast<GLenum>(active));
    const struct { GLenum binding; const char* name; } buffers[] = {
        {GL_ARRAY_BUFFER_BINDING, "array buffer"},
        {GL_ELEMENT_ARRAY_BUFFER_BINDING, "element buffer"},
        {GL_PIXEL_PACK_BUFFER_BINDING, "pixel-pack buffer"},
        {GL_PIXEL_UNPACK_BUFFER_BINDING, "pixel-unpack buffer"},
        {GL_UNIFORM_BUFFER_BINDING, "uniform buffer"},
        {GL_DRAW_INDIRECT_BUFFER_BINDING, "draw-indirect buffer"},
        {GL_VERTEX_ARRAY_BINDING, "vertex array"},
    };
    for (const auto& b : buffers) {
        glGetIntegerv(b.binding, &v);
        if (v) changed.push_back(std::string(b.name) + " " + std::to_string(v) + " bound");
    }
    if (glIsEnabled(GL_BLEND)) changed.push_back("blending on");
    if (glIsEnabled(GL_CULL_FACE)) changed.push_back("face culling on");
    GLint polygon[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_POLYGON_MODE, polygon);
    if (polygon[0] != GL_FILL) changed.push_back("polygon mode not fill");
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    if (mask != depthMask) changed.push_back("depth writes changed");
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &v);
    if (static_cast<GLuint>(v) != hostFramebuffer) changed.push_back("draw framebuffer " + std::to_string(v) + " bound");
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &v);
    if (static_cast<GLuint>(v) != hostFramebuffer) changed.push_back("read framebuffer " + std::to_string(v) + " bound");
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    if (std::memcmp(vp, viewport, sizeof vp) != 0) changed.push_back("viewport changed");
    return changed;
}

}  // namespace headless
