// The per-frame stage sequence of FXBase: stab, fields, hist, pre, state, main, blit, debris.
#include "framework/FXBase.h"

#include "ffgl/ScopedBindings.h"
#include "framework/PassDrawing.h"
#include "framework/TextureUnits.h"

#include <algorithm>

namespace {

// The longest side a render target may have in the current context: a texture and a viewport of it.
int largestTargetSide() {
    GLint texture = 0, viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    // If the queries leave zeros, fieldHeight still returns at least 16.
    return std::min({texture, viewport[0], viewport[1]});
}

}  // namespace

// Runs the stages in the order their data needs: stab comes first because it can replace the input
// texture, the fields come before the passes that sample them, and pre comes before state. Failure
// is returned before the first stage is marked or drawn.
FFResult FXBase::Render(ProcessOpenGLStruct* frame) {
    const fx::Controls controls(*this);
    fx::FrameInput in;
    if (!BeginFrame(frame, controls, in)) return ffgl::kFailure;
    // Holds references, so the pre and state passes fetch the field textures as they are after
    // fields_.run, not as they are here.
    const fx::EffectPassContext effectPass{*this, config_, fields_};

    passTiming_.mark(fx::Stage::Stab);
    // The interval passed here is still last frame's, since fields_.run measures the new one.
    stab_.run(in, config_.frameworkMotionControls, fields_.dt());
    passTiming_.mark(fx::Stage::Fields);
    fields_.run(in);
    // At this point the new fields can be read, and the echo, pre, state and main passes are still
    // to come.
    OnAnalysisDone();
    passTiming_.mark(fx::Stage::History);
    const bool hasDelay = GetParam("Delay") != nullptr;  // effects without it echo at their own interval
    echoes_.run(in, config_, hasDelay ? ParamValue("Delay", 0.0f) : 0.0f, hasDelay);
    passTiming_.mark(fx::Stage::Pre);
    pre_.run(in, effectPass);
    passTiming_.mark(fx::Stage::State);
    state_.run(in, effectPass, pre_);
    passTiming_.mark(fx::Stage::Main);
    RunMainAndOutput(in);
    passTiming_.end();  // no query may stay open into the host's drawing
    perfLog_.frameEnd(in.width(), in.height(), in.scale);
    return ffgl::kSuccess;
}

bool FXBase::BeginFrame(ProcessOpenGLStruct* frame, const fx::Controls& controls, fx::FrameInput& in) {
    const FFGLTextureStruct* input = FirstInput(frame);
    if (!input) return false;
    in.hostTexture = in.texture = input->Handle;
    MaxUV(*input, in.maxU, in.maxV);
    // A hardware size of 0 falls back to the picture size, and the result is never below 1.
    in.hardwareWidth = std::max<int>(1, static_cast<int>(input->HardwareWidth ? input->HardwareWidth : input->Width));
    in.hardwareHeight = std::max<int>(1, static_cast<int>(input->HardwareHeight ? input->HardwareHeight : input->Height));
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    in.hostFramebuffer = static_cast<GLuint>(framebuffer);

    const fx::Size field{fx::kFieldWidth, fx::fieldHeight(static_cast<int>(Viewport().width),
                                                          static_cast<int>(Viewport().height), largestTargetSide())};
    // Without a complete field group the frame fails here; ensure tries again on the next one.
    if (!fields_.ensure(field, config_)) return false;

    in.quad = &Quad();
    in.controls = &controls;
    in.scope = in.control("Scope");
    // A Scope below 0.5 forces mode 2 whatever Mask_Source says.
    in.maskMode = in.scope < 0.5f ? 2.0f : static_cast<float>(controls.option("Mask_Source"));
    in.lumaKey = in.control("Luma_Key");
    glGetIntegerv(GL_VIEWPORT, in.viewport);
    // Started after both early returns, so each start is matched by the frameEnd in Render.
    perfLog_.frameStart();
    in.scale = fx::renderScale(controls.option("Render_Scale"), in.width(), in.height());
    in.internal = fx::internalSize(in.width(), in.height(), in.scale);
    // 1920 x 1080 is about 2.07 million pixels and stays without the prefilter; 3840 x 2160 is
    // about 8.29 million and uses it. The cast keeps the product out of int range limits.
    in.prefilter = config_.genericInertia && static_cast<double>(in.internal.width) * in.internal.height > 4000000.0;
    in.edgeSmooth = in.control("Edge_Smooth");
    // Uses last frame's interval, as this frame's is not measured yet. Edge_Smooth 0.5 at 1/30 s
    // gives 0.45 squared, about 0.2.
    in.smoothing = fx::perFrameFactor(0.9 * in.edgeSmooth, fields_.dt());
    in.now = Time().hostTime;
    // The pre and state passes run before DrawMainPass calls countBars, so they get their beat
    // clock from here.
    in.beatClockBefore = main_.beatBefore(Time().barPhase);
    return true;
}

void FXBase::RunMainAndOutput(const fx::FrameInput& in) {
    // With debris the main pass draws into the effect capture; otherwise into the scaled target
    // or straight to the host.
    const bool debris = debris_.prepare(in, config_.autoMaterial);
    // Has to follow debris_.prepare, whose answer it takes into account.
    const bool scaled = main_.chooseScaled(in, debris);
    // Both guards last until the function returns, so the blit and the debris pass also run inside
    // them and the caller gets its framebuffer and viewport back.
    ffgl::ScopedFramebuffer keepFramebuffer;
    ffgl::ScopedViewport keepViewport;
    if (scaled) main_.bindScaled(in);
    if (debris) debris_.bindCapture(in.internal);
    DrawMainPass(in, scaled || debris);

    passTiming_.mark(fx::Stage::Blit);
    if (scaled) main_.upscale(in);
    fx::unbindUnits({fx::unit::kSource0});
    passTiming_.mark(fx::Stage::Debris);
    if (debris) debris_.run(in, fields_, config_.autoMaterial);  // the frame's output
}

void FXBase::DrawMainPass(const fx::FrameInput& in, bool offscreen) {
    ffgl::GlProgram& main = MainProgram();
    glUseProgram(main.id());
    fx::bindUnit(fx::unit::kInput, in.texture);
    fx::bindUnit(fx::unit::kMaskField, fields_.field());
    main.set("inputTexture", fx::unit::kInput);
    main.set("maxUV", in.maxU, in.maxV);
    main.set("fieldTexel", 1.0f / fields_.size().width, 1.0f / fields_.size().height);
    // An offscreen target has the internal size, which can differ from the host viewport; a direct
    // draw leaves this uniform alone.
    if (offscreen) main.set("resolution", static_cast<float>(in.internal.width), static_cast<float>(in.internal.height));
    main.set("maskField", fx::unit::kMaskField);
    main.set("beatClock", main_.countBars(Time().barPhase));
    // Starts with an empty list; inputs bound through it are released together by unbindAll after
    // the draw.
    fx::MainBindings bound{main, {}};
    BindMainInputs(bound, in);

    // The order matters to the hooks: OnMainUniforms can still override uniforms set above, and
    // OnMainDrawn runs before the brand layer unbinds.
    if (config_.brandOn) OnBrandBind(main.id());
    OnMainUniforms(main);
    Quad().draw();
    OnMainDrawn();
    if (config_.brandOn) OnBrandUnbind();
    bound.unbindAll();
}

// Binds only the inputs whose stage is on. The other samplers keep the empty unit they were given
// in FXBase::Init and do not fall back to the input picture on unit 0.
void FXBase::BindMainInputs(fx::MainBindings& main, const fx::FrameInput& in) {
    if (config_.motionFieldOn) main.bind(fx::unit::kMotion, fields_.motion(), "motionField");
    main.bind(fx::unit::kPhysics, fields_.physics(), "physField");
    if (config_.genericInertia) {
        if (in.prefilter) main.bind(fx::unit::kInertia, fields_.inertia(), "inertiaField");
        // Sent as 0 as well as 1, because a uniform keeps its value between frames and would stay
        // at 1 after the output shrinks.
        main.program.set("fxInertiaPre", in.prefilter ? 1.0f : 0.0f);
    }
    if (config_.frameworkMotionControls && stab_.reveal()) main.bind(fx::unit::kReveal, stab_.reveal(), "revealField");
    echoes_.bindForMain(main, in.now, config_.historyCount);
    if (config_.stateEnabled) state_.bindForMain(main);
    // Passing main as well routes the texture through its bind, so unbindAll releases it with the
    // others.
    if (config_.preEnabled) pre_.bindFor(main.program, &main);
}
