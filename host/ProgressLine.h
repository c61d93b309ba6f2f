// One updating line on standard error while a long run renders: frames done, rate, time left.
#pragma once

#include <chrono>
#include <cstdio>

namespace host {

class ProgressLine {
public:
    // Shown only for runs of more than one frame on an interactive terminal (never in logs).
    ProgressLine(int frames, bool show) : frames_(frames), show_(show && frames > 1) {}
    ~ProgressLine() { finish(); }

    // Called after each frame; redraws at most five times a second and on the last frame.
    void frameDone(int done);
    // Ends the line (idempotent).
    void finish();

private:
    using Clock = std::chrono::steady_clock;
    int frames_;
    bool show_;
    bool drawn_ = false;
    Clock::time_point start_ = Clock::now();
    Clock::time_point last_{};
};

}  // namespace host
