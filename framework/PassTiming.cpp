/*
 * Stamps the GPU clock at stage marks and at the frame's end, then turns the gaps between stamps
 * into milliseconds per stage. A mark raises the stage's pending flag and end() lowers it again,
 * so marks must come in Stage order within one frame. The sums build up until a line is printed,
 * then restart at zero.
 */
#include "framework/PassTiming.h"

#include "platform/Platform.h"

namespace fx {

namespace {
constexpr int kFramesPerLine = 30;
}

bool passTimingSwitch() {
    static const bool on = platform::environment("FX_PASS_TIMES").has_value();
    return on;
}

void PassTiming::mark(Stage stage) {
    if (!on_) return;
    if (!queriesCreated()) glGenQueries(static_cast<GLsizei>(queries_.size()), queries_.data());
    const int k = static_cast<int>(stage);
    glQueryCounter(queries_[k], GL_TIMESTAMP);
    pending_[k] = true;
}

void PassTiming::end() {
    if (!on_ || !queriesCreated()) return;
    glQueryCounter(queries_[kStageCount], GL_TIMESTAMP);
    // Each marked stage runs to the next mark of this frame, the last one to the end.
    std::array<GLuint64, kStageCount + 1> stamps{};
    // A stage that was not marked has no fresh query to read, so its stamp stays 0 and is skipped
    // below.
    for (int k = 0; k <= kStageCount; ++k)
        if (k == kStageCount || pending_[k]) glGetQueryObjectui64v(queries_[k], GL_QUERY_RESULT, &stamps[k]);  // waits
    last_.fill(0.0);
    for (int k = 0; k < kStageCount; ++k) {
        if (!pending_[k]) continue;
        // With only State (4) and Main (5) marked, State ends at stamp 5 and Main runs on to stamp
        // 8, the frame's end.
        int next = k + 1;
        while (next < kStageCount && !pending_[next]) ++next;
        // The stamps are unsigned nanoseconds: a later stamp that is not larger would wrap, so the
        // stage keeps 0.
        if (stamps[next] > stamps[k]) last_[k] = static_cast<double>(stamps[next] - stamps[k]) / 1e6;
        sums_[k] += last_[k];
        pending_[k] = false;
    }
    if (++frames_ < kFramesPerLine) return;
    frames_ = 0;
    print(out_, sums_, kFramesPerLine);
    sums_.fill(0.0);
}

void PassTiming::print(std::FILE* out, const std::array<double, kStageCount>& s, int frames) {
    const double n = frames > 0 ? frames : 1;
    std::fprintf(out, "passes ms: stab %.3f fields %.3f hist %.3f pre %.3f state %.3f main %.3f blit %.3f debris %.3f\n",
                 s[0] / n, s[1] / n, s[2] / n, s[3] / n, s[4] / n, s[5] / n, s[6] / n, s[7] / n);
    std::fflush(out);
}

void PassTiming::release() {
    if (queriesCreated()) glDeleteQueries(static_cast<GLsizei>(queries_.size()), queries_.data());
    queries_.fill(0);
    pending_.fill(false);
}

}  // namespace fx
