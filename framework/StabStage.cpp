/*
 * Blends each host picture with the previous result in a ping-pong pair and, when motion reveal is
 * on, feeds the two latest blended pictures into a second pair that keeps a fading history. The
 * run method decides whether the frame needs this, sizes the first pair through ensure, draws, and
 * points in.texture at the result for whoever reads the frame next. The second pair is made on
 * first use in drawReveal and depends on the first having been advanced already.
 */
#include "framework/StabStage.h"

#include "framework/PassDrawing.h"
#include "framework/TextureUnits.h"
#include "fx_passes.h"

#include <algorithm>

namespace fx {

bool StabStage::init() {
    return stab_.compile(fx_passes::analysis_vert_glsl(), fx_passes::stab_frag_glsl(), "stab");
}

void StabStage::release() {
    stab_.release();
    reveal_.release();
    revealFailed_ = false;
    stabPair_.release();
    revealPair_.release();
    size_ = Size{};
    stabWasActive_ = revealWasActive_ = false;
}

bool StabStage::ensure(Size size) {
    if (size == size_ && stabPair_.ready()) return true;
    // The history must match the new size, so it is dropped here and made again at size_ by
    // drawReveal.
    revealPair_.release();
    revealPair_.warmup = 2;
    if (!stabPair_.create(size.width, size.height, GL_RGBA8, true)) {
        size_ = Size{};
        return false;
    }
    size_ = size;
    return true;
}

void StabStage::run(FrameInput& in, bool frameworkMotion, float dt) {
    const bool revealOn = frameworkMotion && in.control("Motion_Mode") > 0.5f && in.control("Motion") > 0.001f;
    if (!((in.scope >= 0.5f && in.edgeSmooth > 0.001f) || revealOn)) {
        stabWasActive_ = revealWasActive_ = false;
        return;
    }
    // After an idle spell both pairs hold pictures from before the gap; restarting the warm-up
    // keeps them from being blended in.
    if (!stabWasActive_) stabPair_.warmup = revealPair_.warmup = 2;
    if (revealOn && !revealWasActive_) revealPair_.warmup = 2;
    stabWasActive_ = true;
    revealWasActive_ = revealOn;

    Size size{in.hardwareWidth, in.hardwareHeight};
    // Below full scale the size is capped, never enlarged: hardware 1920x1080 with internal
    // 960x540 gives 960x540.
    if (in.scale < 0.999) size = Size{std::min(size.width, in.internal.width), std::min(size.height, in.internal.height)};
    if (!ensure(size)) return;

    glUseProgram(stab_.id());
    bindSampler(stab_, "inputTexture", unit::kSource0, in.hostTexture);
    bindSampler(stab_, "prevTex", unit::kSource1, stabPair_.newest().texture());
    stab_.set("amin", static_cast<float>(1.0 - in.smoothing));
    stab_.set("warm", stabPair_.warm());
    drawInto(stabPair_.other(), *in.quad);
    stabPair_.advance();
    in.texture = stabPair_.newest().texture();

    if (revealOn && compileOnce(reveal_, revealFailed_, fx_passes::reveal_frag_glsl(), "reveal")) drawReveal(in, dt);
    unbindUnits({unit::kSource0, unit::kSource1, unit::kSource2});
}

void StabStage::drawReveal(const FrameInput& in, float dt) {
    if (!revealPair_.ready() && !revealPair_.create(size_.width, size_.height, GL_RGBA8, true)) {
        revealPair_.release();
        return;
    }
    glUseProgram(reveal_.id());
    bindSampler(reveal_, "curTex", unit::kSource0, stabPair_.newest().texture());
    // The pair was advanced in run, so other() is still the previous stabilised frame until the
    // next draw overwrites it.
    bindSampler(reveal_, "prevTex", unit::kSource1, stabPair_.other().texture());
    bindSampler(reveal_, "histTex", unit::kSource2, revealPair_.newest().texture());
    reveal_.set("texel", 1.0f / size_.width, 1.0f / size_.height);
    // Higher sensitivity lowers the threshold: 0 gives 0.14, 1 gives 0.03.
    reveal_.set("thr", 0.14f - 0.11f * in.control("Motion_Sens"));
    reveal_.set("decay", decayPerFrame(in.control("Motion_Decay"), dt));
    reveal_.set("warm", revealPair_.warmup < 1 && stabPair_.warmup < 1 ? 1.0f : 0.0f);
    drawInto(revealPair_.other(), *in.quad);
    revealPair_.advance();
}

}  // namespace fx
