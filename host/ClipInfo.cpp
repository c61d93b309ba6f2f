/*
 * Asks ffprobe about a clip or camera and turns its answer into a ClipInfo. probeClip builds the
 * command from inputArguments, runs it, cuts each line of the answer into a map with fields, and
 * fills the result from the first video stream, with parseRate deciding which frame rate is
 * usable. A path counts as a camera by its spelling alone; no device is opened to find out. When
 * ffprobe is missing, fails or finds no video stream, the caller gets a Failure naming the path.
 */
#include "host/ClipInfo.h"

#include "host/Failure.h"
#include "host/Subprocess.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

namespace host {
namespace {

// One line of ffprobe's compact output ("key=value|key=value") as a map.
std::map<std::string, std::string> fields(const std::string& line) {
    std::map<std::string, std::string> out;
    std::istringstream in(line);
    std::string pair;
    while (std::getline(in, pair, '|')) {
        // Only the first '=' separates, so "a=b=c" gives the value "b=c". A piece without '=' is
        // dropped.
        const size_t eq = pair.find('=');
        if (eq != std::string::npos) out[pair.substr(0, eq)] = pair.substr(eq + 1);
    }
    return out;
}

}  // namespace

bool isCameraPath(const std::string& path) {
    const std::string prefix = "/dev/video";
    // At least one digit must follow the prefix: "/dev/video0" passes, while "/dev/video" fails
    // here and "/dev/video0a" in the loop.
    if (path.compare(0, prefix.size(), prefix) != 0 || path.size() == prefix.size()) return false;
    for (size_t i = prefix.size(); i < path.size(); ++i)
        if (path[i] < '0' || path[i] > '9') return false;
    return true;
}

std::vector<std::string> inputArguments(const std::string& path) {
    if (isCameraPath(path)) return {"-f", "v4l2", "-i", path};
    return {"-i", "file:" + path};
}

double parseRate(const std::string& text) {
    double num = 0, den = 1;
    const size_t slash = text.find('/');
    // Without a slash, substr receives npos and takes the whole text, and the denominator stays 1.
    num = std::atof(text.substr(0, slash).c_str());
    if (slash != std::string::npos) den = std::atof(text.substr(slash + 1).c_str());
    // "30000/1001" gives about 29.97. "0/0" gives 0 instead of a NaN, because the division is
    // skipped.
    const double rate = den > 0 ? num / den : 0;
    return std::isfinite(rate) && rate > 0 && rate <= 1000 ? rate : 0;
}

ClipInfo probeClip(const std::string& path) {
    if (!commandExists("ffprobe")) throw Failure("input " + path + " is not a picture, and reading videos needs ffprobe (ffmpeg)");
    std::vector<std::string> args{"ffprobe", "-v", "quiet"};
    const auto input = inputArguments(path);
    // The last two arguments are always "-i" and the path. Dropping them leaves "-f v4l2" for a
    // camera and nothing for a file; the path itself is added at the end.
    args.insert(args.end(), input.begin(), input.end() - 2);  // the format, when one is forced
    args.insert(args.end(), {"-show_entries",
                             "stream=codec_type,codec_name,width,height,avg_frame_rate,r_frame_rate,nb_frames,duration:"
                             "format=duration",
                             "-of", "compact=p=0", input.back()});
    std::string text;
    try {
        text = captureOutput(args);
    } catch (const Failure&) {
        if (isCameraPath(path)) throw Failure("cannot open the camera " + path + " (in use, or not a camera ffmpeg can read)");
        throw Failure("cannot read " + path + ": it is neither a picture nor a video ffmpeg can open");
    }
    ClipInfo info;
    bool video = false;
    double duration = 0;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        auto f = fields(line);
        if (f["codec_type"] == "video" && !video) {
            video = true;
            info.width = std::atoi(f["width"].c_str());
            info.height = std::atoi(f["height"].c_str());
            // The average rate is preferred. When it parses to 0, as "0/0" does, the second rate
            // is tried, and when both fail the defaults of 25 stay in place.
            for (const char* key : {"avg_frame_rate", "r_frame_rate"})
                if (parseRate(f[key]) > 0) {
                    info.rate = f[key];
                    info.fps = parseRate(f[key]);
                    break;
                }
            info.frames = std::atoi(f["nb_frames"].c_str());
            info.framesCounted = info.frames > 0;
            duration = std::atof(f["duration"].c_str());
        } else if (f["codec_type"] == "audio" && info.audioCodec.empty()) {
            info.audioCodec = f["codec_name"].empty() ? "unknown" : f["codec_name"];
        } else if (f.count("duration") && !f.count("codec_type") && duration <= 0) {
            duration = std::atof(f["duration"].c_str());
        }
    }
    if (!video) throw Failure("cannot read " + path + ": it holds no video stream");
    if (info.width <= 0 || info.height <= 0 || info.width > 16384 || info.height > 16384)
        throw Failure("cannot read " + path + ": its video has no usable picture size");
    // Estimates only when no count was stated, and leaves framesCounted false: 10 s at 29.97
    // frames a second becomes 300.
    if (info.frames <= 0 && duration > 0 && std::isfinite(duration)) info.frames = static_cast<int>(std::lround(duration * info.fps));
    return info;
}

}  // namespace host
