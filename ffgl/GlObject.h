// Owners of single GL object names: a texture, framebuffer, buffer or vertex array (`GlObject`)
// and a fence (`GlFence`). They can be moved, not copied. `release` deletes the object (with the
// context current, in the clean hook); the destructor makes no GL call, so an owner that is never
// released leaks its object, which the GL object count test notices.
#pragma once

#include <GL/glew.h>

#include <utility>

namespace ffgl {

template <class Kind>
class GlObject {
public:
    GlObject() = default;
    GlObject(GlObject&& other) noexcept : name_(std::exchange(other.name_, 0)) {}
    GlObject& operator=(GlObject&& other) noexcept {
        std::swap(name_, other.name_);  // the other owner releases what this one held
        return *this;
    }
    GlObject(const GlObject&) = delete;
    GlObject& operator=(const GlObject&) = delete;

    // Makes a new name (releasing any held one); true when the context gave one.
    bool create() {
        release();
        Kind::make(name_);
        return name_ != 0;
    }
    void release() {
        if (name_) Kind::destroy(name_);
        name_ = 0;
    }
    bool ready() const { return name_ != 0; }
    GLuint id() const { return name_; }

private:
    GLuint name_ = 0;
};

struct TextureKind {
    static void make(GLuint& name) { glGenTextures(1, &name); }
    static void destroy(GLuint name) { glDeleteTextures(1, &name); }
};
struct FramebufferKind {
    static void make(GLuint& name) { glGenFramebuffers(1, &name); }
    static void destroy(GLuint name) { glDeleteFramebuffers(1, &name); }
};
struct BufferKind {
    static void make(GLuint& name) { glGenBuffers(1, &name); }
    static void destroy(GLuint name) { glDeleteBuffers(1, &name); }
};
struct VertexArrayKind {
    static void make(GLuint& name) { glGenVertexArrays(1, &name); }
    static void destroy(GLuint name) { glDeleteVertexArrays(1, &name); }
};

using GlTexture = GlObject<TextureKind>;
using GlFramebuffer = GlObject<FramebufferKind>;
using GlBuffer = GlObject<BufferKind>;
using GlVertexArray = GlObject<VertexArrayKind>;

// A fence sync object: `insert` replaces any held fence with a new one after the commands so far.
class GlFence {
public:
    GlFence() = default;
    GlFence(GlFence&& other) noexcept : sync_(std::exchange(other.sync_, nullptr)) {}
    GlFence& operator=(GlFence&& other) noexcept {
        std::swap(sync_, other.sync_);
        return *this;
    }
    GlFence(const GlFence&) = delete;
    GlFence& operator=(const GlFence&) = delete;

    bool insert() {
        release();
        sync_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        return sync_ != nullptr;
    }
    void release() {
        if (sync_) glDeleteSync(sync_);
        sync_ = nullptr;
    }
    bool ready() const { return sync_ != nullptr; }
    GLsync id() const { return sync_; }

private:
    GLsync sync_ = nullptr;
};

}  // namespace ffgl
