/*
 * Measures GPU time by writing a timestamp at each mark and one more at the end, then taking
 * differences between neighbours. Marks only issue queries during the frame; `end` reads them,
 * adds to the running sums and prints averages once enough frames are in. The enumeration value of
 * a mark is its index into the names, queries, flags and sums alike, so their orders must agree.
 */
#include "framework/PassTiming.h"

#include "platform/Platform.h"

#include <algorithm>

namespace fx {

namespace {
constexpr int kFramesPerLine = 30;
}

const TimingLine& stageLine() {
    // Static because each PassTiming keeps a reference to its line, not a copy.
    static const TimingLine line{"passes ms:", {"stab", "fields", "hist", "pre", "state", "main", "blit", "debris"}};
    return line;
}

const TimingLine& fieldPassLine() {
    static const TimingLine line{
        "fields ms:", {"mask", "blur-across", "blur-down", "smoothing", "motion", "flow-signal", "physics", "inertia"}};
    return line;
}

PassTiming::PassTiming(const TimingLine& line, bool on, std::FILE* out)
    : line_(line), on_(on), out_(out), queries_(line.marks.size() + 1, 0), pending_(line.marks.size(), false),
      sums_(line.marks.size(), 0.0), last_(line.marks.size(), 0.0) {}

bool passTimingSwitch() {
    static const bool on = platform::environment("FX_PASS_TIMES").has_value();
    return on;
}

void PassTiming::markAt(int k) {
    if (!on_) return;
    // Made at the first mark rather than in the constructor, since generating queries needs a
    // current GL context.
    if (!queriesCreated()) glGenQueries(static_cast<GLsizei>(queries_.size()), queries_.data());
    glQueryCounter(queries_[k], GL_TIMESTAMP);
    pending_[k] = true;
}

void PassTiming::end() {
    if (!on_ || !queriesCreated()) return;
    const int count = static_cast<int>(line_.marks.size());
    glQueryCounter(queries_[count], GL_TIMESTAMP);
    // Each mark runs to the next mark of this frame, the last one to the end.
    std::vector<GLuint64> stamps(queries_.size(), 0);
    // Slots not marked are skipped, as their queries hold no stamp for this frame.
    for (int k = 0; k <= count; ++k)
        if (k == count || pending_[k]) glGetQueryObjectui64v(queries_[k], GL_QUERY_RESULT, &stamps[k]);  // waits
    std::fill(last_.begin(), last_.end(), 0.0);
    for (int k = 0; k < count; ++k) {
        if (!pending_[k]) continue;
        // With only marks 0 and 3 of eight set, mark 0 runs to stamp 3 and mark 3 runs to stamp 8,
        // the end.
        int next = k + 1;
        while (next < count && !pending_[next]) ++next;
        // The stamps are unsigned nanoseconds: comparing first keeps the difference from wrapping,
        // and 2,500,000 becomes 2.5 ms.
        if (stamps[next] > stamps[k]) last_[k] = static_cast<double>(stamps[next] - stamps[k]) / 1e6;
        sums_[k] += last_[k];
        pending_[k] = false;
    }
    if (++frames_ < kFramesPerLine) return;
    frames_ = 0;
    print(out_, line_, sums_, kFramesPerLine);
    std::fill(sums_.begin(), sums_.end(), 0.0);
}

void PassTiming::print(std::FILE* out, const TimingLine& line, const std::vector<double>& sums, int frames) {
    const double n = frames > 0 ? frames : 1;
    std::fputs(line.heading, out);
    for (size_t k = 0; k < line.marks.size(); ++k)
        std::fprintf(out, " %s %.3f", line.marks[k], k < sums.size() ? sums[k] / n : 0.0);
    std::fputc('\n', out);
    std::fflush(out);
}

void PassTiming::release() {
    if (queriesCreated()) glDeleteQueries(static_cast<GLsizei>(queries_.size()), queries_.data());
    // Zeroed names make `queriesCreated` false, so the next mark generates new queries.
    std::fill(queries_.begin(), queries_.end(), 0);
    std::fill(pending_.begin(), pending_.end(), false);
}

}  // namespace fx
