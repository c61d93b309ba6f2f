// Stages "pre" and "state": the effect's own passes, assembled from its code. The pre pass draws
// once per frame at its own size; the state pass keeps a history it updates a number of times a
// frame and clears after a pause. Both see the kit's uniforms, the input and the analysis.
#pragma once

#include "ffgl/GlProgram.h"
#include "ffgl/QuickPlugin.h"
#include "ffgl/RenderTarget.h"
#include "framework/FXConfig.h"
#include "framework/FieldStage.h"
#include "framework/FrameInput.h"
#include "framework/MainBindings.h"
#include "framework/PingPong.h"

#include <string>

namespace fx {

// What an effect pass draws with: its program, the kit that uploads the uniforms, the analysis.
struct EffectPassContext {
    const ffglqs::Plugin& plugin;
    const FXConfig& config;
    FieldStage& fields;
};

class PreStage {
public:
    bool init(const ffglqs::Plugin& plugin, const FXConfig& config, const std::string& text);
    void run(const FrameInput& in, const EffectPassContext& context);
    void release();
    // preTex and preTexel on a program, when the pre target exists.
    void bindFor(ffgl::GlProgram& program, MainBindings* main) const;
    ffgl::GlProgram& program() { return program_; }

private:
    ffgl::GlProgram program_;
    Size size_;
    ffgl::RenderTarget target_;
};

class StateStage {
public:
    bool init(const ffglqs::Plugin& plugin, const FXConfig& config, const std::string& text);
    void run(const FrameInput& in, const EffectPassContext& context, const PreStage& pre);
    void release();
    // stateTex, stateTexel and stateDt on the main program, when the state exists.
    void bindForMain(MainBindings& main) const;
    ffgl::GlProgram& program() { return program_; }

private:
    bool ensure(Size size);

    ffgl::GlProgram program_;
    Size size_;
    PingPong pair_;
    double lastTime_ = -1.0;
    float dt_ = 1.0f / 60.0f;
};

}  // namespace fx
