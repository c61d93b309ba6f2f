// The parts of one ffgl-host run that its two frame loops share (the batch loop in ffgl_host.cpp,
// the live window in LiveRun.cpp), set up by the run before the first frame.
#pragma once

#include "host/FrameDriver.h"
#include "host/FrameSink.h"
#include "host/FrameSource.h"
#include "host/HostOptions.h"

#include <functional>

namespace host {

struct RunParts {
    const HostOptions& options;
    const ModuleClient& module;
    FrameSource* source;  // null for a source module
    InputTexture& input;
    std::function<const Picture&(const Picture&)> fitted;
    FrameDriver& driver;
    FrameSink& sink;
    const HostTarget& target;
    double fps;
};

}  // namespace host
