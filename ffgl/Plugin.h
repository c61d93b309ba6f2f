// One plugin instance as the host's calls see it. The dispatcher turns function codes into these
// calls; everything GL happens between InitGL and DeInitGL with the host's context current.
#pragma once

#include "ffgl/FFGLTypes.h"
#include "ffgl/PluginManager.h"

#include <string>

class CFFGLPlugin : public CFFGLPluginManager {
public:
    ~CFFGLPlugin() override = default;

    virtual FFResult InitGL(const FFGLViewportStruct* viewport) = 0;
    virtual FFResult DeInitGL() = 0;
    virtual FFResult ProcessOpenGL(ProcessOpenGLStruct* frame) = 0;
    virtual FFResult Resize(const FFGLViewportStruct* viewport) = 0;

    // Values as the host exchanges them, in each parameter's own units: a range's value inside
    // its range, an option's index, a boolean's 0/1.
    virtual FFResult SetFloatParameter(uint32_t index, float value);
    virtual float GetFloatParameter(uint32_t index) const;
    virtual FFResult SetTextParameter(uint32_t index, const char* text);
    virtual const char* GetTextParameter(uint32_t index) const;
    // Text of a parameter's current value; valid until the next call on this instance.
    const char* GetParameterDisplay(uint32_t index);

    virtual FFResult SetTime(double seconds) = 0;
    virtual FFResult SetBeatInfo(float bpm, float barPhase) = 0;

private:
    std::string displayBuffer_;
};
