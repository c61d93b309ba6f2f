/*
 * Maps the host's index-based calls onto parameter objects, keeping numeric and textual kinds
 * apart. An unknown index or the wrong kind changes nothing: setters fail, and getters give 0 or
 * null.
 */
#include "ffgl/Plugin.h"

FFResult CFFGLPlugin::SetFloatParameter(uint32_t index, float value) {
    ffglqs::Param* p = GetParam(index);
    if (!p || p->isTextual()) return ffgl::kFailure;
    p->setValue(value);
    return ffgl::kSuccess;
}

float CFFGLPlugin::GetFloatParameter(uint32_t index) const {
    ffglqs::Param* p = GetParam(index);
    return p && !p->isTextual() ? p->value() : 0.0f;
}

FFResult CFFGLPlugin::SetTextParameter(uint32_t index, const char* text) {
    ffglqs::Param* p = GetParam(index);
    if (!p || !p->isTextual()) return ffgl::kFailure;
    p->setText(text ? text : "");
    return ffgl::kSuccess;
}

const char* CFFGLPlugin::GetTextParameter(uint32_t index) const {
    ffglqs::Param* p = GetParam(index);
    // Points into the parameter's own string, so a later text change can invalidate it.
    return p && p->isTextual() ? p->text().c_str() : nullptr;
}

const char* CFFGLPlugin::GetParameterDisplay(uint32_t index) {
    ffglqs::Param* p = GetParam(index);
    if (!p) return nullptr;
    // `displayText` returns a temporary; the member keeps it alive for the returned pointer.
    displayBuffer_ = p->displayText();
    return displayBuffer_.c_str();
}
