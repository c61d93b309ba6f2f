// Stages "main" and "blit": where the main pass draws (the debris stage's capture, a pooled target
// at the internal size below full scale, or the host's framebuffer), the bar counter behind
// beatClock, and the blit that scales the smaller picture up into the host's framebuffer.
#pragma once

#include "ffgl/GlProgram.h"
#include "framework/FrameInput.h"
#include "framework/ScratchTargetPool.h"

namespace fx {

class MainStage {
public:
    // Whether the main pass draws into the scaled target this frame (never with debris); the
    // pooled target is held only then.
    bool chooseScaled(const FrameInput& in, bool debris);
    // Binds the cleared scaled target at the internal size.
    void bindScaled(const FrameInput& in);
    // Scales the picture of the scaled target up into the host's framebuffer.
    void upscale(const FrameInput& in);
    void release();

    // The bar clock before this frame's count, and after counting (once a frame, at the main pass).
    float beatBefore(float barPhase) const { return barCounter_ + barPhase; }
    float countBars(float barPhase) { return advanceBars(barPhase, barCounter_, lastBarPhase_); }

private:
    ffgl::GlProgram blit_;
    bool blitFailed_ = false;
    ScratchHandle scaled_;
    float barCounter_ = 0.0f;
    float lastBarPhase_ = 0.0f;
};

}  // namespace fx
