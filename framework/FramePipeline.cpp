// The per-frame pass sequence of FXBase: stab, fields, hist, pre, state, main, blit, debris.
#include "framework/FXBase.h"

#include "ffgl/ScopedBindings.h"
#include "framework/PassDrawing.h"
#include "fx_passes.h"

#include <algorithm>
#include <cmath>
#include <vector>

struct FXBase::FrameInput {
    GLuint texture = 0;         // the host input, or the stabilised input once the stab pass ran
    GLuint hostTexture = 0;
    float maxU = 1.0f, maxV = 1.0f;
    int hardwareWidth = 1, hardwareHeight = 1;
    GLint viewport[4] = {0, 0, 1, 1};
    GLuint hostFramebuffer = 0;
    double scale = 1.0;
    fx::Size internal;
    bool prefilter = false;
    float maskMode = 0.0f, lumaKey = 0.12f;
    float scope = 1.0f, edgeSmooth = 0.8f;
    double smoothing = 0.0;     // (0.9 x Edge_Smooth)^(60 dt)
    double now = 0.0;
    float beatClockBefore = 0.0f;

    int width() const { return viewport[2]; }
    int height() const { return viewport[3]; }
};

namespace {

using fx::bindUnit;
using fx::drawInto;
using fx::unbindUnits;

// The longest side a render target may have in the current context: a texture and a viewport of it.
int largestTargetSide() {
    GLint texture = 0, viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    return std::min({texture, viewport[0], viewport[1]});
}

}  // namespace

void FXBase::ReleaseFieldGroup() {
    rawField_.release();
    blurTemp_.release();
    smoothed_.release();
    motionPair_.release();
    physicsPair_.release();
    springPair_.release();
    inertiaTex_.release();
}

bool FXBase::EnsureFieldGroup(fx::Size field) {
    if (field == fieldSize_ && rawField_.ready() && blurTemp_.ready()) return true;
    ReleaseFieldGroup();
    const int w = field.width, h = field.height;
    bool ok = rawField_.create(w, h, GL_RGBA16F) && blurTemp_.create(w, h, GL_RGBA16F) &&
              smoothed_.create(w, h, GL_RGBA16F, true) &&
              (!config_.motionFieldOn || motionPair_.create(w, h, GL_RGBA16F, true)) &&
              physicsPair_.create(w, h, GL_RGBA16F, true) && springPair_.create(w, h, GL_RGBA16F, true) &&
              (!config_.genericInertia || inertiaTex_.create(w, h, GL_RGBA16F));
    if (!ok) {
        // Try again next frame rather than draw with part of the group missing.
        ReleaseFieldGroup();
        fieldSize_ = fx::Size{};
        return false;
    }
    inertiaTex_.clear();
    fieldSize_ = field;
    lastHostTime_ = -1.0;
    return true;
}

FFResult FXBase::Render(ProcessOpenGLStruct* frame) {
    const FFGLTextureStruct* input = FirstInput(frame);
    if (!input) return ffgl::kFailure;

    FrameInput in;
    in.hostTexture = in.texture = input->Handle;
    MaxUV(*input, in.maxU, in.maxV);
    in.hardwareWidth = std::max<int>(1, static_cast<int>(input->HardwareWidth ? input->HardwareWidth : input->Width));
    in.hardwareHeight = std::max<int>(1, static_cast<int>(input->HardwareHeight ? input->HardwareHeight : input->Height));
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    in.hostFramebuffer = static_cast<GLuint>(framebuffer);

    const fx::Size field{fx::kFieldWidth, fx::fieldHeight(static_cast<int>(Viewport().width),
                                                          static_cast<int>(Viewport().height), largestTargetSide())};
    if (!EnsureFieldGroup(field)) return ffgl::kFailure;

    in.scope = ParamValue("Scope", 1.0f);
    in.maskMode = in.scope < 0.5f ? 2.0f : static_cast<float>(OptionIndex("Mask_Source", 0));
    in.lumaKey = ParamValue("Luma_Key", 0.12f);
    glGetIntegerv(GL_VIEWPORT, in.viewport);
    perfLog_.frameStart();
    in.scale = fx::renderScale(OptionIndex("Render_Scale", 0), in.width(), in.height());
    in.internal = fx::internalSize(in.width(), in.height(), in.scale);
    in.prefilter = config_.genericInertia &&
                   static_cast<double>(in.internal.width) * in.internal.height > 4000000.0;
    in.edgeSmooth = ParamValue("Edge_Smooth", 0.8f);
    in.smoothing = fx::perFrameFactor(0.9 * in.edgeSmooth, dt_);
    in.now = Time().hostTime;
    in.beatClockBefore = barCounter_ + Time().barPhase;

    passTiming_.mark(fx::Stage::Stab);
    RunStabStage(in);
    passTiming_.mark(fx::Stage::Fields);
    RunFieldStage(in);
    passTiming_.mark(fx::Stage::History);
    RunHistoryStage(in);
    passTiming_.mark(fx::Stage::Pre);
    RunPreStage(in);
    passTiming_.mark(fx::Stage::State);
    RunStateStage(in);
    passTiming_.mark(fx::Stage::Main);
    const FFResult result = RunMainStage(in);
    passTiming_.end();  // no query may stay open into the host's drawing
    if (result != ffgl::kSuccess) return result;
    perfLog_.frameEnd(in.width(), in.height(), in.scale);
    return ffgl::kSuccess;
}

void FXBase::RunStabStage(FrameInput& in) {
    const bool revealOn = config_.frameworkMotionControls && ParamValue("Motion_Mode", 0.0f) > 0.5f &&
                          ParamValue("Motion", 1.0f) > 0.001f;
    const bool runs = (in.scope >= 0.5f && in.edgeSmooth > 0.001f) || revealOn;
    if (!runs) {
        stabWasActive_ = revealWasActive_ = false;
        return;
    }
    if (!stabWasActive_) stabPair_.warmup = revealPair_.warmup = 2;
    if (revealOn && !revealWasActive_) revealPair_.warmup = 2;
    stabWasActive_ = true;
    revealWasActive_ = revealOn;

    fx::Size size{in.hardwareWidth, in.hardwareHeight};
    if (in.scale < 0.999) {
        size.width = std::min(size.width, in.internal.width);
        size.height = std::min(size.height, in.internal.height);
    }
    if (size != stabSize_ || !stabPair_.ready()) {
        revealPair_.release();
        revealPair_.warmup = 2;
        if (!stabPair_.create(size.width, size.height, GL_RGBA8, true)) {
            stabSize_ = fx::Size{};
            return;
        }
        stabSize_ = size;
    }

    glUseProgram(stab_.id());
    bindUnit(0, in.hostTexture);
    bindUnit(1, stabPair_.newest().texture());
    stab_.set("inputTexture", 0);
    stab_.set("prevTex", 1);
    stab_.set("amin", static_cast<float>(1.0 - in.smoothing));
    stab_.set("warm", stabPair_.warm());
    drawInto(stabPair_.other(), Quad());
    stabPair_.advance();
    in.texture = stabPair_.newest().texture();

    if (revealOn && CompileLazy(reveal_, revealFailed_, fx_passes::reveal_frag_glsl(), "reveal")) {
        if (!revealPair_.ready() && !revealPair_.create(stabSize_.width, stabSize_.height, GL_RGBA8, true)) {
            revealPair_.release();
        } else {
            glUseProgram(reveal_.id());
            bindUnit(0, stabPair_.newest().texture());
            bindUnit(1, stabPair_.other().texture());
            bindUnit(2, revealPair_.newest().texture());
            reveal_.set("curTex", 0);
            reveal_.set("prevTex", 1);
            reveal_.set("histTex", 2);
            reveal_.set("texel", 1.0f / stabSize_.width, 1.0f / stabSize_.height);
            reveal_.set("thr", 0.14f - 0.11f * ParamValue("Motion_Sens", 0.6f));
            const double decay = std::clamp(ParamValue("Motion_Decay", 0.92f), 0.0f, 0.999f);
            reveal_.set("decay", static_cast<float>(fx::perFrameFactor(decay, dt_)));
            reveal_.set("warm", revealPair_.warmup < 1 && stabPair_.warmup < 1 ? 1.0f : 0.0f);
            drawInto(revealPair_.other(), Quad());
            revealPair_.advance();
        }
    }
    unbindUnits({0, 1, 2});
}

void FXBase::RunFieldStage(FrameInput& in) {
    const float fieldTexelX = 1.0f / fieldSize_.width, fieldTexelY = 1.0f / fieldSize_.height;

    glUseProgram(mask_.id());
    bindUnit(0, in.texture);
    mask_.set("inputTexture", 0);
    mask_.set("maxUV", in.maxU, in.maxV);
    mask_.set("fieldTexel", fieldTexelX, fieldTexelY);
    mask_.set("maskMode", in.maskMode);
    mask_.set("lumaKey", in.lumaKey);
    drawInto(rawField_, Quad());

    glUseProgram(blur_.id());
    blur_.set("src", 0);
    bindUnit(0, rawField_.texture());
    blur_.set("dir", fieldTexelX, 0.0f);
    blur_.set("passIndex", 0.0f);
    drawInto(blurTemp_, Quad());
    bindUnit(0, blurTemp_.texture());
    blur_.set("dir", 0.0f, fieldTexelY);
    blur_.set("passIndex", 1.0f);
    drawInto(rawField_, Quad());

    glUseProgram(fieldTemporal_.id());
    bindUnit(0, rawField_.texture());
    bindUnit(1, smoothed_.newest().texture());
    fieldTemporal_.set("curTex", 0);
    fieldTemporal_.set("prevTex", 1);
    fieldTemporal_.set("amin", in.edgeSmooth > 0.001f ? static_cast<float>(1.0 - in.smoothing) : 1.0f);
    fieldTemporal_.set("warm", smoothed_.warm());
    drawInto(smoothed_.other(), Quad());
    smoothed_.advance();

    if (config_.motionFieldOn && motion_.ready()) {
        glUseProgram(motion_.id());
        bindUnit(0, in.texture);
        bindUnit(1, motionPair_.newest().texture());
        motion_.set("inputTexture", 0);
        motion_.set("prevTex", 1);
        motion_.set("maxUV", in.maxU, in.maxV);
        motion_.set("fieldTexel", fieldTexelX, fieldTexelY);
        motion_.set("sens", ParamValue("Motion_Sens", 0.5f));
        const double decay = std::clamp(ParamValue("Motion_Decay", 0.9f), 0.0f, 0.999f);
        motion_.set("decay", static_cast<float>(fx::perFrameFactor(decay, dt_)));
        motion_.set("warm", motionPair_.warm());
        drawInto(motionPair_.other(), Quad());
        motionPair_.advance();
    }

    dt_ = fx::frameInterval(in.now, lastHostTime_);

    const float inertia = ParamValue("Inertia", 1.0f);
    glUseProgram(physics_.id());
    bindUnit(0, smoothed_.newest().texture());
    bindUnit(1, physicsPair_.newest().texture());
    bindUnit(2, springPair_.newest().texture());
    physics_.set("fieldTex", 0);
    physics_.set("physTex", 1);
    physics_.set("physVTex", 2);
    physics_.set("fieldTexel", fieldTexelX, fieldTexelY);
    physics_.set("dt", dt_);
    physics_.set("warm", physicsPair_.warm());
    physics_.set("inertia", inertia);
    physics_.set("stage", 0.0f);
    drawInto(springPair_.other(), Quad());
    physics_.set("stage", 1.0f);
    drawInto(physicsPair_.other(), Quad());
    physicsPair_.advance();
    springPair_.advance();

    if (in.prefilter && inertia > 0.0f && inertiaTex_.ready() && inertia_.ready()) {
        glUseProgram(inertia_.id());
        bindUnit(0, physicsPair_.newest().texture());
        inertia_.set("physTex", 0);
        inertia_.set("aspYX", static_cast<float>(in.height()) / std::max(1, in.width()));
        drawInto(inertiaTex_, Quad());
    }
    unbindUnits({0, 1, 2});
    OnAnalysisDone();
}

void FXBase::RunHistoryStage(FrameInput& in) {
    const int n = config_.historyCount;
    if (n <= 0 || !copy_.ready()) return;
    const fx::Size size = fx::cappedSize(in.width(), in.height(), config_.historyScale);
    bool created = false;
    if (size != historySize_ || !echo_[0].ready()) {
        for (auto& e : echo_) e.release();
        historySize_ = size;
        for (int i = 0; i < n; ++i) {
            if (!echo_[i].create(size.width, size.height, GL_RGBA8)) {
                historySize_ = fx::Size{};
                break;
            }
        }
        created = true;
    }
    const float delay = ParamValue("Delay", -1.0f);
    const double interval = GetParam("Delay") ? std::max(delay, 0.02f) : config_.historyInterval;
    const bool restart = lastCapture_ < 0.0 || in.now < lastCapture_ || in.now - lastCapture_ > 1.5 || created;
    if (historySize_.width <= 0 || !(restart || in.now - lastCapture_ >= interval)) return;

    glUseProgram(copy_.id());
    bindUnit(0, in.texture);
    copy_.set("inputTexture", 0);
    copy_.set("maxUV", in.maxU, in.maxV);
    if (restart) {
        for (int i = 0; i < n; ++i) {
            drawInto(echo_[i], Quad());
            echoStamp_[i] = in.now;
        }
        echoWrite_ = 0;
    } else {
        drawInto(echo_[echoWrite_], Quad());
        echoStamp_[echoWrite_] = in.now;
        echoWrite_ = (echoWrite_ + 1) % n;
    }
    lastCapture_ = in.now;
    unbindUnits({0});
}

void FXBase::BindEffectPassInputs(ffgl::GlProgram& program, const FrameInput& in) {
    // What the effect's own pre and state passes see: the kit's uniforms and the analysis.
    SendParams(program);
    bindUnit(0, in.texture);
    bindUnit(1, smoothed_.newest().texture());
    program.set("inputTexture", 0);
    program.set("maxUV", in.maxU, in.maxV);
    program.set("maskField", 1);
    program.set("fieldTexel", 1.0f / fieldSize_.width, 1.0f / fieldSize_.height);
    program.set("beatClock", in.beatClockBefore);
    if (config_.motionFieldOn) {
        bindUnit(3, motionPair_.newest().texture());
        program.set("motionField", 3);
    }
    bindUnit(5, physicsPair_.newest().texture());
    program.set("physField", 5);
}

void FXBase::RunPreStage(FrameInput& in) {
    if (!config_.preEnabled || !pre_.ready()) return;
    const bool fixed = config_.preFixedWidth > 0;
    const fx::Size size = fixed ? fx::Size{config_.preFixedWidth, std::max(1, config_.preFixedHeight)}
                                : fx::preSize(in.internal, config_.preScale, config_.prePixelBudget);
    if (size != preSize_ || !preTarget_.ready()) {
        preTarget_.release();
        preSize_ = size;
        if (!preTarget_.create(size.width, size.height, fixed ? GL_RGBA32F : GL_RGBA16F)) {
            preSize_ = fx::Size{};
            return;
        }
    }
    glUseProgram(pre_.id());
    BindEffectPassInputs(pre_, in);
    pre_.set("resolution", static_cast<float>(in.internal.width), static_cast<float>(in.internal.height));
    pre_.set("preTexel", 1.0f / preSize_.width, 1.0f / preSize_.height);
    drawInto(preTarget_, Quad());
    unbindUnits({0, 1, 3, 5});
}

void FXBase::RunStateStage(FrameInput& in) {
    if (!config_.stateEnabled || !state_.ready()) return;
    const fx::Size size = fx::cappedSize(in.width(), in.height(), config_.stateScale);
    bool created = false;
    if (size != stateSize_ || !statePair_.target[0].ready()) {
        stateSize_ = size;
        if (!statePair_.create(size.width, size.height, GL_RGBA16F, true)) stateSize_ = fx::Size{};
        created = true;
    }
    const double gap = in.now - lastStateTime_;
    const bool restart = lastStateTime_ < 0.0 || gap < 0.0 || gap > 1.0 || created;
    if (restart) {
        stateDt_ = 1.0f / 60.0f;
        if (stateSize_.width > 0) {
            statePair_.target[0].clear();
            statePair_.target[1].clear();
        }
    } else {
        stateDt_ = static_cast<float>(std::clamp(gap, 1.0 / 240.0, 1.0 / 15.0));
    }
    lastStateTime_ = in.now;
    if (stateSize_.width <= 0) return;

    glUseProgram(state_.id());
    for (int i = 0; i < config_.stateIterations; ++i) {
        BindEffectPassInputs(state_, in);
        state_.set("stateIter", i);
        state_.set("resolution", static_cast<float>(in.width()), static_cast<float>(in.height()));
        bindUnit(8, statePair_.newest().texture());
        state_.set("stateTex", 8);
        state_.set("stateTexel", 1.0f / stateSize_.width, 1.0f / stateSize_.height);
        state_.set("stateDt", stateDt_);
        if (config_.preEnabled && preSize_.width > 0) {
            bindUnit(4, preTarget_.texture());
            state_.set("preTex", 4);
            state_.set("preTexel", 1.0f / preSize_.width, 1.0f / preSize_.height);
        }
        drawInto(statePair_.other(), Quad());
        statePair_.index ^= 1;
    }
    unbindUnits({0, 1, 3, 4, 5, 8});
}

FFResult FXBase::RunMainStage(FrameInput& in) {
    // With debris the main pass draws into the effect capture; otherwise into the scaled target
    // or straight to the host.
    const bool debris = PrepareDebris(in.internal);
    bool scaled = false;
    if (!debris && in.scale < 0.999 && CompileLazy(blit_, blitFailed_, fx_passes::blit_frag_glsl(), "blit") &&
        fx::acquireScratch(scaledTarget_, in.internal.width, in.internal.height)) {
        scaled = true;
    } else {
        fx::releaseScratch(scaledTarget_);  // back at full size: the pooled target is not held
    }

    ffgl::ScopedFramebuffer keepFramebuffer;
    ffgl::ScopedViewport keepViewport;
    if (scaled) {
        glBindFramebuffer(GL_FRAMEBUFFER, fx::scratchFramebuffer(scaledTarget_));
        glViewport(0, 0, in.internal.width, in.internal.height);
        GLfloat hostClear[4] = {0, 0, 0, 0};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, hostClear);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(hostClear[0], hostClear[1], hostClear[2], hostClear[3]);
    }
    if (debris) CaptureMainPass(in.internal);

    ffgl::GlProgram& main = MainProgram();
    glUseProgram(main.id());
    bindUnit(0, in.texture);
    bindUnit(1, smoothed_.newest().texture());
    main.set("inputTexture", 0);
    main.set("maxUV", in.maxU, in.maxV);
    main.set("fieldTexel", 1.0f / fieldSize_.width, 1.0f / fieldSize_.height);
    if (scaled || debris)
        main.set("resolution", static_cast<float>(in.internal.width), static_cast<float>(in.internal.height));
    main.set("maskField", 1);
    main.set("beatClock", fx::advanceBars(Time().barPhase, barCounter_, lastBarPhase_));

    std::vector<GLuint> units;
    auto bind = [&](GLuint unit, GLuint texture, const char* name) {
        bindUnit(unit, texture);
        main.set(name, static_cast<int>(unit));
        units.push_back(unit);
    };
    if (config_.motionFieldOn) bind(3, motionPair_.newest().texture(), "motionField");
    bind(5, physicsPair_.newest().texture(), "physField");
    if (config_.genericInertia) {
        if (in.prefilter) {
            bind(15, inertiaTex_.texture(), "inertiaField");
            main.set("fxInertiaPre", 1.0f);
        } else {
            main.set("fxInertiaPre", 0.0f);
        }
    }
    if (config_.frameworkMotionControls && revealPair_.ready()) bind(6, revealPair_.newest().texture(), "revealField");
    const int n = config_.historyCount;
    if (n > 0 && historySize_.width > 0) {
        float ages[4];
        static const char* names[4] = {"echoTex0", "echoTex1", "echoTex2", "echoTex3"};
        for (int i = 0; i < 4; ++i) {
            const int slot = fx::echoSlot(i, n, echoWrite_);
            bind(9 + i, echo_[slot].texture(), names[i]);
            ages[i] = static_cast<float>(std::max(0.0, in.now - echoStamp_[slot]));
        }
        main.set("echoAge", ages[0], ages[1], ages[2], ages[3]);
        main.set("echoCount", n);
    }
    if (config_.stateEnabled && stateSize_.width > 0) {
        bind(8, statePair_.newest().texture(), "stateTex");
        main.set("stateTexel", 1.0f / stateSize_.width, 1.0f / stateSize_.height);
        main.set("stateDt", stateDt_);
    }
    if (config_.preEnabled && preSize_.width > 0) {
        bind(4, preTarget_.texture(), "preTex");
        main.set("preTexel", 1.0f / preSize_.width, 1.0f / preSize_.height);
    }

    if (config_.brandOn) OnBrandBind(main.id());
    OnMainUniforms(main);
    Quad().draw();
    OnMainDrawn();
    if (config_.brandOn) OnBrandUnbind();
    for (GLuint unit : units) bindUnit(unit, 0);

    passTiming_.mark(fx::Stage::Blit);
    if (scaled) {
        glBindFramebuffer(GL_FRAMEBUFFER, in.hostFramebuffer);
        glViewport(in.viewport[0], in.viewport[1], in.viewport[2], in.viewport[3]);
        glUseProgram(blit_.id());
        bindUnit(0, fx::scratchTexture(scaledTarget_));
        blit_.set("src", 0);
        Quad().draw();
    }
    unbindUnits({0});
    passTiming_.mark(fx::Stage::Debris);
    if (debris) RunDebrisStage(in.internal, in.hostFramebuffer, in.viewport);  // the frame's output
    return ffgl::kSuccess;
}
