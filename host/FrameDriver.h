// One instance of a module drawing into the host's framebuffer, frame after frame, as every host
// program of this project drives it: after each call the GL context is checked for state the
// module left changed (the default state, and the host's own clear colour), each fault reported
// once and the state put back, so that the next fault is seen after the call that made it.
#pragma once

#include "host/HostTextures.h"
#include "host/ModuleClient.h"

#include <functional>
#include <string>
#include <vector>

namespace host {

class FrameDriver {
public:
    // Receives one line per fault, e.g. "after process the module left GL state changed: ...".
    using FaultReport = std::function<void(const std::string& line)>;

    // Binds `target`, sets its viewport and instantiates the module on it. Throws Failure when
    // the module refuses.
    FrameDriver(const ModuleClient& module, const HostTarget& target, FaultReport report);
    // De-instantiates the instance when `deinstantiate` has not.
    ~FrameDriver();
    FrameDriver(const FrameDriver&) = delete;
    FrameDriver& operator=(const FrameDriver&) = delete;

    void* instance() const { return instance_; }
    void setTime(double seconds);
    // The tempo and the phase within a bar of four beats at `seconds`.
    void setBeat(float bpm, double seconds);

    struct Processed {
        bool ok = false;
        double milliseconds = 0;  // the call and the GPU work it queued
    };
    // Clears the target to transparent black and draws one frame of `input` into it (no input for
    // a source).
    Processed process(FFGLTextureStruct* input);
    // The target's pixels, bottom row first, RGBA8 premultiplied.
    void readPixels(std::vector<unsigned char>& bottomUp) const;

    // Throws Failure when the module refuses.
    void deinstantiate();
    int faults() const { return faults_; }

private:
    void check(const char* call);

    const ModuleClient& module_;
    HostTarget target_;
    FaultReport report_;
    void* instance_ = nullptr;
    GLint viewport_[4] = {0, 0, 0, 0};
    GLboolean depthMask_ = GL_TRUE;
    int faults_ = 0;
};

}  // namespace host
