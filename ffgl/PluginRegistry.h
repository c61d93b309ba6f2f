// The one plugin a module offers: its identity, its factory and its time base. Filled by the
// module's static initialiser before the host's first call.
#pragma once

#include "ffgl/FFGLTypes.h"

#include <cstdint>
#include <string>

class CFFGLPlugin;

namespace ffgl {

// Per-instance clock state that the time base updates once per processed frame.
struct TimeState {
    int32_t frame = 0;
    float time = 0.0f;
    float deltaTime = 0.0f;
    float previousTime = 0.0f;
    int64_t instanceStartNs = 0;
    double hostTime = 0.0;
    float bpm = 120.0f;
    float barPhase = 0.0f;
};

// One more frame; after the largest count the counter starts again at 0 instead of overflowing.
inline void countFrame(TimeState& state) { state.frame = state.frame == INT32_MAX ? 0 : state.frame + 1; }

struct PluginIdentity {
    char identifier[4] = {0, 0, 0, 0};
    std::string name;
    uint32_t apiMajor = 2, apiMinor = 1;
    uint32_t versionMajor = 1, versionMinor = 0;
    uint32_t type = kEffect;
    std::string description;
    std::string about;
    CFFGLPlugin* (*factory)() = nullptr;
    void (*timeUpdate)(TimeState&) = nullptr;
};

void registerPlugin(const PluginIdentity& identity);
const PluginIdentity& registeredPlugin();

}  // namespace ffgl
