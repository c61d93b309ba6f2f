// The per-instance time base: a private steady clock, or the host's clock when FX_DEMO_CLOCK is
// set in the environment (decided once per process, at the first time update).
#pragma once

#include "ffgl/PluginRegistry.h"

#include <cstdint>

namespace orv {

// One frame's time update with the clock mode and the steady-clock reading given.
void updateTime(ffgl::TimeState& state, bool hostClockMode, int64_t nowNs);

// Whether the host clock mode is on for this process.
bool hostClockMode();

// The time update the kit calls every frame.
void timeUpdate(ffgl::TimeState& state);

}  // namespace orv
