/*
 * Turns the frame's input picture into a group of small analysis textures: a blurred and smoothed
 * mask field, an optional motion history, body physics and an optional prefiltered copy of the
 * physics. The passes run in a fixed order because the later ones sample what the earlier ones
 * just drew. Passes with memory read the newest texture of a pair, draw into the other one and
 * then advance the pair. The programs must be compiled by init and the targets made by a
 * successful ensure before run, which divides by the stored size.
 */
#include "framework/FieldStage.h"

#include "framework/PassDrawing.h"
#include "framework/TextureUnits.h"
#include "fx_passes.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace fx {
namespace {

// The flow's window reaches three texels from its centre: the signal holds that much beyond the field.
constexpr int kSignalBorder = 3;

}  // namespace

// Optional programs are skipped without failing, and run and motion() later test ready() to see
// whether they exist. The flowFromField choice made here must match the config given to ensure,
// which makes the signal texture only for the two-program variant.
bool FieldStage::init(const FXConfig& config) {
    const std::string_view vs = fx_passes::analysis_vert_glsl();
    const bool physicsReady =
        config.flowFromField ? physics_.compile(vs, withDefine(fx_passes::physics_frag_glsl(), "FLOW_FROM_FIELD"),
                                                 "physics, flow from the field")
                             : flowSignal_.compile(vs, fx_passes::flow_signal_frag_glsl(), "flow signal") &&
                                   physics_.compile(vs, fx_passes::physics_frag_glsl(), "physics");
    return mask_.compile(vs, fx_passes::mask_frag_glsl(), "mask") &&
           blur_.compile(vs, fx_passes::blur_frag_glsl(), "blur") &&
           (!config.motionFieldOn || motion_.compile(vs, fx_passes::motion_frag_glsl(), "motion history")) &&
           physicsReady &&
           smoothing_.compile(vs, fx_passes::field_temporal_frag_glsl(), "field temporal") &&
           (!config.genericInertia || inertia_.compile(vs, fx_passes::inertia_frag_glsl(), "inertia prefilter"));
}

// Leaves size_ untouched, so each caller sets it afterwards to match what is then held.
void FieldStage::releaseTargets() {
    rawField_.release();
    blurTemp_.release();
    smoothed_.release();
    motionPair_.release();
    physicsPair_.release();
    springPair_.release();
    for (auto& framebuffer : physicsWrite_) framebuffer.release();
    signalTex_.release();
    inertiaTex_.release();
}

// Needs the GL context current. The programs go too, so init has to run again before the next run;
// the zero size makes ensure rebuild the targets.
void FieldStage::release() {
    for (ffgl::GlProgram* p : {&mask_, &blur_, &smoothing_, &motion_, &flowSignal_, &physics_, &inertia_}) p->release();
    releaseTargets();
    passTimes_.release();
    size_ = Size{};
}

bool FieldStage::ensure(Size field, const FXConfig& config) {
    // Two targets can stand for the whole group because a failed creation releases all of it.
    if (field == size_ && rawField_.ready() && blurTemp_.ready()) return true;
    releaseTargets();
    const int w = field.width, h = field.height;
    // Both sides count: 2 * 3 = 6 extra texels, so a 480 x 270 field gets a 486 x 276 signal.
    const int border = 2 * kSignalBorder;
    // The chain stops at the first failure, and its order matters: the two-target framebuffers
    // attach textures of both pairs, which must exist by then.
    const bool ok = rawField_.create(w, h, GL_RGBA16F) && blurTemp_.create(w, h, GL_RGBA16F) &&
                    smoothed_.create(w, h, GL_RGBA16F, true) &&
                    (!config.motionFieldOn || motionPair_.create(w, h, GL_RGBA16F, true)) &&
                    physicsPair_.create(w, h, GL_RGBA16F, true) && springPair_.create(w, h, GL_RGBA16F, true) &&
                    (!config.genericInertia || inertiaTex_.create(w, h, GL_RGBA16F)) &&
                    createTwoTargetFramebuffer(physicsWrite_[0], physicsPair_.target[0].texture(),
                                               springPair_.target[0].texture()) &&
                    createTwoTargetFramebuffer(physicsWrite_[1], physicsPair_.target[1].texture(),
                                               springPair_.target[1].texture()) &&
                    (config.flowFromField || signalTex_.create(w + border, h + border, GL_RGBA32F));
    if (!ok) {
        // Try again next frame rather than draw with part of the group missing.
        releaseTargets();
        size_ = Size{};
        return false;
    }
    // The inertia pass can be skipped for many frames, so its target starts cleared instead of
    // holding undefined texels.
    inertiaTex_.clear();
    size_ = field;
    lastHostTime_ = -1.0;
    return true;
}

void FieldStage::run(const FrameInput& in) {
    drawMaskAndBlur(in);
    passTimes_.mark(FieldPass::Smoothing);
    drawSmoothing(in);
    passTimes_.mark(FieldPass::Motion);
    if (motion_.ready()) drawMotion(in);
    // Taken after the motion pass, whose decay therefore uses the previous frame's interval, while
    // the flow signal and physics use this one.
    dt_ = frameInterval(in.now, lastHostTime_);
    const float inertia = in.control("Inertia");
    passTimes_.mark(FieldPass::FlowSignal);
    // Must come before the physics pass: both read the spring state left by the previous frame,
    // which that pass then replaces.
    if (signalTex_.ready()) drawFlowSignal(in);
    passTimes_.mark(FieldPass::Physics);
    drawPhysics(in, inertia);
    passTimes_.mark(FieldPass::Inertia);
    // The physics pair has advanced by now, so newest() is this frame's result.
    if (in.prefilter && inertia > 0.0f && inertiaTex_.ready() && inertia_.ready()) {
        glUseProgram(inertia_.id());
        bindSampler(inertia_, "physTex", unit::kSource0, physicsPair_.newest().texture());
        inertia_.set("aspYX", static_cast<float>(in.height()) / std::max(1, in.width()));
        drawInto(inertiaTex_, *in.quad);
    }
    passTimes_.end();
    unbindUnits({unit::kSource0, unit::kSource1, unit::kSource2, unit::kSource3});
}

void FieldStage::drawMaskAndBlur(const FrameInput& in) {
    const float texelX = 1.0f / size_.width, texelY = 1.0f / size_.height;
    passTimes_.mark(FieldPass::Mask);
    glUseProgram(mask_.id());
    bindSampler(mask_, "inputTexture", unit::kSource0, in.texture);
    mask_.set("maxUV", in.maxU, in.maxV);
    mask_.set("fieldTexel", texelX, texelY);
    mask_.set("maskMode", in.maskMode);
    mask_.set("lumaKey", in.lumaKey);
    drawInto(rawField_, *in.quad);

    glUseProgram(blur_.id());
    blur_.set("src", unit::kSource0);
    bindUnit(unit::kSource0, rawField_.texture());
    blur_.set("dir", texelX, 0.0f);
    blur_.set("passIndex", 0.0f);
    passTimes_.mark(FieldPass::BlurAcross);
    drawInto(blurTemp_, *in.quad);
    // The second pass writes back over rawField_, so the unblurred mask is gone and smoothing
    // reads the blurred field.
    bindUnit(unit::kSource0, blurTemp_.texture());
    blur_.set("dir", 0.0f, texelY);
    blur_.set("passIndex", 1.0f);
    passTimes_.mark(FieldPass::BlurDown);
    drawInto(rawField_, *in.quad);
}

void FieldStage::drawSmoothing(const FrameInput& in) {
    glUseProgram(smoothing_.id());
    bindSampler(smoothing_, "curTex", unit::kSource0, rawField_.texture());
    bindSampler(smoothing_, "prevTex", unit::kSource1, smoothed_.newest().texture());
    // At an edgeSmooth of 0.001 or less amin is 1 whatever smoothing holds; above that, a
    // smoothing of 0.75 gives 0.25.
    smoothing_.set("amin", in.edgeSmooth > 0.001f ? static_cast<float>(1.0 - in.smoothing) : 1.0f);
    smoothing_.set("warm", smoothed_.warm());
    drawInto(smoothed_.other(), *in.quad);
    smoothed_.advance();
}

void FieldStage::drawMotion(const FrameInput& in) {
    glUseProgram(motion_.id());
    bindSampler(motion_, "inputTexture", unit::kSource0, in.texture);
    bindSampler(motion_, "prevTex", unit::kSource1, motionPair_.newest().texture());
    motion_.set("maxUV", in.maxU, in.maxV);
    motion_.set("fieldTexel", 1.0f / size_.width, 1.0f / size_.height);
    motion_.set("sens", in.control("Motion_Sens"));
    motion_.set("decay", decayPerFrame(in.control("Motion_Decay"), dt_));
    motion_.set("warm", motionPair_.warm());
    drawInto(motionPair_.other(), *in.quad);
    motionPair_.advance();
}

void FieldStage::drawFlowSignal(const FrameInput& in) {
    glUseProgram(flowSignal_.id());
    bindSampler(flowSignal_, "fieldTex", unit::kSource0, smoothed_.newest().texture());
    bindSampler(flowSignal_, "physVTex", unit::kSource1, springPair_.newest().texture());
    flowSignal_.set("fieldTexel", 1.0f / size_.width, 1.0f / size_.height);
    flowSignal_.set("dt", dt_);
    flowSignal_.set("signalBorder", kSignalBorder);
    drawInto(signalTex_, *in.quad);
}

void FieldStage::drawPhysics(const FrameInput& in, float inertia) {
    glUseProgram(physics_.id());
    bindSampler(physics_, "fieldTex", unit::kSource0, smoothed_.newest().texture());
    bindSampler(physics_, "physTex", unit::kSource1, physicsPair_.newest().texture());
    bindSampler(physics_, "physVTex", unit::kSource2, springPair_.newest().texture());
    physics_.set("fieldTexel", 1.0f / size_.width, 1.0f / size_.height);
    physics_.set("dt", dt_);
    physics_.set("warm", physicsPair_.warm());
    physics_.set("inertia", inertia);
    // The same test as in run, so the signal is bound exactly when it was drawn this frame.
    if (signalTex_.ready()) {
        bindSampler(physics_, "flowSignal", unit::kSource3, signalTex_.texture());
        physics_.set("signalBorder", kSignalBorder);
    }
    // With index 0 the pass samples target[0] of both pairs and draws into target[1] through
    // framebuffer 1, never into a texture it is reading. Both pairs must advance together, since
    // this one index picks the framebuffer for both.
    drawInto(physicsWrite_[physicsPair_.index ^ 1], size_.width, size_.height, *in.quad);
    physicsPair_.advance();
    springPair_.advance();
}

}  // namespace fx
