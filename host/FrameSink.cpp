/*
 * Writes finished frames either as numbered PNG files in a folder or as raw pixels piped into
 * ffmpeg, chosen by the output name; an empty name discards them. A video grows under a temporary
 * name and takes its real name in close, so a run that breaks off leaves an existing file at that
 * path alone. Callers write their frames in order and then call close, because destroying a sink
 * whose encoder is still running throws the video away.
 */
#include "host/FrameSink.h"

#include "host/Failure.h"
#include "host/FrameSource.h"
#include "host/HostTextures.h"
#include "host/StraightAlpha.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace host {
namespace {

// The container ffmpeg is told to write (the temporary name has no telling extension).
const char* containerOf(const std::string& name) {
    if (endsWith(name, ".mov")) return "mov";
    if (endsWith(name, ".mkv")) return "matroska";
    // Of the names isVideoName accepts, this leaves ".mp4".
    return "mp4";
}

// Whether a sound codec travels unchanged in the container; otherwise it is encoded to AAC.
bool soundFits(const std::string& container, const std::string& codec) {
    if (container == "matroska") return true;
    for (const char* fits : {"aac", "mp3", "ac3", "eac3", "alac", "opus"})
        if (codec == fits) return true;
    // Uncompressed sound is copied into mov alone: "pcm_s16le" stays as it is there but becomes
    // AAC in mp4.
    return container == "mov" && codec.compare(0, 4, "pcm_") == 0;
}

}  // namespace

bool isVideoName(const std::string& name) {
    return endsWith(name, ".mp4") || endsWith(name, ".mov") || endsWith(name, ".mkv");
}

FrameSink::FrameSink(const std::string& out, int width, int height, const VideoOutput& video)
    : width_(width), height_(height) {
    if (out.empty()) return;
    if (isVideoName(out)) {
        if (!commandExists("ffmpeg")) throw Failure("writing a video needs ffmpeg");
        videoPath_ = out;
        // Being in the same folder as the final file, it can later be renamed without copying
        // across file systems.
        partialPath_ = out + ".partial";
        // Made here, so that a folder that cannot be written is found before any frame is drawn.
        const int fd = open(partialPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) throw Failure("cannot write " + out + ": " + std::strerror(errno));
        ::close(fd);
        char size[32];
        std::snprintf(size, sizeof size, "%dx%d", width, height);
        // The size and rate must be spelled out because raw video has no header. "-y" is needed
        // since the partial file already exists.
        std::vector<std::string> args{"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "rawvideo", "-pix_fmt", "rgba",
                                      "-s", size, "-r", video.rate, "-i", "pipe:0"};
        const std::string container = containerOf(out);
        if (!video.soundFrom.empty()) {
            // Picture comes from input 0, the pipe, and sound from input 1, the clip. "-shortest"
            // ends the result with whichever runs out first.
            args.insert(args.end(), {"-i", "file:" + video.soundFrom, "-map", "0:v:0", "-map", "1:a:0", "-c:a",
                                     soundFits(container, video.soundCodec) ? "copy" : "aac", "-shortest"});
        }
        args.insert(args.end(), {"-pix_fmt", "yuv420p", "-f", container, "file:" + partialPath_});
        try {
            video_ = Subprocess(args, false);
        } catch (...) {
            // The destructor does not run for an object whose constructor throws, so the file is
            // removed here.
            std::remove(partialPath_.c_str());
            throw;
        }
    } else {
        folder_ = out;
        // Makes the parents one by one: "a/b/c" yields "a", then "a/b". The search starts at 1 to
        // pass over a leading slash. Results are ignored, since mkdir also fails for a folder that
        // exists; the stat below decides.
        for (size_t slash = out.find('/', 1); slash != std::string::npos; slash = out.find('/', slash + 1))
            mkdir(out.substr(0, slash).c_str(), 0755);
        mkdir(out.c_str(), 0755);
        struct stat st {};
        if (stat(out.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) throw Failure("cannot make output folder " + out);
        if (access(out.c_str(), W_OK) != 0) throw Failure("cannot write into output folder " + out);
    }
}

FrameSink::~FrameSink() {
    // Still running means close did not complete, so ffmpeg is stopped and the unfinished file
    // deleted.
    if (!video_.running()) return;
    video_.stop();
    std::remove(partialPath_.c_str());
}

void FrameSink::write(int frameNumber, const std::vector<unsigned char>& bottomUp) {
    // GL delivers the bottom row first, while PNG and raw video start at the top.
    std::vector<unsigned char> topDown = flippedRows(bottomUp, width_, height_);
    const size_t row = static_cast<size_t>(width_) * 4;
    if (!folder_.empty()) {
        // PNG stores straight alpha; the module draws premultiplied colour.
        headless::unpremultiply(topDown.data(), topDown.size() / 4);
        char name[32];
        // Frame 7 becomes "/00007.png". Numbers beyond five digits simply make the name longer.
        std::snprintf(name, sizeof name, "/%05d.png", frameNumber);
        if (!stbi_write_png((folder_ + name).c_str(), width_, height_, 4, topDown.data(), static_cast<int>(row)))
            throw Failure("cannot write " + folder_ + name);
    } else if (video_.running()) {
        // The video has no alpha: premultiplied colour is the picture over black.
        if (std::fwrite(topDown.data(), 1, topDown.size(), video_.stream()) != topDown.size())
            throw Failure("ffmpeg stopped taking frames for " + videoPath_);
    }
}

void FrameSink::close() {
    if (!video_.running()) return;
    // The exit status is awaited before the rename, because ffmpeg may still be writing after the
    // last frame was handed over.
    if (video_.finish() != 0) {
        std::remove(partialPath_.c_str());
        throw Failure("ffmpeg could not write " + videoPath_);
    }
    // Replaces an earlier file of that name in one step, so a half-written video is not seen
    // there.
    if (std::rename(partialPath_.c_str(), videoPath_.c_str()) != 0) {
        std::remove(partialPath_.c_str());
        throw Failure("cannot write " + videoPath_ + ": " + std::strerror(errno));
    }
}

}  // namespace host
