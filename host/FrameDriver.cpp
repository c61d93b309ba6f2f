/*
 * Owns one module instance and carries it from instantiation through frames to de-instantiation.
 * The constructor, process and deinstantiate each end their module call with check, which reports
 * changed GL state and resets it before anything else runs. Setting the time and beat is passed on
 * without a check. The instance pointer doubles as the flag for whether the module still has to be
 * de-instantiated.
 */
#include "host/FrameDriver.h"

#include "host/DefaultGLState.h"

#include <chrono>
#include <cmath>
#include <cstring>

namespace host {
namespace {

// The host's own clear colour, set between its clears: a module must leave it as it was.
const GLfloat kHostClear[4] = {0.25f, 0.5f, 0.75f, 1.0f};

}  // namespace

// Keeps a reference to the module, which must outlive the driver. The target's values are copied.
FrameDriver::FrameDriver(const ModuleClient& module, const HostTarget& target, FaultReport report)
    : module_(module), target_(target), report_(std::move(report)) {
    glBindFramebuffer(GL_FRAMEBUFFER, target_.framebuffer);
    glViewport(0, 0, target_.width, target_.height);
    // The depth mask is recorded before the module's first call, so it is the host's value that
    // check compares with later.
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask_);
    viewport_[2] = target_.width;
    viewport_[3] = target_.height;
    glClearColor(kHostClear[0], kHostClear[1], kHostClear[2], kHostClear[3]);
    FFGLViewportStruct vp{0, 0, static_cast<uint32_t>(target_.width), static_cast<uint32_t>(target_.height)};
    FFMixed created = module_.call(ffgl::kInstantiateGL, &vp);
    // Runs before the result is judged, so that state is put back even when the module refuses.
    check("instantiate");
    if (failed(created) || !created.PointerValue) throw Failure("the module failed to instantiate (GL set-up)");
    instance_ = created.PointerValue;
}

FrameDriver::~FrameDriver() {
    // The result is ignored and no check follows, as this may run while an exception unwinds.
    if (instance_) module_.call(ffgl::kDeinstantiateGL, 0u, instance_);
}

void FrameDriver::setTime(double seconds) { module_.call(ffgl::kSetTime, &seconds, instance_); }

void FrameDriver::setBeat(float bpm, double seconds) {
    // At 120 bpm and 3 seconds, 6 beats have passed, which is 1.5 bars, so the phase is 0.5.
    const double beats = seconds * bpm / 60.0;
    SetBeatinfoStruct beat{bpm, static_cast<float>(std::fmod(beats / 4.0, 1.0))};
    module_.call(ffgl::kSetBeatInfo, &beat, instance_);
}

FrameDriver::Processed FrameDriver::process(FFGLTextureStruct* input) {
    FFGLTextureStruct* inputs[] = {input};
    ProcessOpenGLStruct frame{input ? 1u : 0u, input ? inputs : nullptr, target_.framebuffer};
    glBindFramebuffer(GL_FRAMEBUFFER, target_.framebuffer);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // The host colour returns before the module is called; otherwise check would blame the module
    // for the black set two lines up.
    glClearColor(kHostClear[0], kHostClear[1], kHostClear[2], kHostClear[3]);
    const auto start = std::chrono::steady_clock::now();
    Processed result;
    result.ok = !failed(module_.call(ffgl::kProcessOpenGL, &frame, instance_));
    // GL calls may return before the GPU has done the work, so the clock waits for it. The state
    // queries in check fall outside the measured time.
    glFinish();
    result.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    check("process");
    return result;
}

void FrameDriver::readPixels(std::vector<unsigned char>& bottomUp) const {
    bottomUp.resize(static_cast<size_t>(target_.width) * target_.height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, target_.framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, target_.width, target_.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
}

void FrameDriver::deinstantiate() {
    if (!instance_) return;
    FFMixed gone = module_.call(ffgl::kDeinstantiateGL, 0u, instance_);
    // Cleared before anything can throw, so the destructor does not de-instantiate a second time.
    instance_ = nullptr;
    check("de-instantiate");
    if (failed(gone)) throw Failure("the module failed to de-instantiate");
}

void FrameDriver::check(const char* call) {
    auto report = [&](const std::string& what) {
        ++faults_;
        if (report_) report_(std::string("after ") + call + " the module left GL state changed: " + what);
    };
    for (const auto& s : headless::stateLeftChanged(target_.framebuffer, viewport_, depthMask_)) report(s);
    GLfloat clear[4] = {0, 0, 0, 0};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    // A bytewise comparison works because 0.25, 0.5, 0.75 and 1 are exact in binary floating
    // point.
    if (std::memcmp(clear, kHostClear, sizeof clear) != 0) report("clear colour");
    headless::restoreDefaultState(target_.framebuffer, viewport_, depthMask_);
    glClearColor(kHostClear[0], kHostClear[1], kHostClear[2], kHostClear[3]);
}

}  // namespace host
