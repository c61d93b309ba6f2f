/*
 * Redraws one status line in place by returning to its start, with rate and time left averaged
 * over the whole run.
 */
#include "host/ProgressLine.h"

#include <algorithm>

namespace host {

void ProgressLine::frameDone(int done) {
    if (!show_) return;
    const auto now = Clock::now();
    // The first call draws whatever the time.
    if (done < frames_ && drawn_ && now - last_ < std::chrono::milliseconds(200)) return;
    last_ = now;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    const double perFrame = done > 0 ? elapsed / done : 0.0;
    // After 30 of 120 frames in 10 s, 90 frames at a third of a second leave 30 s.
    const double left = perFrame * std::max(frames_ - done, 0);
    std::fprintf(stderr, "\rframe %d/%d  %.1f frames/s  %.0f s left   ", done, frames_,
                 elapsed > 0 ? done / elapsed : 0.0, left);
    std::fflush(stderr);
    drawn_ = true;
}

void ProgressLine::finish() {
    if (!drawn_) return;
    std::fputc('\n', stderr);
    std::fflush(stderr);
    drawn_ = false;
}

}  // namespace host
