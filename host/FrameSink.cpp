#include "host/FrameSink.h"

#include "host/Failure.h"
#include "host/FrameSource.h"
#include "host/HostTextures.h"
#include "host/StraightAlpha.h"

#include <sys/stat.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstdio>

namespace host {

FrameSink::FrameSink(const std::string& out, int width, int height, double fps) : width_(width), height_(height) {
    if (out.empty()) return;
    if (endsWith(out, ".mp4") || endsWith(out, ".mov") || endsWith(out, ".mkv")) {
        if (!commandExists("ffmpeg")) throw Failure("writing a video needs ffmpeg");
        char rate[32], size[32];
        std::snprintf(rate, sizeof rate, "%g", fps);
        std::snprintf(size, sizeof size, "%dx%d", width, height);
        video_ = Subprocess({"ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgba", "-s", size, "-r", rate,
                             "-i", "-", "-pix_fmt", "yuv420p", "--", out},
                            false);
    } else {
        folder_ = out;
        for (size_t slash = out.find('/', 1); slash != std::string::npos; slash = out.find('/', slash + 1))
            mkdir(out.substr(0, slash).c_str(), 0755);
        mkdir(out.c_str(), 0755);
        struct stat st {};
        if (stat(out.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) throw Failure("cannot make output folder " + out);
    }
}

FrameSink::~FrameSink() { close(); }

void FrameSink::write(int frameNumber, const std::vector<unsigned char>& bottomUp) {
    std::vector<unsigned char> topDown = flippedRows(bottomUp, width_, height_);
    const size_t row = static_cast<size_t>(width_) * 4;
    if (!folder_.empty()) {
        // PNG stores straight alpha; the module draws premultiplied colour.
        headless::unpremultiply(topDown.data(), topDown.size() / 4);
        char name[32];
        std::snprintf(name, sizeof name, "/%05d.png", frameNumber);
        if (!stbi_write_png((folder_ + name).c_str(), width_, height_, 4, topDown.data(), static_cast<int>(row)))
            throw Failure("cannot write " + folder_ + name);
    } else if (video_.running()) {
        // The video has no alpha: premultiplied colour is the picture over black.
        if (std::fwrite(topDown.data(), 1, topDown.size(), video_.stream()) != topDown.size())
            throw Failure("ffmpeg stopped taking frames");
    }
}

void FrameSink::close() {
    if (video_.running() && video_.finish() != 0) std::fprintf(stderr, "ffgl-host: ffmpeg reported an error\n");
}

}  // namespace host
