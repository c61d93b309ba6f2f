// The optional performance log: every 5 seconds each effect instance appends one line with its
// output size, render scale, frame rate, GPU time and CPU time per frame to "perf.log" in the user
// folder. Switched on by the environment variable FX_PERF or a "perf_on" file in a candidate user
// folder, looked for at most every 3 seconds per process. GPU time comes from timestamp queries in
// a ring of four that is read only when results are ready: the log never waits for the GPU.
// Render thread only.
#pragma once

#include <GL/glew.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace fx {

// Where the log looks: clock, switches, folders and the line's outside parts. The system's are
// the default; tests give their own.
struct PerfLogSources {
    std::function<double()> seconds;                          // monotonic clock
    std::function<bool()> variableSet;                        // FX_PERF is set
    std::function<std::vector<std::string>()> candidateFolders;  // in search order, each ending with a separator
    std::function<bool(const std::string&)> exists;           // a file or folder by UTF-8 path
    std::function<std::string()> stamp;                       // local date and time, "%Y-%m-%d %H:%M:%S"
};
PerfLogSources systemPerfLogSources();

// The process-wide answer to "is the log switched on, and where does it go".
struct PerfLogSwitch {
    bool on = false;
    std::string folder;
    double nextCheck = 0.0;
};
PerfLogSwitch& processPerfLogSwitch();

class PerfLog {
public:
    explicit PerfLog(PerfLogSources sources = systemPerfLogSources(), PerfLogSwitch* shared = &processPerfLogSwitch());
    PerfLog(const PerfLog&) = delete;
    PerfLog& operator=(const PerfLog&) = delete;

    // Early in every frame: checks the switch, reads back finished GPU samples, starts the frame.
    void frameStart();
    // Last in every successful frame: the host viewport size and the render scale.
    void frameEnd(int width, int height, double scale);
    // Deletes the queries (GL context current); the log starts over at the next frame.
    void release();

    bool on() const { return on_; }
    bool queriesCreated() const { return queries_[0] != 0; }
    const std::string& folder() const { return folder_; }

    // The line for the figures gathered over `span` seconds.
    static std::string formatLine(const std::string& stamp, const std::string& pluginName, int width, int height,
                                  double scale, int frames, double span, int gpuCount, double gpuSum, double gpuMax,
                                  double cpuSum, double cpuMax);

private:
    void checkSwitch(double now);
    void resetFigures(double now);
    void readBack();
    void writeLine(int width, int height, double scale, double now);

    PerfLogSources sources_;
    PerfLogSwitch* shared_;
    bool on_ = false;
    double nextCheck_ = 0.0;
    std::string folder_;

    std::array<GLuint, 8> queries_{};  // start and end timestamp of each of the four slots
    std::array<bool, 4> pending_{};
    int ring_ = 0;

    double frameStart_ = 0.0;
    double nextLine_ = 0.0, lastLine_ = 0.0;
    double cpuSum_ = 0.0, cpuMax_ = 0.0, gpuSum_ = 0.0, gpuMax_ = 0.0;
    int cpuCount_ = 0, gpuCount_ = 0;
};

}  // namespace fx
