/*
 * Writes the drawn frames to a folder of PNGs, a single picture or a video, chosen from the output
 * name. The constructor prepares the place and, for a video, starts ffmpeg; write then takes each
 * frame bottom row first, and finish completes the output and returns a line for the user.
 * Pictures and videos grow under a ".partial" name and get their final name only in finish, so an
 * earlier file of that name survives a failed run. If finish is never reached, the destructor
 * removes the temporary files. Folder frames are written directly and stay.
 */
#include "host/FrameSink.h"

#include "host/Failure.h"
#include "host/FrameSource.h"
#include "host/HostTextures.h"
#include "host/ParameterText.h"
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

constexpr const char* kPictureExtensions[] = {".png", ".jpg", ".jpeg"};
constexpr const char* kVideoExtensions[] = {".mp4", ".mov", ".mkv"};

// The container ffmpeg is told to write (the temporary name has no telling extension).
const char* containerOf(const std::string& name) {
    if (endsWith(name, ".mov")) return "mov";
    if (endsWith(name, ".mkv")) return "matroska";
    return "mp4";
}

// Whether a sound codec travels unchanged in the container and plays in common players;
// otherwise it is encoded to AAC. Matroska players take them all.
bool soundFits(const std::string& container, const std::string& codec) {
    if (container == "matroska") return true;
    if (codec == "aac" || codec == "mp3") return true;
    // So "pcm_s16le" is copied into a .mov but encoded for an .mp4.
    return container == "mov" && (codec == "alac" || codec.compare(0, 4, "pcm_") == 0);
}

// The extension of the last part of a path, with its dot ("" when it has none).
std::string extensionOf(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = name.find_last_of('.');
    // The dot must lie beyond the first character of the last part: "out.d/clip" has no extension,
    // and neither has the hidden name "clips/.png".
    return dot == std::string::npos || dot <= start ? "" : name.substr(dot);
}

// NAME.EXT as NAME.incomplete.EXT.
std::string incompleteName(const std::string& name) {
    const std::string extension = extensionOf(name);
    return name.substr(0, name.size() - extension.size()) + ".incomplete" + extension;
}

// Makes the folders leading to `path` (not `path` itself); what fails shows when it is used.
void makeParents(const std::string& path) {
    // The search starts at 1 to pass over the root slash. "a/b/c.png" makes "a" and then "a/b";
    // mkdir fails harmlessly on those that exist.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0755);
}

// A JPEG of RGBA pixels (top row first, alpha ignored) written by ffmpeg. True when it wrote it.
bool writeJpeg(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba) {
    char size[32];
    std::snprintf(size, sizeof size, "%dx%d", width, height);
    Subprocess writer({"ffmpeg", "-v", "quiet", "-nostdin", "-y", "-f", "rawvideo", "-pix_fmt", "rgba", "-s", size, "-i",
                       "pipe:0", "-frames:v", "1", "-q:v", "2", "-pix_fmt", "yuvj444p", "-f", "mjpeg", "file:" + path},
                      false);
    const bool sent = std::fwrite(rgba.data(), 1, rgba.size(), writer.stream()) == rgba.size();
    // finish comes first in the condition so that it runs even after a short write. Both must
    // succeed, as ffmpeg could exit well with part of the picture missing.
    return writer.finish() == 0 && sent;
}

void renameOrFail(const std::string& from, const std::string& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        // The reason is saved before the remove, which may overwrite errno.
        const std::string why = std::strerror(errno);
        std::remove(from.c_str());
        throw Failure("cannot write " + to + ": " + why);
    }
}

}  // namespace

OutputKind outputKind(const std::string& name) {
    if (name.empty()) return OutputKind::None;
    // The trailing slash is tested before the extension, so "clip.mp4/" is a folder. "clip" is one
    // too, for want of an extension, while "clip.gif" is Unknown.
    if (name.back() == '/') return OutputKind::Folder;
    const std::string extension = extensionOf(name);
    if (extension.empty()) return OutputKind::Folder;
    for (const char* e : kPictureExtensions)
        if (endsWith(extension, e) && extension.size() == std::strlen(e)) return OutputKind::Picture;
    for (const char* e : kVideoExtensions)
        if (endsWith(extension, e) && extension.size() == std::strlen(e)) return OutputKind::Video;
    return OutputKind::Unknown;
}

std::string outputExtensions(OutputKind kind) {
    std::string list;
    const auto join = [&](const auto& extensions) {
        for (const char* e : extensions) list += (list.empty() ? "" : " ") + std::string(e);
    };
    if (kind == OutputKind::Picture) join(kPictureExtensions);
    if (kind == OutputKind::Video) join(kVideoExtensions);
    return list;
}

FrameSink::FrameSink(const std::string& out, int width, int height, const VideoOutput& video)
    : kind_(outputKind(out)), width_(width), height_(height), video_(video), out_(out) {
    // With no output nothing is prepared, and partialPath_ stays empty, which tells the destructor
    // there is nothing to remove.
    if (kind_ == OutputKind::None) return;
    if (kind_ == OutputKind::Unknown) throw UsageError("--out " + out + " is neither a folder, a picture nor a video");
    makeParents(out);
    if (kind_ == OutputKind::Folder) {
        mkdir(out.c_str(), 0755);
        struct stat st {};
        // The result of mkdir is not used, because it also fails for a folder that is already
        // there. stat settles whether a folder now stands at that path.
        if (stat(out.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) throw Failure("cannot make output folder " + out);
        if (access(out.c_str(), W_OK) != 0) throw Failure("cannot write into output folder " + out);
        return;
    }
    if (kind_ == OutputKind::Video && !commandExists("ffmpeg")) throw Failure("writing a video needs ffmpeg");
    // PNG is written in this process by stb, so only the JPEG names need ffmpeg.
    if (kind_ == OutputKind::Picture && !endsWith(out, ".png") && !commandExists("ffmpeg"))
        throw Failure("writing a JPEG needs ffmpeg");
    // The temporary file sits beside the final one, so the closing rename stays within one folder.
    partialPath_ = out + ".partial";
    if (kind_ == OutputKind::Video) logPath_ = out + ".log";
    // Made here, so that a folder that cannot be written is found before any frame is drawn.
    const int fd = open(partialPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) throw Failure("cannot write " + out + ": " + std::strerror(errno));
    ::close(fd);
    // A picture is encoded in finish, once the last frame is known, so no process is started for
    // it here.
    if (kind_ == OutputKind::Picture) return;
    char size[32];
    std::snprintf(size, sizeof size, "%dx%d", width, height);
    // Options before "-i" describe the raw frames coming through the pipe, which carry no header:
    // without size, pixel format and rate ffmpeg could not cut them into pictures. "-y" is needed
    // because the partial file already exists.
    std::vector<std::string> args{"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "rawvideo", "-pix_fmt", "rgba",
                                  "-s", size, "-r", video.rate, "-i", "pipe:0"};
    const std::string container = containerOf(out);
    if (!video.soundFrom.empty()) {
        const bool copy = soundFits(container, video.soundCodec);
        // "-stream_loop" applies to the input that follows, so it must come before the sound's
        // "-i". The sound then repeats without end, and "-shortest" stops the output with the
        // frames.
        if (video.soundLoops) args.insert(args.end(), {"-stream_loop", "-1"});
        args.insert(args.end(), {"-i", "file:" + video.soundFrom, "-map", "0:v:0", "-map", "1:a:0", "-c:a",
                                 copy ? "copy" : "aac", "-shortest"});
        soundNote_ = copy ? "with the clip's sound (" + video.soundCodec + ")"
                          : "with the clip's sound (" + video.soundCodec + " encoded to aac)";
    }
    args.insert(args.end(), {"-pix_fmt", "yuv420p", "-f", container, "file:" + partialPath_});
    try {
        writer_ = Subprocess(args, false, logPath_);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the partial file has to be removed
        // here.
        std::remove(partialPath_.c_str());
        throw;
    }
}

FrameSink::~FrameSink() {
    // After finish there is nothing left to undo, even if it threw, since it removes its partial
    // file on failure. A folder or no output has an empty partialPath_.
    if (finished_ || partialPath_.empty()) return;
    // The writer is stopped before its file is removed, so that it is not still writing to it.
    writer_.stop();
    std::remove(partialPath_.c_str());
    if (!logPath_.empty()) std::remove(logPath_.c_str());
}

std::string FrameSink::writerSaid() {
    std::string said, line;
    if (std::FILE* f = std::fopen(logPath_.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, f)) {
            line = buffer;
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
            // Keeps just the last line that is not empty, to fit the one-line failure message.
            if (!line.empty()) said = line;
        }
        std::fclose(f);
    }
    // The log is removed once read, so a second call finds nothing and returns an empty text.
    std::remove(logPath_.c_str());
    return said.empty() ? "" : " (ffmpeg: " + said + ")";
}

void FrameSink::write(const std::vector<unsigned char>& bottomUp) {
    if (kind_ == OutputKind::None || finished_) return;
    ++frames_;
    // The frame arrives in OpenGL's order, bottom row first, while the picture and video formats
    // used here start at the top.
    std::vector<unsigned char> topDown = flippedRows(bottomUp, width_, height_);
    const size_t row = static_cast<size_t>(width_) * 4;
    if (kind_ == OutputKind::Folder) {
        // PNG stores straight alpha; the module draws premultiplied colour.
        headless::unpremultiply(topDown.data(), topDown.size() / 4);
        char name[32];
        // The counter was raised above, so the first file is "/00001.png".
        std::snprintf(name, sizeof name, "/%05d.png", frames_);
        if (!stbi_write_png((out_ + name).c_str(), width_, height_, 4, topDown.data(), static_cast<int>(row)))
            throw Failure("cannot write " + out_ + name);
    } else if (kind_ == OutputKind::Picture) {
        // Each frame replaces the one before, and no encoding is spent on frames that will not be
        // kept.
        last_.swap(topDown);
    } else if (writer_.running()) {
        // The video has no alpha: premultiplied colour is the picture over black.
        if (std::fwrite(topDown.data(), 1, topDown.size(), writer_.stream()) != topDown.size())
            throw Failure("ffmpeg stopped taking frames for " + out_ + writerSaid());
    }
}

std::string FrameSink::finish(const std::string& incomplete) {
    if (finished_) return describe(out_);
    // Set before the work, so that a failure below does not lead to a second attempt or to the
    // destructor repeating the cleanup.
    finished_ = true;
    // An interrupted picture or video is renamed, "clip.mp4" to "clip.incomplete.mp4". A folder
    // already holds its frames under its own name, so it gets a marker file instead.
    const std::string path = incomplete.empty() || kind_ == OutputKind::Folder ? out_ : incompleteName(out_);
    switch (kind_) {
        case OutputKind::None:
        case OutputKind::Unknown:
            break;
        case OutputKind::Folder: {
            const std::string marker = out_ + "/INCOMPLETE.txt";
            std::remove(marker.c_str());  // from an earlier run
            if (!incomplete.empty()) {
                std::FILE* f = std::fopen(marker.c_str(), "w");
                if (f) {
                    std::fprintf(f, "%s\n", incomplete.c_str());
                    std::fclose(f);
                }
            }
            break;
        }
        case OutputKind::Picture: {
            // A picture has no room for premultiplied colour: PNG takes it straight, JPEG over black.
            const bool png = endsWith(out_, ".png");
            if (png) headless::unpremultiply(last_.data(), last_.size() / 4);
            // With no frame written last_ is empty, and the run fails here instead of leaving an
            // empty picture.
            const bool ok = !last_.empty() &&
                            (png ? stbi_write_png(partialPath_.c_str(), width_, height_, 4, last_.data(), width_ * 4) != 0
                                 : writeJpeg(partialPath_, width_, height_, last_));
            if (!ok) {
                std::remove(partialPath_.c_str());
                throw Failure("cannot write " + out_);
            }
            renameOrFail(partialPath_, path);
            break;
        }
        case OutputKind::Video:
            // The rename waits for ffmpeg to end with status 0, so the final name never goes to a
            // video it reported as failed.
            if (writer_.finish() != 0) {
                std::remove(partialPath_.c_str());
                throw Failure("ffmpeg could not write " + out_ + writerSaid());
            }
            std::remove(logPath_.c_str());  // finished well: what it said (of a damaged clip) is no news
            renameOrFail(partialPath_, path);
            break;
    }
    return describe(path);
}

std::string FrameSink::describe(const std::string& path) const {
    const std::string frames = std::to_string(frames_) + (frames_ == 1 ? " frame" : " frames");
    switch (kind_) {
        case OutputKind::Folder: {
            char range[48];
            // With one frame the shorter format uses just the first number; printf functions
            // ignore surplus arguments.
            std::snprintf(range, sizeof range, frames_ > 1 ? "%05d.png to %05d.png" : "%05d.png", 1, frames_);
            return "wrote " + frames + " to " + path + " (" + range + ")";
        }
        case OutputKind::Picture:
            return "wrote " + path + ": the last of " + frames;
        case OutputKind::Video: {
            char length[64];
            // The length follows from the frames taken: 50 frames at 25 a second give "2.00 s".
            std::snprintf(length, sizeof length, "%.2f s at %s frames a second", frames_ / video_.fps,
                          number(video_.fps).c_str());
            return "wrote " + frames + " to " + path + ": " + length + ", " +
                   (soundNote_.empty() ? "without sound" : soundNote_);
        }
        default:
            return "wrote nothing (no --out given)";
    }
}

}  // namespace host
