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
    if (!queriesCreated()) glGenQueries(kStageCount, queries_.data());
    if (running_) glEndQuery(GL_TIME_ELAPSED);
    const int k = static_cast<int>(stage);
    glBeginQuery(GL_TIME_ELAPSED, queries_[k]);
    pending_[k] = true;
    running_ = true;
}

void PassTiming::end() {
    if (!on_) return;
    if (running_) glEndQuery(GL_TIME_ELAPSED);
    running_ = false;
    for (int k = 0; k < kStageCount; ++k) {
        if (!pending_[k]) continue;
        GLuint64 ns = 0;
        glGetQueryObjectui64v(queries_[k], GL_QUERY_RESULT, &ns);  // waits for the GPU
        sums_[k] += static_cast<double>(ns) / 1e6;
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
    if (queriesCreated()) {
        if (running_) glEndQuery(GL_TIME_ELAPSED);
        glDeleteQueries(kStageCount, queries_.data());
    }
    queries_.fill(0);
    pending_.fill(false);
    running_ = false;
}

}  // namespace fx
