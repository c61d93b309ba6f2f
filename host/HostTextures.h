// The GL objects a host owns around a plugin call: the framebuffer it draws into and the input
// frame's texture, allocated larger than the picture as hosts do (and as ffgl-host does). Plain
// GL, any system; the Windows test host draws with them.
#pragma once

#include "ffgl/FFGLTypes.h"

#include <GL/glew.h>

#include <vector>

namespace host {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;  // top row first
};

// RGBA rows in the other vertical order (top first <-> bottom first).
std::vector<unsigned char> flippedRows(const std::vector<unsigned char>& rgba, int width, int height);

struct HostTarget {
    GLuint texture = 0, framebuffer = 0;
    int width = 0, height = 0;
};

// An RGBA8 texture with its framebuffer, left bound. Throws Failure when it is incomplete.
HostTarget makeHostTarget(int width, int height);

class InputTexture {
public:
    // Uploads a picture bottom row first into a texture allocated larger than the picture.
    void upload(const Picture& p);
    FFGLTextureStruct* record() { return &record_; }

private:
    GLuint texture_ = 0;
    int width_ = 0, height_ = 0, hwWidth_ = 0, hwHeight_ = 0;
    FFGLTextureStruct record_{};
};

}  // namespace host
