// Stage "fields": the analysis field group at 480 x field height. Mask, two blur passes, field
// smoothing, motion history (when the effect has the framework's motion analysis), the flow
// signal, the body physics with its spring, and the inertia prefilter (generic inertia at large outputs). Also
// keeps the frame interval, which restarts with the group.
#pragma once

#include "ffgl/GlProgram.h"
#include "ffgl/RenderTarget.h"
#include "framework/FXConfig.h"
#include "framework/FrameInput.h"
#include "framework/PassTiming.h"
#include "framework/PingPong.h"

namespace fx {

class FieldStage {
public:
    bool init(const FXConfig& config);
    // (Re)creates the group at this size; false (nothing held) when a target cannot be made.
    bool ensure(Size field, const FXConfig& config);
    void run(const FrameInput& in);
    void release();

    Size size() const { return size_; }
    // The frame interval: last frame's until this frame's physics, this frame's from then on.
    float dt() const { return dt_; }
    GLuint field() const { return smoothed_.newest().texture(); }
    GLuint physics() const { return physicsPair_.newest().texture(); }
    // 0 when the effect has no motion analysis.
    GLuint motion() const { return motion_.ready() ? motionPair_.newest().texture() : 0; }
    GLuint inertia() const { return inertiaTex_.texture(); }
    // Each pass's GPU time (on with FX_PASS_TIMES set), for measuring.
    const PassTiming& passTimes() const { return passTimes_; }

private:
    void releaseTargets();
    void drawMaskAndBlur(const FrameInput& in);
    void drawSmoothing(const FrameInput& in);
    void drawMotion(const FrameInput& in);
    void drawFlowSignal(const FrameInput& in);
    void drawPhysics(const FrameInput& in, float inertia);

    ffgl::GlProgram mask_, blur_, smoothing_, motion_, flowSignal_, physics_, inertia_;
    Size size_;
    ffgl::RenderTarget rawField_, blurTemp_;
    PingPong smoothed_, motionPair_;
    PingPong physicsPair_, springPair_;  // advance together: one index, one warm-up
    // physicsWrite_[i] draws into physicsPair_.target[i] and springPair_.target[i] at once.
    ffgl::GlFramebuffer physicsWrite_[2];
    // The flow's signal, gradient and change, with a border of kSignalBorder texels (32-bit float);
    // not made when the flow reads the field itself.
    ffgl::RenderTarget signalTex_;
    ffgl::RenderTarget inertiaTex_;
    PassTiming passTimes_{fieldPassLine()};
    double lastHostTime_ = -1.0;
    float dt_ = 1.0f / 60.0f;
};

}  // namespace fx
