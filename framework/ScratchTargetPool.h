// Process-wide RGBA8 render targets shared by reference count per GL context and size. Used only
// on the host's render thread. The contents of a pooled target are valid only within one
// instance's pass sequence of one frame.
#pragma once

#include <cstddef>

namespace fx {

struct ScratchTarget;
template <class Item>
struct ContextShared;

// An instance's hold on at most one pool entry.
struct ScratchHandle {
    ContextShared<ScratchTarget>* entry = nullptr;
};

// Makes `handle` hold a target of this size in the current GL context, sharing an existing one when
// possible. False when a new target cannot be made (the handle is then empty).
bool acquireScratch(ScratchHandle& handle, int width, int height);
// Drops the handle's hold; the last holder's release deletes the target (context current).
void releaseScratch(ScratchHandle& handle);

// What a handle holds: GL names and size (0 when empty).
unsigned scratchTexture(const ScratchHandle& handle);
unsigned scratchFramebuffer(const ScratchHandle& handle);
int scratchWidth(const ScratchHandle& handle);
int scratchHeight(const ScratchHandle& handle);

// Entries in the pool and holders of the handle's entry, for diagnostics and tests.
std::size_t scratchPoolEntries();
int scratchHolders(const ScratchHandle& handle);

}  // namespace fx
