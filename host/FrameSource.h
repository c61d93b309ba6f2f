// Where an effect's input frames come from: one picture, a folder of pictures, a video clip or a
// camera, the last two read through ffmpeg.
#pragma once

#include "host/ClipInfo.h"
#include "host/HostTextures.h"
#include "host/Subprocess.h"

#include <string>
#include <vector>

namespace host {

// A picture file read into RGBA, top row first. Throws Failure when it cannot be read.
Picture loadPicture(const std::string& path);
// Whether a file name has the extension of a picture the host reads.
bool isPictureName(const std::string& name);
// Whether a name ends with `suffix`, ignoring case.
bool endsWith(std::string name, const std::string& suffix);

class FrameSource {
public:
    // Throws Failure when the input does not exist or cannot be read.
    explicit FrameSource(const std::string& path);

    // A clip or a camera (frames with a rate of their own), not pictures.
    bool isVideo() const { return isVideo_; }
    const ClipInfo& clip() const { return clip_; }
    // Whether the frames differ from one to the next (not a still).
    bool changes() const { return isVideo_ || !files_.empty(); }
    const std::string& path() const { return path_; }

    // The next frame, or null when a clip has ended. Stills repeat, folders cycle. Throws
    // Failure when a clip gives no frame at all or its decoder fails.
    const Picture* next();
    // Starts a clip again from its first frame (for looping).
    void rewind();

private:
    void openVideo();

    std::string path_;
    std::vector<std::string> files_;
    size_t index_ = 0;
    Picture still_, current_;
    bool isVideo_ = false;
    ClipInfo clip_;
    Subprocess video_;
    int videoFrames_ = 0;
};

}  // namespace host
