// The common effect base: configuration, opt-in passes, hooks around the main draw, and the GL
// lifecycle of the framework's programs and render targets.
#pragma once

#include "ffgl/QuickEffect.h"
#include "framework/FXConfig.h"
#include "framework/ScratchTargetPool.h"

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

    fx::FXConfig config_;
    // Assembled by SetupFX (the main program's text goes to the kit as the fragment shader).
    std::string preText_;
    std::string stateText_;

private:
    fx::ScratchHandle scaledTarget_;
    fx::ScratchHandle effectCapture_;
};
