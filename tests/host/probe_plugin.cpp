// A tiny FFGL 2 module that speaks plugMain directly (no kit), for testing ffgl-host against a
// plugin nobody's host code was written around. Built three times: as an effect, a source and a
// mixer (PROBE_TYPE 0, 1, 2).
//
// Parameters: "Amount" range 1..7 default 2.5 (group "Probe", display name "Amount Shown");
// "Style" option Low/Mid/High whose element values are 0, 0.5, 1 (not indices), default High;
// "Tint" red colour kind default 0.25; "Leak_Once" boolean: the first frame leaves a texture bound
// on unit 3; "Show_Time" boolean: green shows the host clock instead of Style. Display names and
// groups are answered only with an instance, as some plugins do.
//
// Every frame clears the host framebuffer to the premultiplied colour
// (Amount / 7, Style, Tint) x 0.5 with alpha 0.5, so the received values show in the pixels (with
// Show_Time, green is the host time's fraction of an 8 s cycle), and gives the host its clear
// colour back.
// Values are kept as received, not clamped, so a host sending other units is seen.
#include "ffgl/FFGLTypes.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

#include <cstdio>
#include <cstring>

#ifndef PROBE_TYPE
#define PROBE_TYPE 0
#endif

namespace {

enum { kAmount, kStyle, kTint, kLeakOnce, kShowTime, kCount };
const char* const kNames[kCount] = {"Amount", "Style", "Tint", "Leak_Once", "Show_Time"};
const char* const kDisplayNames[kCount] = {"Amount Shown", "Style", "Tint", "Leak Once", "Show Time"};
const char* const kGroups[kCount] = {"Probe", "", "", "", ""};
const uint32_t kTypes[kCount] = {ffgl::kTypeStandard, ffgl::kTypeOption, ffgl::kTypeRed, ffgl::kTypeBoolean,
                                 ffgl::kTypeBoolean};
const float kDefaults[kCount] = {2.5f, 1.0f, 0.25f, 0.0f, 0.0f};
const char* const kStyleNames[3] = {"Low", "Mid", "High"};
const float kStyleValues[3] = {0.0f, 0.5f, 1.0f};
const int kInputs = PROBE_TYPE == 0 ? 1 : PROBE_TYPE == 1 ? 0 : 2;

struct Instance {
    float values[kCount] = {kDefaults[0], kDefaults[1], kDefaults[2], kDefaults[3], kDefaults[4]};
    double time = 0;
    GLuint texture = 0;
    bool leaked = false;
    char display[32] = {};
};

const FFMixed kFail = ffMixedUInt(ffgl::kFailure);
const FFMixed kOk = ffMixedUInt(ffgl::kSuccess);

PluginInfoStruct info() {
    PluginInfoStruct i{2, 1, {'P', 'R', 'B', char('0' + PROBE_TYPE)}, {}, PROBE_TYPE};
    std::memcpy(i.PluginName, "Probe", 5);
    return i;
}
PluginInfoStruct gInfo = info();
PluginExtendedInfoStruct gExtended{1, 0, "test plugin", "", 0, nullptr};

FFMixed copyString(void* record, const char* const* table, void* instance) {
    auto* request = static_cast<GetStringStruct*>(record);
    if (!instance || !request || request->parameterNumber >= kCount) return kFail;
    const char* text = table[request->parameterNumber];
    size_t n = std::strlen(text) < request->stringBuffer.maxToWrite ? std::strlen(text) : request->stringBuffer.maxToWrite;
    std::memcpy(request->stringBuffer.address, text, n);
    return kOk;
}

FFMixed process(Instance* self, const ProcessOpenGLStruct* frame) {
    if (!frame) return kFail;
    if (kInputs > 0) {
        if (frame->numInputTextures < 1 || !frame->inputTextures || !frame->inputTextures[0] ||
            !glIsTexture(frame->inputTextures[0]->Handle))
            return kFail;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, frame->HostFBO);
    const float a = 0.5f;
    GLfloat hostClear[4] = {0, 0, 0, 0};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, hostClear);
    const double cycle = self->time / 8.0 - static_cast<double>(static_cast<long long>(self->time / 8.0));
    const float green = self->values[kShowTime] > 0.5f ? static_cast<float>(cycle) : self->values[kStyle];
    glClearColor(self->values[kAmount] / 7.0f * a, green * a, self->values[kTint] * a, a);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(hostClear[0], hostClear[1], hostClear[2], hostClear[3]);  // the host's, as it was
    if (self->values[kLeakOnce] > 0.5f && !self->leaked) {
        self->leaked = true;
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D, self->texture);
        glActiveTexture(GL_TEXTURE0);
    }
    return kOk;
}

FFMixed instanceCall(uint32_t code, FFMixed input, Instance* self) {
    switch (code) {
        case ffgl::kSetParameter: {
            auto* request = static_cast<const SetParameterStruct*>(input.PointerValue);
            if (!request || request->ParameterNumber >= kCount) return kFail;
            self->values[request->ParameterNumber] = ffMixedToFloat(request->NewParameterValue);
            return kOk;
        }
        case ffgl::kGetParameter:
            return input.UIntValue < kCount ? ffMixedFloat(self->values[input.UIntValue]) : kFail;
        case ffgl::kGetParameterDisplay:
            if (input.UIntValue >= kCount) return kFail;
            std::snprintf(self->display, sizeof self->display, "%g", self->values[input.UIntValue]);
            return ffMixedPointer(self->display);
        case ffgl::kProcessOpenGL:
            return process(self, static_cast<const ProcessOpenGLStruct*>(input.PointerValue));
        case ffgl::kDeinstantiateGL:
            glDeleteTextures(1, &self->texture);
            delete self;
            return kOk;
        case ffgl::kSetTime: {
            const auto* seconds = static_cast<const double*>(input.PointerValue);
            if (seconds && *seconds >= 0 && *seconds < 1e9) self->time = *seconds;
            return seconds ? kOk : kFail;
        }
        case ffgl::kSetBeatInfo: case ffgl::kSetHostInfo: case ffgl::kResize:
            return kOk;
        default:
            return kFail;
    }
}

}  // namespace

FFGL_EXPORT FFMixed FFGL_CALL plugMain(uint32_t code, FFMixed input, void* instance) {
    const uint32_t index = input.UIntValue;
    auto* element = static_cast<const GetParameterElementStruct*>(input.PointerValue);
    switch (code) {
        case ffgl::kGetInfo: return ffMixedPointer(&gInfo);
        case ffgl::kGetExtendedInfo: return ffMixedPointer(&gExtended);
        case ffgl::kInitialise: case ffgl::kDeinitialise: return kOk;
        case ffgl::kGetPluginCaps:
            if (index == ffgl::kCapMinimumInputFrames || index == ffgl::kCapMaximumInputFrames) return ffMixedUInt(kInputs);
            return ffMixedUInt(index == ffgl::kCapSetTime ? 1 : 0);
        case ffgl::kGetNumParameters: return ffMixedUInt(kCount);
        case ffgl::kGetParameterName: return index < kCount ? ffMixedPointer(kNames[index]) : kFail;
        case ffgl::kGetParameterType: return index < kCount ? ffMixedUInt(kTypes[index]) : kFail;
        case ffgl::kGetParameterDefault: return index < kCount ? ffMixedFloat(kDefaults[index]) : kFail;
        case ffgl::kGetNumParameterElements: return ffMixedUInt(index == kStyle ? 3 : 0);
        case ffgl::kGetParameterElementName:
            return element && element->ParameterNumber == kStyle && element->ElementNumber < 3
                       ? ffMixedPointer(kStyleNames[element->ElementNumber]) : kFail;
        case ffgl::kGetParameterElementValue:
            return element && element->ParameterNumber == kStyle && element->ElementNumber < 3
                       ? ffMixedFloat(kStyleValues[element->ElementNumber]) : kFail;
        case ffgl::kGetRange: {
            auto* range = static_cast<GetRangeStruct*>(input.PointerValue);
            if (!range || range->parameterNumber >= kCount) return kFail;
            range->range = range->parameterNumber == kAmount ? RangeStruct{1.0f, 7.0f} : RangeStruct{0.0f, 1.0f};
            return kOk;
        }
        case ffgl::kGetParameterDisplayName: return copyString(input.PointerValue, kDisplayNames, instance);
        case ffgl::kGetParameterGroup: return copyString(input.PointerValue, kGroups, instance);
        case ffgl::kInstantiateGL: {
            if (!input.PointerValue) return kFail;
            auto* self = new Instance;
            glGenTextures(1, &self->texture);
            glBindTexture(GL_TEXTURE_2D, self->texture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glBindTexture(GL_TEXTURE_2D, 0);
            return ffMixedPointer(self);
        }
        default:
            return instance ? instanceCall(code, input, static_cast<Instance*>(instance)) : kFail;
    }
}
