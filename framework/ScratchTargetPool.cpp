#include "framework/ScratchTargetPool.h"

#include "ffgl/RenderTarget.h"
#include "platform/Platform.h"

#include <algorithm>
#include <list>
#include <memory>

namespace fx {

struct ScratchEntry {
    void* context = nullptr;
    int width = 0;
    int height = 0;
    GLenum format = GL_RGBA8;
    int references = 0;
    // Its names are no longer objects of the context (an instance destroyed without clean-up
    // while the context went or was reset): never matched, never deleted by the pool.
    bool stale = false;
    ffgl::RenderTarget target;
};

namespace {
std::list<std::unique_ptr<ScratchEntry>>& pool() {
    static std::list<std::unique_ptr<ScratchEntry>> entries;
    return entries;
}

bool matches(ScratchEntry& e, void* context, int width, int height) {
    if (e.stale || e.context != context || e.width != width || e.height != height || e.format != GL_RGBA8 ||
        !e.target.ready())
        return false;
    // The pool matches by context pointer, which a new context may reuse: the names must still
    // be a texture and a framebuffer of the current context before anyone binds them.
    if (!glIsTexture(e.target.texture()) || !glIsFramebuffer(e.target.framebuffer())) {
        e.stale = true;
        return false;
    }
    return true;
}
}  // namespace

bool acquireScratch(ScratchHandle& handle, int width, int height) {
    void* context = platform::currentGLContext();
    if (handle.entry && matches(*handle.entry, context, width, height)) return true;
    releaseScratch(handle);
    for (auto& e : pool()) {
        if (matches(*e, context, width, height)) {
            ++e->references;
            handle.entry = e.get();
            return true;
        }
    }
    auto entry = std::make_unique<ScratchEntry>();
    entry->context = context;
    entry->width = width;
    entry->height = height;
    entry->references = 1;
    if (!entry->target.create(width, height, GL_RGBA8)) return false;
    handle.entry = entry.get();
    pool().push_back(std::move(entry));
    return true;
}

void releaseScratch(ScratchHandle& handle) {
    ScratchEntry* entry = handle.entry;
    handle.entry = nullptr;
    if (!entry || --entry->references > 0) return;
    auto& entries = pool();
    auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.get() == entry; });
    if (found == entries.end()) return;
    if (!(*found)->stale) (*found)->target.release();
    entries.erase(found);
}

unsigned scratchTexture(const ScratchHandle& h) { return h.entry ? h.entry->target.texture() : 0; }
unsigned scratchFramebuffer(const ScratchHandle& h) { return h.entry ? h.entry->target.framebuffer() : 0; }
int scratchWidth(const ScratchHandle& h) { return h.entry ? h.entry->width : 0; }
int scratchHeight(const ScratchHandle& h) { return h.entry ? h.entry->height : 0; }
std::size_t scratchPoolEntries() { return pool().size(); }
int scratchHolders(const ScratchHandle& h) { return h.entry ? h.entry->references : 0; }

}  // namespace fx
