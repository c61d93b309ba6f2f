#include "host/FrameSource.h"

#include "host/Failure.h"

#include <dirent.h>
#include <sys/stat.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace host {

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

FrameSource::FrameSource(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) throw Failure("input " + path + " does not exist");
    if (S_ISDIR(st.st_mode)) {
        DIR* dir = opendir(path.c_str());
        if (!dir) throw Failure("cannot open folder " + path);
        while (dirent* e = readdir(dir))
            if (isPictureName(e->d_name)) files_.push_back(path + "/" + e->d_name);
        closedir(dir);
        std::sort(files_.begin(), files_.end());
        if (files_.empty()) throw Failure("folder " + path + " holds no pictures");
    } else if (isPictureName(path)) {
        still_ = loadPicture(path);
    } else {
        openVideo(path);
    }
}

const Picture& FrameSource::next() {
    if (!files_.empty()) {
        current_ = loadPicture(files_[index_++ % files_.size()]);
        return current_;
    }
    if (video_.running()) {
        Picture frame;
        frame.width = videoWidth_;
        frame.height = videoHeight_;
        frame.rgba.resize(static_cast<size_t>(videoWidth_) * videoHeight_ * 4);
        if (std::fread(frame.rgba.data(), 1, frame.rgba.size(), video_.stream()) == frame.rgba.size()) {
            current_ = std::move(frame);
        } else if (current_.rgba.empty()) {
            throw Failure("the video gave no frame");
        }
        return current_;
    }
    return still_;
}

void FrameSource::openVideo(const std::string& path) {
    if (!commandExists("ffmpeg") || !commandExists("ffprobe"))
        throw Failure("input " + path + " is not a picture, and reading videos needs ffmpeg and ffprobe");
    std::string size = captureOutput({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                      "stream=width,height", "-of", "csv=p=0:s=x", "--", path});
    if (std::sscanf(size.c_str(), "%dx%d", &videoWidth_, &videoHeight_) != 2 || videoWidth_ <= 0 || videoHeight_ <= 0)
        throw Failure("cannot read the size of video " + path);
    video_ = Subprocess({"ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgba", "-"}, true);
}

}  // namespace host
