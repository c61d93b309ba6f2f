#include "framework/FXBase.h"

#include "ffgl/ScopedBindings.h"
#include "framework/TextureUnits.h"

#include <algorithm>

namespace {

// Samplers default to unit 0, the input picture. Those of passes that are off would read it, so
// every framework sampler starts on a unit the effect passes never bind; a frame that binds one
// points it at its own unit.
void pointSamplersAtAnEmptyUnit(ffgl::GlProgram& program) {
    ffgl::ScopedProgram use(program.id());
    for (const char* name : {"maskField", "motionField", "physField", "inertiaField", "revealField", "stateTex",
                             "preTex", "echoTex0", "echoTex1", "echoTex2", "echoTex3"})
        program.set(name, fx::unit::kEmpty);
}

}  // namespace

FXBase::FXBase() = default;

void FXBase::EnablePre(float scale, double pixelBudget) {
    config_.preEnabled = true;
    config_.preScale = scale;
    config_.prePixelBudget = std::max(pixelBudget, 4096.0);
    config_.preFixedWidth = config_.preFixedHeight = 0;
}

void FXBase::EnablePreFixed(int width, int height) {
    config_.preEnabled = true;
    config_.preFixedWidth = width;
    config_.preFixedHeight = height;
}

void FXBase::EnableState(float scale, int iterations) {
    config_.stateEnabled = true;
    config_.stateScale = scale;
    config_.stateIterations = std::max(iterations, 1);
}

void FXBase::EnableHistory(int count, float scale, float interval) {
    config_.historyCount = std::clamp(count, 0, 4);
    config_.historyScale = scale;
    config_.historyInterval = interval;
}

FFResult FXBase::Init() {
    const bool ok = fields_.init(config_) && state_.init(*this, config_, stateText_) &&
                    pre_.init(*this, config_, preText_) && echoes_.init(config_) && stab_.init();
    if (!ok) return ffgl::kFailure;
    for (ffgl::GlProgram& program : MainPrograms()) pointSamplersAtAnEmptyUnit(program);
    for (ffgl::GlProgram* program : {&pre_.program(), &state_.program()})
        if (program->ready()) pointSamplersAtAnEmptyUnit(*program);
    return ffgl::kSuccess;
}

void FXBase::Clean() {
    stab_.release();
    fields_.release();
    echoes_.release();
    pre_.release();
    state_.release();
    main_.release();
    debris_.release();
    perfLog_.release();
    passTiming_.release();
}
