// The common effect base: configuration, opt-in passes, hooks around the main draw, and the GL
// lifecycle and per-frame pipeline of the framework's programs and render targets.
#pragma once

#include "ffgl/GlProgram.h"
#include "ffgl/QuickEffect.h"
#include "ffgl/RenderTarget.h"
#include "framework/Debris.h"
#include "framework/FXConfig.h"
#include "framework/FrameMath.h"
#include "framework/PassTiming.h"
#include "framework/PerfLog.h"
#include "framework/PingPong.h"
#include "framework/ScratchTargetPool.h"

#include <array>
#include <string>

class FXBase : public ffglqs::Effect {
public:
    FXBase();
    ~FXBase() override = default;

    const fx::FXConfig& Config() const { return config_; }

protected:
    // Opt-ins, called by the effect's constructor before SetupFX; they allocate nothing.
    void EnablePre(float scale = 0.5f, double pixelBudget = 1036800.0);
    void EnablePreFixed(int width, int height);
    void EnableState(float scale = 1.0f, int iterations = 1);
    void EnableHistory(int count, float scale = 0.5f, float interval = 0.1f);

    // Adds the common controls after the effect's own, decides the optional framework parts and
    // assembles the main, pre and state programs from the effect's GLSL. Called last by the
    // effect's constructor. maskKind: 2 full-frame effect, 1 luma-keyed, else alpha-keyed person.
    void SetupFX(const std::string& effectCode, bool with3D, int autoMaterial, int maskKind);

    // Hooks around the main draw (empty by default).
    virtual void OnMainUniforms(ffgl::GlProgram& program) {}
    virtual void OnMainDrawn() {}
    virtual void OnAnalysisDone() {}
    virtual void OnBrandBind(GLuint program) {}
    virtual void OnBrandUnbind() {}

    // Kit hooks.
    FFResult Init() override;
    FFResult Render(ProcessOpenGLStruct* frame) override;
    void Clean() override;

    // The debris pieces, for tests and benchmarks that place pieces themselves.
    fx::Debris& DebrisParticles() { return debris_; }

    fx::FXConfig config_;
    // Assembled by SetupFX (the main program's text goes to the kit as the fragment shader).
    std::string preText_;
    std::string stateText_;

private:
    struct FrameInput;
    bool EnsureFieldGroup(fx::Size field);
    void ReleaseFieldGroup();
    void RunStabStage(FrameInput& in);
    void RunFieldStage(FrameInput& in);
    void RunHistoryStage(FrameInput& in);
    void BindEffectPassInputs(ffgl::GlProgram& program, const FrameInput& in);
    void RunPreStage(FrameInput& in);
    void RunStateStage(FrameInput& in);
    FFResult RunMainStage(FrameInput& in);
    // Debris: whether it runs this frame (programs, state and effect capture ready), the main
    // pass's target, and the passes that write the frame's output.
    int DebrisMaterialRow() const;
    bool PrepareDebris(fx::Size internal);
    void CaptureMainPass(fx::Size internal);
    void RunDebrisStage(fx::Size internal, GLuint hostFramebuffer, const GLint hostViewport[4]);
    bool CompileLazy(ffgl::GlProgram& program, bool& failed, std::string_view fragment, const char* label);

    // Programs.
    ffgl::GlProgram mask_, blur_, motion_, state_, pre_, copy_, physics_, stab_, fieldTemporal_, inertia_;
    ffgl::GlProgram reveal_, blit_;
    bool revealFailed_ = false, blitFailed_ = false;
    // Debris pieces: their programs, state, atlas, frame counter and particle clock.
    fx::Debris debris_;

    // Field group.
    fx::Size fieldSize_;
    ffgl::RenderTarget rawField_, blurTemp_;
    fx::PingPong smoothed_, motionPair_;
    fx::PingPong physicsPair_, springPair_;  // advance together: one index, one warm-up
    ffgl::RenderTarget inertiaTex_;

    // Stabilised input and reveal history.
    fx::Size stabSize_;
    fx::PingPong stabPair_, revealPair_;
    bool stabWasActive_ = false, revealWasActive_ = false;

    // Echo ring.
    fx::Size historySize_;
    std::array<ffgl::RenderTarget, 4> echo_;
    std::array<double, 4> echoStamp_{};
    int echoWrite_ = 0;
    double lastCapture_ = -1.0;

    // Pre and state.
    fx::Size preSize_;
    ffgl::RenderTarget preTarget_;
    fx::Size stateSize_;
    fx::PingPong statePair_;
    double lastStateTime_ = -1.0;
    float stateDt_ = 1.0f / 60.0f;

    // Pooled targets.
    fx::ScratchHandle scaledTarget_;
    fx::ScratchHandle effectCapture_;

    // Measuring (both off unless switched on from outside).
    fx::PerfLog perfLog_;
    fx::PassTiming passTiming_;

    // Timing.
    double lastHostTime_ = -1.0;
    float dt_ = 1.0f / 60.0f;
    float barCounter_ = 0.0f;
    float lastBarPhase_ = 0.0f;
};
