// Where an effect's input frames come from: one picture, a folder of pictures, or a video read
// through ffmpeg.
#pragma once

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

    // The next frame; stills repeat, folders cycle, a finished video repeats its last frame.
    const Picture& next();

private:
    void openVideo(const std::string& path);

    std::vector<std::string> files_;
    size_t index_ = 0;
    Picture still_, current_;
    Subprocess video_;
    int videoWidth_ = 0, videoHeight_ = 0;
};

}  // namespace host
