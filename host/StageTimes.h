// The module's per-stage GPU times for `ffgl-host --timing`. A module that measures its stages
// prints lines "passes ms: stab 0.120 fields 0.340 ..." (and "fields ms: mask 0.010 ...") on standard error; while frames are drawn
// the host catches its standard error, passes every other line on, and averages those lines.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace headless {

// The headings of the module's timing lines: its stages, and the passes of its field stage.
constexpr const char* kStageHeading = "passes ms:";
constexpr const char* kFieldPassHeading = "fields ms:";

// Averages of the figures of every line in `text` that starts with `heading`, in the order they
// appear; empty when there is none. `count` receives the number of lines.
std::vector<std::pair<std::string, double>> averageStageTimes(const std::string& text, int& count,
                                                              const char* heading = kStageHeading);

// Catches this process's standard error from construction to `finish` (or destruction); what
// was caught and is not a timing line goes on to standard error.
class StderrCatch {
public:
    explicit StderrCatch(bool on);
    ~StderrCatch();
    StderrCatch(const StderrCatch&) = delete;
    StderrCatch& operator=(const StderrCatch&) = delete;
    // Stops catching; returns everything caught.
    std::string finish();

private:
    int saved_ = -1;
    void* file_ = nullptr;
};

}  // namespace headless
