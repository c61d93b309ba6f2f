// One effect instance's logo: which file it shows, when to look at the file again, and the
// shared texture it holds.
#pragma once

#include "brand/LogoRegistry.h"

#include <string>

namespace brand {

class LogoState {
public:
    // Every frame, with the GL context current: follows the "Logo" control's text (empty: search
    // the user folders), looking at the file at most every 2 seconds unless the control changed.
    void refresh(const std::string& controlText, double nowSeconds);
    // Drops the held logo (GL context current).
    void release();
    // GL teardown: drop the logo and look again on the next frame.
    void reset();

    GLuint texture() const { return held_ ? held_->item.texture : 0; }
    bool loaded() const { return loaded_; }
    float aspect() const { return aspect_; }
    int height() const { return height_; }
    const std::string& resolvedPath() const { return resolvedPath_; }

private:
    LogoHold* held_ = nullptr;
    bool loaded_ = false;
    float aspect_ = 1.0f;
    int height_ = 1;
    std::string lastControl_;
    std::string resolvedPath_;
    int64_t stamp_ = -1;
    double nextCheck_ = 0.0;
};

}  // namespace brand
