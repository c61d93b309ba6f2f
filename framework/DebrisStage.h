// Stage "debris": whether debris runs this frame (a material, an amount, programs and state ready
// and the effect capture held), the effect capture the main pass then draws into, and the passes
// that turn it into the frame's output.
#pragma once

#include "framework/Debris.h"
#include "framework/FieldStage.h"
#include "framework/FrameInput.h"
#include "framework/ScratchTargetPool.h"

namespace fx {

class DebrisStage {
public:
    // Whether debris runs this frame; without it the pooled capture is not held.
    bool prepare(const FrameInput& in, int autoMaterial);
    // Binds the cleared capture, at the internal size, for the main pass.
    void bindCapture(Size internal);
    // Simulates the pieces and draws capture and pieces into the host's framebuffer.
    void run(const FrameInput& in, FieldStage& fields, int autoMaterial);
    void release();

    Debris& particles() { return debris_; }

private:
    Debris debris_;
    ScratchHandle capture_;
};

}  // namespace fx
