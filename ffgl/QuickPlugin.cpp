/*
 * Runs an effect's life between the host's calls. `InitGL` compiles the main programs, creates the
 * quad and calls `Init`; each `ProcessOpenGL` then advances the clock, picks a variant, uploads
 * the uniforms and calls `Render`; `DeInitGL` undoes the set-up. Parameters must be added before
 * `InitGL`, because their declarations become part of the shader text. `glReady_` guards the frame
 * path and freezes the number of variants.
 */
#include "ffgl/QuickPlugin.h"

#include "ffgl_shaders.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cmath>

namespace ffglqs {

// The start is taken at construction, so a repeated GL set-up does not restart the instance's
// clock.
Plugin::Plugin() { time_.instanceStartNs = platform::monotonicNanoseconds(); }

std::string_view Plugin::VertexShaderText() { return ffgl_shaders::quad_vert_glsl(); }

std::string Plugin::BuildFragmentText(std::string_view body) const {
    std::string text(ffgl_shaders::preamble_glsl());
    // Declarations come before the body, so the effect's text can use parameter names without
    // declaring them.
    for (const auto& p : GetParams()) text += p->uniformDeclaration();
    text += body;
    return text;
}

FFResult Plugin::InitGL(const FFGLViewportStruct* viewport) {
    if (!viewport) return ffgl::kFailure;
    // A second set-up without a tear-down first releases the old objects, so `Clean` runs before
    // the next `Init`.
    if (glReady_) DeInitGL();
    viewport_ = *viewport;
    // The order matters: `Init` runs only once the programs and the quad exist.
    bool ok = CompileMainPrograms() && quad_.create() && Init() == ffgl::kSuccess;
    if (!ok) {
        // This also runs when compiling failed and `Init` was never called, so a `Clean` override
        // must cope with resources that were not created.
        Clean();
        ReleaseMainPrograms();
        quad_.release();
        return ffgl::kFailure;
    }
    glReady_ = true;
    return ffgl::kSuccess;
}

void Plugin::SetMainVariants(int count) {
    if (glReady_) return;  // the programs of a set-up stay as they are until the next one
    // A count of 0 or less becomes 1, so `MainProgram` has an element to return. Replacing the
    // vector makes no GL calls, which is why it is refused while programs are live.
    mainPrograms_ = std::vector<ffgl::GlProgram>(static_cast<size_t>(std::max(count, 1)));
    selected_ = 0;
}

bool Plugin::CompileMainPrograms() {
    selected_ = 0;
    // A single program gets no MAIN_VARIANT define, so the effect's text must also compile without
    // it.
    if (mainPrograms_.size() == 1)
        return mainPrograms_[0].compile(VertexShaderText(), BuildFragmentText(fragmentText_), "main program");
    for (size_t k = 0; k < mainPrograms_.size(); ++k) {
        const std::string text = BuildFragmentText("#define MAIN_VARIANT " + std::to_string(k) + "\n" + fragmentText_);
        const std::string what = "main program, variant " + std::to_string(k);
        // Variants compiled before the failing one stay in the vector until `InitGL` releases
        // them.
        if (!mainPrograms_[k].compile(VertexShaderText(), text, what.c_str())) return false;
    }
    return true;
}

void Plugin::ReleaseMainPrograms() {
    for (ffgl::GlProgram& program : mainPrograms_) program.release();
    selected_ = 0;
}

FFResult Plugin::DeInitGL() {
    ReleaseMainPrograms();
    quad_.release();
    // Here `Clean` runs after the programs and quad are gone, so an override can't use them.
    Clean();
    glReady_ = false;
    return ffgl::kSuccess;
}

FFResult Plugin::Resize(const FFGLViewportStruct* viewport) {
    if (!viewport) return ffgl::kFailure;
    viewport_ = *viewport;
    return ffgl::kSuccess;
}

// Values that are not finite are ignored, as range values are: one of them would stop every
// clock that is derived from the host's.
FFResult Plugin::SetTime(double seconds) {
    if (std::isfinite(seconds)) time_.hostTime = seconds;
    return ffgl::kSuccess;
}

FFResult Plugin::SetBeatInfo(float bpm, float barPhase) {
    // Each value is checked on its own, so a bad tempo does not discard a good phase.
    if (std::isfinite(bpm)) time_.bpm = bpm;
    if (std::isfinite(barPhase)) time_.barPhase = barPhase;
    return ffgl::kSuccess;
}

void Plugin::Update() {
    if (auto update = ffgl::registeredPlugin().timeUpdate) {
        update(time_);
        return;
    }
    ffgl::countFrame(time_);  // no time base registered: frames count, time stands
}

void Plugin::SendParams(ffgl::GlProgram& program) const {
    program.set("time", time_.time);
    program.set("deltaTime", time_.deltaTime);
    program.set("frame", static_cast<int>(time_.frame));
    program.set("resolution", static_cast<float>(viewport_.width), static_cast<float>(viewport_.height));
    program.set("bpm", time_.bpm);
    program.set("phase", time_.barPhase);
    for (const auto& p : GetParams()) {
        // Text and file values have no numeric form to upload, and buffers declare no uniform.
        if (p->isTextual() || p->type() == ffgl::kTypeBuffer) continue;
        // A bool uniform accepts a float upload: 0 becomes false, other values true.
        program.set(p->name().c_str(), p->value());
    }
}

FFResult Plugin::ProcessOpenGL(ProcessOpenGLStruct* frame) {
    if (!glReady_ || !frame) return ffgl::kFailure;
    Update();
    // `MainVariant` is asked after `Update`, so it sees this frame's time. With three programs, 7
    // selects the last and -1 the first.
    selected_ = static_cast<size_t>(std::clamp(MainVariant(), 0, static_cast<int>(mainPrograms_.size()) - 1));
    glUseProgram(MainProgram().id());
    // Uniform values belong to one program, so they are sent again each frame to the one just
    // selected.
    SendParams(MainProgram());
    FFResult result = Render(frame);
    // Events are cleared after drawing, even if `Render` failed, so a trigger lasts for one
    // processed frame.
    ResetTriggers();
    return result;
}

void Plugin::ResetTriggers() {
    for (const auto& p : GetParams())
        if (p->type() == ffgl::kTypeEvent) p->setValue(0.0f);
}

float Plugin::ParamValue(const std::string& name, float fallback) const {
    const Param* p = GetParam(name);
    // Only an unknown name is noted; a textual parameter also gives the fallback, but silently.
    if (!p) NoteMissingRead(name);
    return p && !p->isTextual() ? p->value() : fallback;
}

int Plugin::OptionIndex(const std::string& name, int fallback) const {
    const Param* p = GetParam(name);
    if (!p) NoteMissingRead(name);
    if (!p || p->isTextual()) return fallback;
    if (auto* option = dynamic_cast<const ParamOption*>(p)) return option->index();
    // Other numeric kinds are rounded without clamping: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int>(std::lround(p->value()));
}

void Plugin::NoteMissingRead(const std::string& name) const {
    // The search keeps a read repeated every frame from growing the list.
    if (std::find(missingReads_.begin(), missingReads_.end(), name) == missingReads_.end()) missingReads_.push_back(name);
}

// Like the other Add functions, this returns null if the name is taken, so check the result before
// using it.
Param* Plugin::AddRange(const std::string& name, float defaultValue, float minimum, float maximum) {
    return AddParam(std::make_shared<ParamRange>(name, defaultValue, minimum, maximum));
}
Param* Plugin::AddOption(const std::string& name, std::vector<std::string> labels, int defaultIndex) {
    return AddParam(std::make_shared<ParamOption>(name, std::move(labels), defaultIndex));
}
Param* Plugin::AddBool(const std::string& name, bool defaultValue) {
    return AddParam(std::make_shared<ParamBool>(name, defaultValue));
}
Param* Plugin::AddText(const std::string& name, std::string defaultText) {
    return AddParam(std::make_shared<ParamText>(name, std::move(defaultText)));
}
Param* Plugin::AddFile(const std::string& name, std::vector<std::string> extensions) {
    return AddParam(std::make_shared<ParamFile>(name, std::move(extensions)));
}

}  // namespace ffglqs
