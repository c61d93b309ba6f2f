// The optional pass timing: with FX_PASS_TIMES set (read once per process), the GPU time of each
// mark of a timing line, averaged over 30 frames and printed as one line on the standard error
// stream: the frame pipeline's eight stages ("passes ms: stab ..."), and the field stage's passes
// ("fields ms: mask ..."). Each mark runs to the next one, the last to `end`. Reading the results
// waits for the GPU, so this is for measuring only. The marks are timestamp queries, which never
// conflict with a time-elapsed query the host may have running around the call. The query
// objects belong to the instance (query objects belong to one GL context) and are deleted by
// `release`. Render thread only.
#pragma once

#include <GL/glew.h>

#include <cstdio>
#include <vector>

namespace fx {

enum class Stage { Stab, Fields, History, Pre, State, Main, Blit, Debris };
constexpr int kStageCount = 8;

enum class FieldPass { Mask, BlurAcross, BlurDown, Smoothing, Motion, FlowSignal, Physics, Inertia };

// What one line times: its heading and the name of each mark, in the order of its enumeration.
struct TimingLine {
    const char* heading;
    std::vector<const char*> marks;
};
const TimingLine& stageLine();
const TimingLine& fieldPassLine();

// Whether FX_PASS_TIMES is set in this process.
bool passTimingSwitch();

class PassTiming {
public:
    explicit PassTiming(const TimingLine& line, bool on = passTimingSwitch(), std::FILE* out = stderr);
    PassTiming(const PassTiming&) = delete;
    PassTiming& operator=(const PassTiming&) = delete;

    // At the start of a stage or pass, whether or not it does any work.
    template <class Mark>
    void mark(Mark m) { markAt(static_cast<int>(m)); }
    // At the end of a successful frame (or of the line's last pass): reads every result, prints
    // every 30th time.
    void end();
    // Deletes the queries (GL context current).
    void release();

    bool on() const { return on_; }
    // The GPU time of a mark the last time the line ended, in milliseconds (0 when it was not
    // marked then, or timing is off).
    template <class Mark>
    double lastFrameMs(Mark m) const { return last_[static_cast<size_t>(m)]; }
    bool queriesCreated() const { return queries_[0] != 0; }

    // The printed line for the sums of `frames` frames.
    static void print(std::FILE* out, const TimingLine& line, const std::vector<double>& sums, int frames);

private:
    void markAt(int k);

    const TimingLine& line_;
    bool on_;
    std::FILE* out_;
    // One timestamp per mark, and the last one at the end.
    std::vector<GLuint> queries_;
    std::vector<bool> pending_;
    std::vector<double> sums_;
    std::vector<double> last_;
    int frames_ = 0;
};

}  // namespace fx
