// The optional pass timing: with FX_PASS_TIMES set (read once per process), the GPU time of each
// of the frame pipeline's eight stages, averaged over 30 frames and printed as one line on the
// standard error stream. Each stage runs from its mark to the next. Reading the results waits for
// the GPU, so this is for measuring only. The stages are timed with timestamp queries, which never
// conflict with a time-elapsed query the host may have running around the call. The query
// objects belong to the instance (query objects belong to one GL context) and are deleted by
// `release`. Render thread only.
#pragma once

#include <GL/glew.h>

#include <array>
#include <cstdio>

namespace fx {

enum class Stage { Stab, Fields, History, Pre, State, Main, Blit, Debris };
constexpr int kStageCount = 8;

// Whether FX_PASS_TIMES is set in this process.
bool passTimingSwitch();

class PassTiming {
public:
    explicit PassTiming(bool on = passTimingSwitch(), std::FILE* out = stderr) : on_(on), out_(out) {}
    PassTiming(const PassTiming&) = delete;
    PassTiming& operator=(const PassTiming&) = delete;

    // At the start of a stage, whether or not the stage does any work.
    void mark(Stage stage);
    // At the end of a successful frame: reads every result, prints every 30th frame.
    void end();
    // Deletes the queries (GL context current).
    void release();

    bool on() const { return on_; }
    // The GPU time of a stage in the last frame that ended, in milliseconds (0 when the stage was
    // not marked in it, or timing is off).
    double lastFrameMs(Stage stage) const { return last_[static_cast<int>(stage)]; }
    bool queriesCreated() const { return queries_[0] != 0; }

    // The printed line for the sums of `frames` frames.
    static void print(std::FILE* out, const std::array<double, kStageCount>& sums, int frames);

private:
    bool on_;
    std::FILE* out_;
    // One timestamp per stage mark, and the last one at the end of the frame.
    std::array<GLuint, kStageCount + 1> queries_{};
    std::array<bool, kStageCount> pending_{};
    std::array<double, kStageCount> sums_{};
    std::array<double, kStageCount> last_{};
    int frames_ = 0;
};

}  // namespace fx
