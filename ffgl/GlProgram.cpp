/*
 * Builds a GL program from two shader texts and sets its uniforms through a cache of locations.
 * Compiling drops the held program first, then compiles both stages, links them and stores the new
 * name only on success, so a failure leaves the object empty. The setters look up their location
 * by name and act on the program in use, so this one must be bound before they are called.
 */
#include "ffgl/GlProgram.h"

#include "ffgl/Log.h"

#include <string>
#include <vector>

namespace ffgl {
namespace {

// Returns a shader the caller must delete, or 0 after logging the compiler's text.
GLuint compileStage(GLenum stage, std::string_view text, const char* label) {
    GLuint shader = glCreateShader(stage);
    const GLchar* source = text.data();
    const GLint length = static_cast<GLint>(text.size());
    // The length is passed explicitly because a string_view need not end in a null character.
    glShaderSource(shader, 1, &source, &length);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    GLint logLength = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    // At least one zeroed character, so that log.data() is a terminated string even when the
    // driver reports no text.
    std::vector<GLchar> log(static_cast<size_t>(logLength > 1 ? logLength : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    std::string message = std::string(label) + (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                          " shader failed to compile:\n" + log.data();
    ffgl::log(message.c_str());
    glDeleteShader(shader);
    return 0;
}

}  // namespace

bool GlProgram::compile(std::string_view vertexText, std::string_view fragmentText, const char* label) {
    release();
    GLuint vs = compileStage(GL_VERTEX_SHADER, vertexText, label);
    if (!vs) return false;
    GLuint fs = compileStage(GL_FRAGMENT_SHADER, fragmentText, label);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Attribute locations take effect at link time, so they must be bound before glLinkProgram;
    // vertex arrays can then rely on 0 and 1 for every program built here.
    glBindAttribLocation(program, 0, "vPosition");
    glBindAttribLocation(program, 1, "vUV");
    glLinkProgram(program);
    // A shader that is still attached is only marked for deletion; detaching first lets the
    // deletes below free both, whether or not the link succeeded.
    glDetachShader(program, vs);
    glDetachShader(program, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint logLength = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
        std::vector<GLchar> log(static_cast<size_t>(logLength > 1 ? logLength : 1), '\0');
        glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
        std::string message = std::string(label) + " failed to link:\n" + log.data();
        ffgl::log(message.c_str());
        glDeleteProgram(program);
        return false;
    }
    program_ = program;
    return true;
}

void GlProgram::release() {
    if (program_) glDeleteProgram(program_);
    program_ = 0;
    // Locations belong to one linked program and would be wrong for the next.
    locations_.clear();
}

GLint GlProgram::location(const char* name) {
    if (!program_) return -1;
    auto found = locations_.find(name);
    if (found != locations_.end()) return found->second;
    GLint location = glGetUniformLocation(program_, name);
    // A missing name is cached as -1 too, so GL is asked only once per name.
    locations_.emplace(name, location);
    return location;
}

// The argument types choose the overload and must match the uniform's GLSL type: 1.0f sets a
// float, 1 an int or a sampler's unit.
void GlProgram::set(const char* name, float v) {
    GLint l = location(name);
    if (l >= 0) glUniform1f(l, v);
}
void GlProgram::set(const char* name, int v) {
    GLint l = location(name);
    if (l >= 0) glUniform1i(l, v);
}
void GlProgram::set(const char* name, float x, float y) {
    GLint l = location(name);
    if (l >= 0) glUniform2f(l, x, y);
}
void GlProgram::set(const char* name, int x, int y) {
    GLint l = location(name);
    if (l >= 0) glUniform2i(l, x, y);
}
void GlProgram::set(const char* name, float x, float y, float z) {
    GLint l = location(name);
    if (l >= 0) glUniform3f(l, x, y, z);
}
void GlProgram::set(const char* name, float x, float y, float z, float w) {
    GLint l = location(name);
    if (l >= 0) glUniform4f(l, x, y, z, w);
}

}  // namespace ffgl
