/*
 * Turns the control text into a held logo: refresh resolves a path, compares it and the file stamp
 * with the last ones, and swaps the hold when either differs.
 */
#include "brand/LogoState.h"

#include "brand/LogoFile.h"
#include "framework/UserFolders.h"

namespace brand {

void LogoState::refresh(const std::string& controlText, double now) {
    const std::string path = cleanLogoPath(controlText);
    // A missing hold forces a look at once. With unchanged text, a look at 10.0 s skips the file
    // at 11.9 s and checks it again at 12.0 s.
    if (!(path == lastControl_ && held_ && now < nextCheck_)) {
        lastControl_ = path;
        nextCheck_ = now + 2.0;
        const std::string resolved = path.empty() ? findLogoFile(fx::userFolders()) : path;
        const int64_t stamp = resolved.empty() ? 0 : fileStamp(resolved);
        if (!(held_ && resolved == resolvedPath_ && stamp == stamp_)) {
            resolvedPath_ = resolved;
            stamp_ = stamp;
            release();
            held_ = acquireLogo(resolved, stamp);
        }
    }
    loaded_ = held_ && held_->item.loaded;
    aspect_ = held_ ? held_->item.aspect : 1.0f;
    height_ = held_ ? held_->item.height : 1;
}

void LogoState::release() { releaseLogo(held_); }

void LogoState::reset() {
    release();
    loaded_ = false;
    resolvedPath_.clear();
    stamp_ = -1;
    nextCheck_ = 0.0;
}

}  // namespace brand
