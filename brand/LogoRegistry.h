// Logo textures shared process-wide: one per GL context, file path and file stamp, held by
// reference count. Render threads only, with the GL context current.
#pragma once

#include "framework/ContextRegistry.h"

#include <GL/glew.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace brand {

struct LogoImage {
    std::string path;
    int64_t stamp = 0;
    GLuint texture = 0;  // premultiplied RGBA8, mipmapped; 1 x 1 transparent when not loaded
    int height = 1;
    float aspect = 1.0f;
    bool loaded = false;
};
using LogoHold = fx::ContextShared<LogoImage>;

// Holds the logo made from this path and stamp in the current context, loading it when no
// registered one matches. Never null.
LogoHold* acquireLogo(const std::string& path, int64_t stamp);
// Drops a hold; the last holder deletes the texture. Sets the pointer to null.
void releaseLogo(LogoHold*& logo);

std::size_t registeredLogos();

}  // namespace brand
