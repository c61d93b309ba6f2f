/*
 * Draws an effect's two optional passes into their own targets and hands the results on as
 * textures. Programs are compiled only for enabled passes, and run returns early without a ready
 * one. The pre pass has to run before the state pass in a frame, because each state iteration may
 * sample its texture; the main draw then binds both results. A size of 0 x 0 marks a missing
 * target, so nothing is bound and the next run tries to create it again.
 */
#include "framework/EffectPasses.h"

#include "framework/PassDrawing.h"
#include "framework/TextureUnits.h"

#include <algorithm>

namespace fx {
namespace {

// What the effect's own pre and state passes see: the kit's uniforms and the analysis.
void bindAnalysis(ffgl::GlProgram& program, const FrameInput& in, const EffectPassContext& context) {
    // Both run methods make the program current before they call this, since the uniforms below go
    // to it.
    context.plugin.SendParams(program);
    bindUnit(unit::kInput, in.texture);
    bindUnit(unit::kMaskField, context.fields.field());
    program.set("inputTexture", unit::kInput);
    program.set("maxUV", in.maxU, in.maxV);
    program.set("maskField", unit::kMaskField);
    program.set("fieldTexel", 1.0f / context.fields.size().width, 1.0f / context.fields.size().height);
    program.set("beatClock", in.beatClockBefore);
    if (context.config.motionFieldOn) {
        bindSampler(program, "motionField", unit::kMotion, context.fields.motion());
    }
    bindSampler(program, "physField", unit::kPhysics, context.fields.physics());
}

// Compiles an effect pass that is enabled; true when it is off or compiled.
bool compileWhenEnabled(ffgl::GlProgram& program, bool enabled, const ffglqs::Plugin& plugin,
                        const std::string& text, const char* label) {
    // A pass that is off counts as a success; otherwise FXBase::Init would fail for effects that
    // do not use it.
    return !enabled || program.compile(ffglqs::Plugin::VertexShaderText(), plugin.BuildFragmentText(text), label);
}

}  // namespace

bool PreStage::init(const ffglqs::Plugin& plugin, const FXConfig& config, const std::string& text) {
    return compileWhenEnabled(program_, config.preEnabled, plugin, text, "pre program");
}

void PreStage::release() {
    program_.release();
    target_.release();
    size_ = Size{};
}

void PreStage::run(const FrameInput& in, const EffectPassContext& context) {
    const FXConfig& config = context.config;
    if (!config.preEnabled || !program_.ready()) return;
    // A fixed width overrides scale and pixel budget: the target gets that width and a height of
    // at least 1.
    const bool fixed = config.preFixedWidth > 0;
    const Size size = fixed ? Size{config.preFixedWidth, std::max(1, config.preFixedHeight)}
                            : preSize(in.internal, config.preScale, config.prePixelBudget);
    if (size != size_ || !target_.ready()) {
        target_.release();
        size_ = size;
        if (!target_.create(size.width, size.height, fixed ? GL_RGBA32F : GL_RGBA16F)) {
            // With the size reset, bindFor skips the missing target and the comparison above fails
            // next frame, which forces a new attempt.
            size_ = Size{};
            return;
        }
    }
    glUseProgram(program_.id());
    bindAnalysis(program_, in, context);
    // This is the internal size of the main pass, not the size of this target, whose texel goes
    // out as preTexel.
    program_.set("resolution", static_cast<float>(in.internal.width), static_cast<float>(in.internal.height));
    program_.set("preTexel", 1.0f / size_.width, 1.0f / size_.height);
    drawInto(target_, *in.quad);
    unbindUnits({unit::kInput, unit::kMaskField, unit::kMotion, unit::kPhysics});
}

void PreStage::bindFor(ffgl::GlProgram& program, MainBindings* main) const {
    if (size_.width <= 0) return;
    // A binding made through main is dropped by unbindAll after the main draw; the state pass
    // sends null and clears the unit itself.
    if (main) {
        main->bind(unit::kPre, target_.texture(), "preTex");
    } else {
        bindSampler(program, "preTex", unit::kPre, target_.texture());
    }
    program.set("preTexel", 1.0f / size_.width, 1.0f / size_.height);
}

bool StateStage::init(const ffglqs::Plugin& plugin, const FXConfig& config, const std::string& text) {
    return compileWhenEnabled(program_, config.stateEnabled, plugin, text, "state program");
}

void StateStage::release() {
    program_.release();
    pair_.release();
    size_ = Size{};
    lastTime_ = -1.0;
}

// True when the pair was made anew (its size is 0 x 0 when that failed).
bool StateStage::ensure(Size size) {
    // A failed create leaves 0 x 0, which cappedSize cannot return (its sides are at least 8), so
    // the next frame tries again.
    if (size == size_ && pair_.target[0].ready()) return false;
    size_ = size;
    if (!pair_.create(size.width, size.height, GL_RGBA16F, true)) size_ = Size{};
    return true;
}

void StateStage::run(const FrameInput& in, const EffectPassContext& context, const PreStage& pre) {
    const FXConfig& config = context.config;
    if (!config.stateEnabled || !program_.ready()) return;
    const bool created = ensure(cappedSize(in.width(), in.height(), config.stateScale));
    const double gap = in.now - lastTime_;
    // The history starts over on the first run, when time goes back, after a gap of more than one
    // second, and with a new pair.
    if (lastTime_ < 0.0 || gap < 0.0 || gap > 1.0 || created) {
        dt_ = 1.0f / 60.0f;
        if (size_.width > 0) {
            pair_.target[0].clear();
            pair_.target[1].clear();
        }
    } else {
        // A gap of 0.5 s is cut to 1/15 and a gap of 0 raised to 1/240, so the step stays bounded
        // and above zero.
        dt_ = static_cast<float>(std::clamp(gap, 1.0 / 240.0, 1.0 / 15.0));
    }
    lastTime_ = in.now;
    if (size_.width <= 0) return;

    glUseProgram(program_.id());
    for (int i = 0; i < config.stateIterations; ++i) {
        bindAnalysis(program_, in, context);
        program_.set("stateIter", i);
        program_.set("resolution", static_cast<float>(in.width()), static_cast<float>(in.height()));
        bindSampler(program_, "stateTex", unit::kState, pair_.newest().texture());
        program_.set("stateTexel", 1.0f / size_.width, 1.0f / size_.height);
        // Each iteration gets the whole frame interval, not a share: four iterations at 1/60 s
        // send 1/60 four times, told apart by stateIter.
        program_.set("stateDt", dt_);
        if (config.preEnabled) pre.bindFor(program_, nullptr);
        drawInto(pair_.other(), *in.quad);
        // The swap must follow the draw: the next iteration, and bindForMain after the last one,
        // read the texture just drawn.
        pair_.index ^= 1;
    }
    unbindUnits({unit::kInput, unit::kMaskField, unit::kMotion, unit::kPre, unit::kPhysics, unit::kState});
}

void StateStage::bindForMain(MainBindings& main) const {
    if (size_.width <= 0) return;
    main.bind(unit::kState, pair_.newest().texture(), "stateTex");
    main.program.set("stateTexel", 1.0f / size_.width, 1.0f / size_.height);
    main.program.set("stateDt", dt_);
}

}  // namespace fx
