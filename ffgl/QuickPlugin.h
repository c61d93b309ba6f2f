// The plugin base effects build on: parameters as objects, the main fragment program compiled at
// GL set-up from the kit's preamble, the parameter declarations and the effect's text (or one
// program per variant of that text), a screen quad, the per-instance time base, and the hooks
// Init / Render / Clean.
#pragma once

#include "ffgl/GlProgram.h"
#include "ffgl/Plugin.h"
#include "ffgl/PluginRegistry.h"
#include "ffgl/ScreenQuad.h"

#include <string>
#include <string_view>
#include <vector>

namespace ffglqs {

class Plugin : public CFFGLPlugin {
public:
    Plugin();
    ~Plugin() override = default;

    // CFFGLPlugin
    FFResult InitGL(const FFGLViewportStruct* viewport) final;
    FFResult DeInitGL() final;
    FFResult ProcessOpenGL(ProcessOpenGLStruct* frame) final;
    FFResult Resize(const FFGLViewportStruct* viewport) final;
    FFResult SetTime(double seconds) final;
    FFResult SetBeatInfo(float bpm, float barPhase) final;

    const ffgl::TimeState& Time() const { return time_; }
    const FFGLViewportStruct& Viewport() const { return viewport_; }
    bool GLReady() const { return glReady_; }

    // The complete fragment text for a body: preamble, one declaration per parameter, body.
    std::string BuildFragmentText(std::string_view body) const;
    static std::string_view VertexShaderText();

    // Uploads time, resolution and every parameter to a program that is in use.
    void SendParams(ffgl::GlProgram& program) const;

    // A parameter's value in its own units, or `fallback` when there is no such parameter.
    float ParamValue(const std::string& name, float fallback) const;
    // An option's index (rounded half away from zero), or `fallback`.
    int OptionIndex(const std::string& name, int fallback) const;
    // Names the two reads above were asked for that name no parameter, each once: a misspelt
    // name silently gives its fallback in a frame, so tests check that this stays empty.
    const std::vector<std::string>& MissingParamReads() const { return missingReads_; }

protected:
    // Hooks for effects.
    virtual FFResult Init() { return ffgl::kSuccess; }
    virtual FFResult Render(ProcessOpenGLStruct* frame) = 0;
    virtual void Clean() {}

    void SetFragmentShader(std::string text) { fragmentText_ = std::move(text); }
    const std::string& FragmentShader() const { return fragmentText_; }
    // Compiles `count` main programs at GL set-up instead of one, the k-th from the same text with
    // "#define MAIN_VARIANT k" ahead of it, so that each can leave out what its variant never
    // draws; MainVariant() picks the frame's program. Called before GL set-up.
    void SetMainVariants(int count);
    // The variant the coming frame draws with (clamped to the variants there are).
    virtual int MainVariant() const { return 0; }
    // The program of the frame's variant (before the first frame: the first variant).
    ffgl::GlProgram& MainProgram() { return mainPrograms_[selected_]; }
    std::vector<ffgl::GlProgram>& MainPrograms() { return mainPrograms_; }
    const ffgl::ScreenQuad& Quad() const { return quad_; }

    Param* AddRange(const std::string& name, float defaultValue, float minimum, float maximum);
    Param* AddOption(const std::string& name, std::vector<std::string> labels, int defaultIndex);
    Param* AddBool(const std::string& name, bool defaultValue);
    Param* AddText(const std::string& name, std::string defaultText);
    Param* AddFile(const std::string& name, std::vector<std::string> extensions);

private:
    void NoteMissingRead(const std::string& name) const;
    mutable std::vector<std::string> missingReads_;
    void Update();
    void ResetTriggers();

    bool CompileMainPrograms();
    void ReleaseMainPrograms();

    std::string fragmentText_;
    std::vector<ffgl::GlProgram> mainPrograms_ = std::vector<ffgl::GlProgram>(1);
    size_t selected_ = 0;
    ffgl::ScreenQuad quad_;
    ffgl::TimeState time_;
    FFGLViewportStruct viewport_{0, 0, 0, 0};
    bool glReady_ = false;
};

}  // namespace ffglqs
