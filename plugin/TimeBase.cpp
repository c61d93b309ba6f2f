/*
 * Advances an instance's clock by one frame. timeUpdate chooses the clock and takes the reading,
 * and updateTime does the arithmetic, using previousTime from the last frame to get deltaTime.
 */
#include "plugin/TimeBase.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace orv {

void updateTime(ffgl::TimeState& state, bool hostClock, int64_t nowNs) {
    ffgl::countFrame(state);
    if (hostClock) {
        // Wrapping at 4096 seconds keeps float steps at a quarter of a millisecond or finer. At
        // the wrap d turns negative, so that frame gets a deltaTime of 0.
        const float t = static_cast<float>(std::fmod(state.hostTime, 4096.0));
        const float d = t - state.previousTime;
        if (d > 0.25f)
            state.deltaTime = 0.25f;
        else if (d > 0.0f)
            state.deltaTime = d;
        else
            state.deltaTime = 0.0f;  // also when d is not a number
        state.time = state.previousTime = t;
        return;
    }
    // Subtracting as integers first keeps precision: 2,500,000,000 ns becomes 2.5 s.
    const float t = static_cast<float>(nowNs - state.instanceStartNs) / 1000000.0f / 1000.0f;
    state.deltaTime = t - state.previousTime;
    state.time = state.previousTime = t;
}

bool hostClockMode() {
    static std::once_flag once;
    static bool on = false;
    // Only the variable's presence counts, so even a value of "0" turns the mode on.
    std::call_once(once, [] { on = std::getenv("FX_DEMO_CLOCK") != nullptr; });
    return on;
}

void timeUpdate(ffgl::TimeState& state) {
    const bool hostClock = hostClockMode();
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    updateTime(state, hostClock, hostClock ? 0 : now);
}

}  // namespace orv
