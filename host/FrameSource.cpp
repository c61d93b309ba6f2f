/*
 * Hands out frames one at a time as RGBA, from pictures decoded by stb_image or from raw video
 * read off an ffmpeg pipe. The constructor chooses the route from the path; next() follows it,
 * trying the folder's files first, then the video, else the still. The returned picture belongs to
 * the source, and for a folder or video the following call overwrites it.
 */
#include "host/FrameSource.h"

#include "host/Failure.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace host {

// Only the name is lowercased, so the suffix must be given in lower case: "A.PNG" matches ".png",
// but nothing matches ".PNG".
bool endsWith(std::string name, const std::string& suffix) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool isPictureName(const std::string& name) {
    for (const char* ext : {".png", ".jpg", ".jpeg", ".bmp", ".tga", ".gif"})
        if (endsWith(name, ext)) return true;
    return false;
}

Picture loadPicture(const std::string& path) {
    Picture p;
    int channels = 0;
    // The final 4 forces four channels whatever the file holds, which the size of the copy below
    // relies on.
    unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 4);
    if (!data) throw Failure("cannot read picture " + path + ": " + stbi_failure_reason());
    if (p.width <= 0 || p.height <= 0) {
        stbi_image_free(data);
        throw Failure("picture " + path + " has no pixels");
    }
    p.rgba.assign(data, data + static_cast<size_t>(p.width) * p.height * 4);
    stbi_image_free(data);
    return p;
}

FrameSource::FrameSource(const std::string& path) : path_(path) {
    if (isCameraPath(path)) {
        if (access(path.c_str(), F_OK) != 0) throw Failure("no camera at " + path + " (the device does not exist)");
        openVideo();
        return;
    }
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) throw Failure("input " + path + " does not exist");
    if (S_ISDIR(st.st_mode)) {
        DIR* dir = opendir(path.c_str());
        if (!dir) throw Failure("cannot open folder " + path);
        while (dirent* e = readdir(dir))
            if (isPictureName(e->d_name)) files_.push_back(path + "/" + e->d_name);
        closedir(dir);
        // readdir gives no set order. This one compares characters, so "10.png" comes before
        // "2.png" and numbered frames need leading zeros.
        std::sort(files_.begin(), files_.end());
        if (files_.empty()) throw Failure("folder " + path + " holds no pictures");
    } else if (isPictureName(path)) {
        still_ = loadPicture(path);
    } else {
        openVideo();
    }
}

const Picture* FrameSource::next() {
    if (!files_.empty()) {
        // The index only grows and the remainder wraps it: three files give 0, 1, 2, 0. Each turn
        // decodes the file again.
        current_ = loadPicture(files_[index_++ % files_.size()]);
        return &current_;
    }
    if (!isVideo_) return &still_;
    if (!video_.running()) return nullptr;
    current_.width = clip_.width;
    current_.height = clip_.height;
    current_.rgba.resize(static_cast<size_t>(clip_.width) * clip_.height * 4);
    // fread waits for a whole frame, so a short count means the stream ended or failed; a partial
    // frame is dropped.
    if (std::fread(current_.rgba.data(), 1, current_.rgba.size(), video_.stream()) == current_.rgba.size()) {
        ++videoFrames_;
        return &current_;
    }
    // The end of the clip: ffmpeg tells whether it read it all.
    const int status = video_.finish();
    if (status != 0) throw Failure("cannot read " + path_ + ": ffmpeg could not decode it to its end");
    if (videoFrames_ == 0) throw Failure("cannot read " + path_ + ": its video gave no frame");
    return nullptr;
}

void FrameSource::rewind() {
    if (!isVideo_) return;
    video_.stop();
    openVideo();
}

void FrameSource::openVideo() {
    if (!commandExists("ffmpeg")) throw Failure("input " + path_ + " is not a picture, and reading videos needs ffmpeg");
    // rewind() arrives with isVideo_ already set and keeps the first probe's result.
    if (!isVideo_) clip_ = probeClip(path_);
    isVideo_ = true;
    videoFrames_ = 0;
    std::vector<std::string> args{"ffmpeg", "-v", "quiet", "-nostdin"};
    const auto input = inputArguments(path_);
    args.insert(args.end(), input.begin(), input.end());
    // Raw video carries no frame borders: next() finds them from the probed width and height
    // alone.
    args.insert(args.end(), {"-map", "0:v:0", "-f", "rawvideo", "-pix_fmt", "rgba", "pipe:1"});
    video_ = Subprocess(args, true);
}

}  // namespace host
