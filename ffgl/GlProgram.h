// A linked GL program with uniforms set by name. Owner of the program object, movable, not
// copyable: `release` deletes it (with the context current); the destructor makes no GL call.
#pragma once

#include <GL/glew.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace ffgl {

class GlProgram {
public:
    GlProgram() = default;
    GlProgram(GlProgram&& other) noexcept
        : program_(std::exchange(other.program_, 0)), locations_(std::move(other.locations_)) {}
    GlProgram& operator=(GlProgram&& other) noexcept {
        std::swap(program_, other.program_);  // the other owner releases what this one held
        std::swap(locations_, other.locations_);
        return *this;
    }
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links; on failure logs the compiler's text to the host log, keeps nothing and
    // returns false. `label` names the program in the log.
    bool compile(std::string_view vertexText, std::string_view fragmentText, const char* label = "program");
    void release();
    bool ready() const { return program_ != 0; }
    GLuint id() const { return program_; }

    // Uniform setters for the program in use; names the program lacks are ignored.
    GLint location(const char* name);
    void set(const char* name, float v);
    void set(const char* name, int v);
    void set(const char* name, float x, float y);
    void set(const char* name, int x, int y);
    void set(const char* name, float x, float y, float z);
    void set(const char* name, float x, float y, float z, float w);

private:
    GLuint program_ = 0;
    std::unordered_map<std::string, GLint> locations_;
};

}  // namespace ffgl
