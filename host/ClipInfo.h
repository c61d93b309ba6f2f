// What ffprobe says of a video clip or a camera before it is read: the picture size, the frame
// rate, how many frames it holds and whether it carries sound.
#pragma once

#include <string>
#include <vector>

namespace host {

struct ClipInfo {
    int width = 0, height = 0;
    std::string rate = "25";  // the frame rate as ffmpeg writes it ("25/1", "30000/1001")
    double fps = 25.0;
    int frames = 0;           // as counted in the file, or estimated from the duration; 0 unknown
    bool framesCounted = false;  // the file states its frame count (not an estimate)
    std::string audioCodec;   // empty when the clip has no sound
};

// A camera device (a V4L2 video node) rather than a file.
bool isCameraPath(const std::string& path);

// The arguments that make ffmpeg or ffprobe read `path` as what it is and nothing else: a file
// through the file protocol (so that a name like "pipe:0" or "concat:a|b" stays a file name), a
// camera through V4L2.
std::vector<std::string> inputArguments(const std::string& path);

// Throws Failure with one line when the clip cannot be read or has no video stream.
ClipInfo probeClip(const std::string& path);

// Parses the frame rate of ffprobe ("25/1", "30000/1001", "25"): 0 when it is none.
double parseRate(const std::string& text);

}  // namespace host
