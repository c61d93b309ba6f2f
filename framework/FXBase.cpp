#include "framework/FXBase.h"

#include "ffgl/ScopedBindings.h"
#include "fx_passes.h"

#include <algorithm>

namespace {

// Samplers default to unit 0, the input picture. Those of passes that are off would read it, so
// every framework sampler starts on a unit the effect passes never bind; a frame that binds one
// points it at its own unit.
void pointSamplersAtAnEmptyUnit(ffgl::GlProgram& program) {
    constexpr int kEmptyUnit = 2;
    ffgl::ScopedProgram use(program.id());
    for (const char* name : {"maskField", "motionField", "physField", "inertiaField", "revealField", "stateTex",
                             "preTex", "echoTex0", "echoTex1", "echoTex2", "echoTex3"})
        program.set(name, kEmptyUnit);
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
    const std::string_view vs = fx_passes::analysis_vert_glsl();
    const std::string_view kitVs = VertexShaderText();
    auto compile = [&](ffgl::GlProgram& program, std::string_view fs, const char* label) {
        return program.compile(vs, fs, label);
    };
    bool ok = compile(mask_, fx_passes::mask_frag_glsl(), "mask") &&
              compile(blur_, fx_passes::blur_frag_glsl(), "blur") &&
              (!config_.motionFieldOn || compile(motion_, fx_passes::motion_frag_glsl(), "motion history")) &&
              (!config_.stateEnabled || state_.compile(kitVs, BuildFragmentText(stateText_), "state program")) &&
              (!config_.preEnabled || pre_.compile(kitVs, BuildFragmentText(preText_), "pre program")) &&
              (config_.historyCount <= 0 || compile(copy_, fx_passes::copy_frag_glsl(), "copy")) &&
              compile(physics_, fx_passes::physics_frag_glsl(), "physics") &&
              compile(stab_, fx_passes::stab_frag_glsl(), "stab") &&
              compile(fieldTemporal_, fx_passes::field_temporal_frag_glsl(), "field temporal") &&
              (!config_.genericInertia || compile(inertia_, fx_passes::inertia_frag_glsl(), "inertia prefilter"));
    if (!ok) return ffgl::kFailure;
    for (ffgl::GlProgram* program : {&MainProgram(), &pre_, &state_})
        if (program->ready()) pointSamplersAtAnEmptyUnit(*program);
    return ffgl::kSuccess;
}

bool FXBase::CompileLazy(ffgl::GlProgram& program, bool& failed, std::string_view fragment, const char* label) {
    if (program.ready()) return true;
    if (failed) return false;
    failed = !program.compile(fx_passes::analysis_vert_glsl(), fragment, label);
    return !failed;
}

void FXBase::Clean() {
    for (ffgl::GlProgram* p : {&mask_, &blur_, &motion_, &state_, &pre_, &copy_, &physics_, &stab_, &fieldTemporal_,
                               &inertia_, &reveal_, &blit_})
        p->release();
    debris_.release();  // and forgets a failed compile
    ReleaseFieldGroup();
    stabPair_.release();
    revealPair_.release();
    for (auto& e : echo_) e.release();
    preTarget_.release();
    statePair_.release();
    fx::releaseScratch(scaledTarget_);
    fx::releaseScratch(effectCapture_);
    perfLog_.release();
    passTiming_.release();

    fieldSize_ = stabSize_ = historySize_ = preSize_ = stateSize_ = fx::Size{};
    lastCapture_ = -1.0;
    lastStateTime_ = -1.0;
    stabWasActive_ = revealWasActive_ = false;
    revealFailed_ = blitFailed_ = false;
}
