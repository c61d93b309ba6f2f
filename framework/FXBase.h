// The common effect base: configuration, opt-in passes, hooks around the main draw, and the frame
// pipeline as a sequence of stages, each owning its programs, targets and warm-up counters.
#pragma once

#include "ffgl/GlProgram.h"
#include "ffgl/QuickEffect.h"
#include "framework/DebrisStage.h"
#include "framework/EchoStage.h"
#include "framework/EffectPasses.h"
#include "framework/FXConfig.h"
#include "framework/FieldStage.h"
#include "framework/FrameInput.h"
#include "framework/MainBindings.h"
#include "framework/MainStage.h"
#include "framework/PassTiming.h"
#include "framework/PerfLog.h"
#include "framework/StabStage.h"

#include <string>

class FXBase : public ffglqs::Effect {
public:
    FXBase();
    ~FXBase() override = default;

    const fx::FXConfig& Config() const { return config_; }
    // The pass timing (on with FX_PASS_TIMES set), for measuring.
    const fx::PassTiming& PassTimes() const { return passTiming_; }
    // The analysis fields of the last frame, for tests and benchmarks that read them.
    const fx::FieldStage& Fields() const { return fields_; }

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
    fx::Debris& DebrisParticles() { return debris_.particles(); }

    fx::FXConfig config_;
    // Assembled by SetupFX (the main program's text goes to the kit as the fragment shader).
    std::string preText_;
    std::string stateText_;

private:
    // The frame's input, sizes and flags; false when there is no input or no field group.
    bool BeginFrame(ProcessOpenGLStruct* frame, const fx::Controls& controls, fx::FrameInput& in);
    // The main pass into its target, the blit, and debris when it runs.
    void RunMainAndOutput(const fx::FrameInput& in);
    void DrawMainPass(const fx::FrameInput& in, bool offscreen);
    void BindMainInputs(fx::MainBindings& main, const fx::FrameInput& in);

    fx::StabStage stab_;
    fx::FieldStage fields_;
    fx::EchoStage echoes_;
    fx::PreStage pre_;
    fx::StateStage state_;
    fx::MainStage main_;
    fx::DebrisStage debris_;

    // Measuring (both off unless switched on from outside).
    fx::PerfLog perfLog_;
    fx::PassTiming passTiming_{fx::stageLine()};
};
