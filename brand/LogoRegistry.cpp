/*
 * Shares logo textures by asking the registry for an entry with the same path and stamp in the
 * current GL context before making a new one. A new texture is uploaded from the decoded file, or
 * as one transparent texel, and then registered. Each acquireLogo needs a matching releaseLogo,
 * since the texture is deleted when the last hold is dropped.
 */
#include "brand/LogoRegistry.h"

#include "brand/LogoPicture.h"
#include "framework/TextureUnits.h"
#include "platform/Platform.h"

namespace brand {
namespace {

fx::ContextRegistry<LogoImage>& registry() {
    static fx::ContextRegistry<LogoImage> logos;
    return logos;
}

// Uploads the picture (or one transparent texel) on unit 13 with mipmaps; leaves unit 1 active.
void makeTexture(LogoImage& logo, const LogoPicture& picture) {
    static const uint8_t kClear[4] = {0, 0, 0, 0};
    const bool loaded = picture.ok();
    GLint previousAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
    GLint previousUnpackBuffer = 0;
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &previousUnpackBuffer);
    // With an unpack buffer bound, glTexImage2D would take the pixel pointer as an offset into
    // that buffer, so it is unbound for the upload and restored afterwards.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glActiveTexture(GL_TEXTURE0 + fx::unit::kLogo);
    glGenTextures(1, &logo.texture);
    glBindTexture(GL_TEXTURE_2D, logo.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, loaded ? picture.width : 1, loaded ? picture.height : 1, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, loaded ? picture.rgba.data() : kClear);
    glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(previousUnpackBuffer));
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0 + fx::unit::kLeftActive);
    logo.height = loaded ? picture.height : 1;
    logo.aspect = loaded ? picture.aspect : 1.0f;
    logo.loaded = loaded;
}

}  // namespace

LogoHold* acquireLogo(const std::string& path, int64_t stamp) {
    void* context = platform::currentGLContext();
    const auto same = [&](const LogoImage& logo) { return logo.path == path && logo.stamp == stamp; };
    const auto alive = [](const LogoImage& logo) { return logo.texture != 0 && glIsTexture(logo.texture); };
    if (LogoHold* shared = registry().share(context, same, alive)) return shared;
    LogoImage logo;
    logo.path = path;
    logo.stamp = stamp;
    // Stamp 0 skips the file and passes an empty picture, so the caller still gets a hold, on a 1
    // x 1 transparent texture with aspect 1 and loaded false.
    makeTexture(logo, stamp != 0 ? loadLogoFile(path) : LogoPicture{});
    try {
        return registry().add(context, std::move(logo));
    } catch (...) {
        // Moving a LogoImage copies its integer texture name, so the name is still here to delete
        // when add throws; without this the texture would have no owner.
        if (logo.texture) glDeleteTextures(1, &logo.texture);
        throw;
    }
}

void releaseLogo(LogoHold*& logo) {
    if (auto last = registry().drop(logo); last && last->texture) glDeleteTextures(1, &last->texture);
}

std::size_t registeredLogos() { return registry().size(); }

}  // namespace brand
