// Where ffgl-host's output frames go: numbered PNG files in a folder, or a video written by ffmpeg.
#pragma once

#include "host/Subprocess.h"

#include <string>
#include <vector>

namespace host {

class FrameSink {
public:
    // Nothing is written when `out` is empty. Throws Failure when the output cannot be made.
    FrameSink(const std::string& out, int width, int height, double fps);
    ~FrameSink();
    bool active() const { return !folder_.empty() || video_.running(); }

    // Writes frame `frameNumber` (from 1), premultiplied RGBA bottom row first.
    void write(int frameNumber, const std::vector<unsigned char>& bottomUp);
    // Finishes the video (idempotent).
    void close();

private:
    int width_, height_;
    std::string folder_;
    Subprocess video_;
};

}  // namespace host
