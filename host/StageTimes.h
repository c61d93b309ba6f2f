// The module's per-stage GPU times for `ffgl-host --timing`. A module that measures its stages
// prints lines "passes ms: stab 0.120 fields 0.340 ..." on standard error; while frames are drawn
// the host catches its standard error, passes every other line on, and averages those lines.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace headless {

// Averages of the stage figures of every "passes ms:" line in `text`, in the order they appear;
// empty when there is none. `count` receives the number of lines.
std::vector<std::pair<std::string, double>> averageStageTimes(const std::string& text, int& count);

// Catches this process's standard error from construction to `finish` (or destruction); what
// was caught and is not a stage line goes on to standard error.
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
