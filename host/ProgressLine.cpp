#include "host/ProgressLine.h"

namespace host {

void ProgressLine::frameDone(int done) {
    if (!show_) return;
    const auto now = Clock::now();
    if (done < frames_ && drawn_ && now - last_ < std::chrono::milliseconds(200)) return;
    last_ = now;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    const double perFrame = done > 0 ? elapsed / done : 0.0;
    const double left = perFrame * (frames_ - done);
    std::fprintf(stderr, "\rframe %d/%d  %.2f s/frame  %.0f s left   ", done, frames_, perFrame, left);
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
