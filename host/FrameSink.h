// Where ffgl-host's output frames go: numbered PNG files in a folder, one picture (the last
// frame), or a video written by ffmpeg with the sound of the input clip when it has some. A
// picture or a video is written under a temporary name beside the final one and renamed only
// when finished, so that a failed run never leaves a file that looks finished; a run whose input
// ended early names it NAME.incomplete.EXT instead (a frame folder gets INCOMPLETE.txt).
#pragma once

#include "host/Subprocess.h"

#include <string>
#include <vector>

namespace host {

// What an --out name asks for: a trailing slash or a last part without an extension is a
// folder; the extension tells a picture or a video; any other extension is Unknown.
enum class OutputKind { None, Folder, Picture, Video, Unknown };
OutputKind outputKind(const std::string& name);
// The extensions of that kind, as ".png .jpg .jpeg" (Picture) or ".mp4 .mov .mkv" (Video).
std::string outputExtensions(OutputKind kind);

struct VideoOutput {
    std::string rate;        // the frame rate as ffmpeg reads it ("25/1", "60")
    double fps = 60.0;       // the same as a number
    std::string soundFrom;   // a clip whose sound goes in; empty for none
    std::string soundCodec;  // that sound's codec, as ffprobe names it
    bool soundLoops = false; // the clip's sound repeated for as long as the picture runs
};

class FrameSink {
public:
    // Nothing is written when `out` is empty. Makes the folders on the way. Throws Failure when
    // the output cannot be made.
    FrameSink(const std::string& out, int width, int height, const VideoOutput& video);
    // An unfinished picture or video is abandoned: ffmpeg stopped and the temporary file removed.
    ~FrameSink();
    FrameSink(const FrameSink&) = delete;
    FrameSink& operator=(const FrameSink&) = delete;
    bool active() const { return kind_ != OutputKind::None; }
    int frames() const { return frames_; }

    // Writes the next frame, premultiplied RGBA bottom row first.
    void write(const std::vector<unsigned char>& bottomUp);
    // Finishes the output and gives it its name: the final one, or when `incomplete` says why it
    // is not whole, the incomplete one (a folder gets that text in INCOMPLETE.txt). Returns one
    // line saying what was written. Throws Failure when ffmpeg or a file fails.
    std::string finish(const std::string& incomplete = "");

private:
    std::string describe(const std::string& path) const;
    // The last line ffmpeg wrote to its log, for a failure's message; removes the log.
    std::string writerSaid();

    OutputKind kind_ = OutputKind::None;
    int width_, height_;
    VideoOutput video_;
    std::string out_, partialPath_, logPath_;
    std::string soundNote_;             // how the sound went in, for the last line
    std::vector<unsigned char> last_;   // a picture output's latest frame, top row first
    Subprocess writer_;
    int frames_ = 0;
    bool finished_ = false;
};

}  // namespace host
