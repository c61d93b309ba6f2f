// One frame as the stages of the frame pipeline see it: the host's input and framebuffer, the
// sizes and flags worked out once at the start of the frame, the quad and the controls.
#pragma once

#include "ffgl/ScreenQuad.h"
#include "framework/CommonControls.h"
#include "framework/FrameMath.h"

#include <GL/glew.h>

namespace fx {

struct FrameInput {
    GLuint texture = 0;  // the host input, or the stabilised input once the stab pass ran
    GLuint hostTexture = 0;
    float maxU = 1.0f, maxV = 1.0f;
    int hardwareWidth = 1, hardwareHeight = 1;
    GLint viewport[4] = {0, 0, 1, 1};
    GLuint hostFramebuffer = 0;
    double scale = 1.0;
    Size internal;
    bool prefilter = false;
    float maskMode = 0.0f, lumaKey = 0.0f;
    float scope = 0.0f, edgeSmooth = 0.0f;
    double smoothing = 0.0;  // (0.9 x Edge_Smooth)^(60 dt)
    double now = 0.0;
    float beatClockBefore = 0.0f;
    const ffgl::ScreenQuad* quad = nullptr;
    const Controls* controls = nullptr;

    int width() const { return viewport[2]; }
    int height() const { return viewport[3]; }
    float control(const char* name) const { return controls->value(name); }
};

}  // namespace fx
