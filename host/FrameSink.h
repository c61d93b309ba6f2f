// Where ffgl-host's output frames go: numbered PNG files in a folder, or a video written by
// ffmpeg, with the sound of the input clip when it has some. A video is written under a
// temporary name beside the final one and renamed only when complete, so that a failed run never
// leaves a file that looks finished.
#pragma once

#include "host/Subprocess.h"

#include <string>
#include <vector>

namespace host {

struct VideoOutput {
    std::string rate;        // the frame rate as ffmpeg reads it ("25/1", "60")
    std::string soundFrom;   // a clip whose sound is copied in; empty for none
    std::string soundCodec;  // that sound's codec, as ffprobe names it
};

// Whether a file name asks for a video (.mp4, .mov, .mkv).
bool isVideoName(const std::string& name);

class FrameSink {
public:
    // Nothing is written when `out` is empty. Throws Failure when the output cannot be made.
    FrameSink(const std::string& out, int width, int height, const VideoOutput& video);
    // An unfinished video is abandoned: ffmpeg stopped and the temporary file removed.
    ~FrameSink();
    FrameSink(const FrameSink&) = delete;
    FrameSink& operator=(const FrameSink&) = delete;
    bool active() const { return !folder_.empty() || video_.running(); }

    // Writes frame `frameNumber` (from 1), premultiplied RGBA bottom row first.
    void write(int frameNumber, const std::vector<unsigned char>& bottomUp);
    // Finishes the video and gives it its name. Throws Failure when ffmpeg fails (idempotent).
    void close();

private:
    int width_, height_;
    std::string folder_;
    std::string videoPath_, partialPath_;
    Subprocess video_;
};

}  // namespace host
