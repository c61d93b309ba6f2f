/*
 * Lends out render targets from one process-wide registry, so that holders asking for the same
 * size in the same GL context can draw into one texture. A handle is acquired again whenever a
 * target is needed: it keeps its entry while that still fits, else it gives it up and shares or
 * creates another. GL objects are deleted here, when the registry hands back an item on its last
 * release.
 */
#include "framework/ScratchTargetPool.h"

#include "ffgl/RenderTarget.h"
#include "framework/ContextRegistry.h"
#include "platform/Platform.h"

namespace fx {

struct ScratchTarget {
    int width = 0;
    int height = 0;
    GLenum format = GL_RGBA8;
    ffgl::RenderTarget target;
};

namespace {

ContextRegistry<ScratchTarget>& pool() {
    static ContextRegistry<ScratchTarget> targets;
    return targets;
}

// The pool matches by context pointer, which a new context may reuse: the names must still be a
// texture and a framebuffer of the current context before anyone binds them.
bool alive(const ScratchTarget& t) {
    return t.target.ready() && glIsTexture(t.target.texture()) && glIsFramebuffer(t.target.framebuffer());
}

}  // namespace

bool acquireScratch(ScratchHandle& handle, int width, int height) {
    void* context = platform::currentGLContext();
    // Size and format must match exactly; a larger target is not a substitute.
    const auto sized = [&](const ScratchTarget& t) { return t.width == width && t.height == height && t.format == GL_RGBA8; };
    if (handle.entry && pool().fits(*handle.entry, context, sized, alive)) return true;
    // A handle has room for one entry, so the old hold must go before the pointer is overwritten,
    // or its count would never drop.
    releaseScratch(handle);
    if ((handle.entry = pool().share(context, sized, alive))) return true;
    ScratchTarget made;
    made.width = width;
    made.height = height;
    // On failure the handle is already empty, because the share above left it null.
    if (!made.target.create(width, height, GL_RGBA8)) return false;
    try {
        handle.entry = pool().add(context, std::move(made));
    } catch (...) {
        // No entry owns the new GL objects if adding throws, so they are deleted before the
        // exception goes on.
        made.target.release();
        throw;
    }
    return true;
}

void releaseScratch(ScratchHandle& handle) {
    if (auto last = pool().drop(handle.entry)) last->target.release();
}

unsigned scratchTexture(const ScratchHandle& h) { return h.entry ? h.entry->item.target.texture() : 0; }
unsigned scratchFramebuffer(const ScratchHandle& h) { return h.entry ? h.entry->item.target.framebuffer() : 0; }
int scratchWidth(const ScratchHandle& h) { return h.entry ? h.entry->item.width : 0; }
int scratchHeight(const ScratchHandle& h) { return h.entry ? h.entry->item.height : 0; }
std::size_t scratchPoolEntries() { return pool().size(); }
int scratchHolders(const ScratchHandle& h) { return h.entry ? h.entry->holders : 0; }

}  // namespace fx
