// ffgl-host's command line: what the user asked for, read and checked before anything is loaded.
#pragma once

#include "host/Failure.h"

#include <string>
#include <utility>
#include <vector>

namespace host {

struct HostOptions {
    std::string module;
    bool help = false;
    bool list = false;
    std::string input;
    int width = 0, height = 0;
    int frames = 1;  // a clip: all its frames unless given
    bool framesGiven = false;
    double fps = 60.0;  // a clip: its own rate unless given
    bool fpsGiven = false;
    bool window = false;
    bool haveBpm = false;
    float bpm = 120.0f;
    std::vector<std::pair<std::string, std::string>> sets;
    std::string out;
    bool timing = false;
    bool letterbox = false;
};

extern const char* const kHostUsage;

// Throws UsageError naming the option and what it takes. With --help nothing else is checked.
HostOptions parseHostOptions(int argc, char** argv);

}  // namespace host
