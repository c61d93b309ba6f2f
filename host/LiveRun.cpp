#include "host/LiveRun.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

namespace host {
namespace {

// The effect's parameter named Style when it is an option, for stepping through with the keys.
int styleIndex(const std::vector<Parameter>& params) {
    // The position found here is also sent to the module as the parameter's index, so the list
    // must be in the module's own order.
    for (size_t i = 0; i < params.size(); ++i)
        if (params[i].name == "Style" && params[i].type == ffgl::kTypeOption && !params[i].options.empty())
            return static_cast<int>(i);
    return -1;
}

// Moves the Style option `step` places on (wrapping; 0 leaves it) and gives the name of the one
// now chosen.
std::string stepStyle(const ModuleClient& module, void* instance, const std::vector<Parameter>& params, int step) {
    const int index = styleIndex(params);
    if (index < 0) return "";
    const Parameter& style = params[index];
    const int count = static_cast<int>(style.options.size());
    int chosen = style.optionAt(ffMixedToFloat(module.call(ffgl::kGetParameter, static_cast<uint32_t>(index), instance)));
    if (chosen < 0) return "";
    if (step != 0) {
        // The remainder of a negative number is negative in C++, hence the second one. With 3
        // options, stepping back from 0 gives -1, then 2.
        chosen = ((chosen + step) % count + count) % count;
        SetParameterStruct request{static_cast<uint32_t>(index), ffMixedFloat(style.options[chosen].value)};
        module.call(ffgl::kSetParameter, &request, instance);
    }
    return style.options[chosen].label;
}

// The frame period a moment of the clock falls in, counted from `start` (a small allowance so
// that a moment computed as exactly k periods is not taken for the one before).
long periodAt(double seconds, double start, double fps) {
    return static_cast<long>(std::floor((seconds - start) * fps + 1e-6));
}

// The frames shown, recorded at the output's rate: each frame drawn goes into the period of the
// clock it was drawn in, and the one before it is held for the periods passed over in between.
class ShownRecording {
public:
    ShownRecording(FrameSink& sink, double fps) : sink_(sink), fps_(fps) {}
    bool active() const { return sink_.active(); }
    // A frame drawn at `seconds` of the clock; `pixels` as read back (swapped out).
    void drawn(double seconds, std::vector<unsigned char>& pixels) {
        const long period = periodAt(seconds, 0, fps_);
        holdUntil(period);
        if (written_ == period) {
            sink_.write(pixels);
            ++written_;
        }
        held_.swap(pixels);  // a frame drawn later in the same period is the one held on
    }
    // The clock stopped at `seconds`: the last frame held to then.
    void end(double seconds) { holdUntil(periodAt(seconds, 0, fps_)); }

private:
    void holdUntil(long period) {
        for (; written_ < period && !held_.empty(); ++written_) sink_.write(held_);
    }
    FrameSink& sink_;
    double fps_;
    long written_ = 0;
    std::vector<unsigned char> held_;
};

}  // namespace

int showFrames(RunParts& r, LiveWindow& window, const std::vector<Parameter>& params) {
    using Clock = std::chrono::steady_clock;
    const HostOptions& o = r.options;
    std::string look = stepStyle(r.module, r.driver.instance(), params, 0);
    const bool clip = r.source && r.source->isVideo() && !isCameraPath(r.source->path());
    const bool camera = r.source && r.source->isVideo() && !clip;
    const auto start = Clock::now();
    double pausedFor = 0, clipStart = 0;
    Clock::time_point pausedAt{};
    bool paused = false, redraw = true, retitle = true;
    long sourceFrame = 0;  // the frame of the clip or folder now in the input texture
    int drawn = 0, drawnSinceTitle = 0;
    double titleAt = 0, shownFps = 0, t = 0;
    std::vector<unsigned char> pixels;
    ShownRecording recording(r.sink, r.fps);
    auto seconds = [&](Clock::time_point at) { return std::chrono::duration<double>(at - start).count(); };
    while (window.open()) {
        for (auto key : window.takeKeys()) {
            if (key == LiveWindow::Key::Left || key == LiveWindow::Key::Right) {
                look = stepStyle(r.module, r.driver.instance(), params, key == LiveWindow::Key::Left ? -1 : 1);
                redraw = true;
            }
            if (key == LiveWindow::Key::Space) {
                paused = !paused;
                if (paused) pausedAt = Clock::now();
                else pausedFor += seconds(Clock::now()) - seconds(pausedAt);
            }
            retitle = true;
        }
        t = (paused ? seconds(pausedAt) : seconds(Clock::now())) - pausedFor;
        if (paused && !redraw) {
            // The clock stands: the last frame is shown again (the window may have been covered).
            window.show(r.target);
        } else {
            if (r.source && !paused && r.source->changes()) {
                if (camera) {
                    const Picture* next = r.source->next();
                    if (!next) throw Failure("the camera " + r.source->path() + " stopped giving frames");
                    r.input.upload(r.fitted(*next));
                } else {
                    // The frame the clock has reached; those passed over are dropped. A clip that
                    // ends starts again where its last frame's period ends.
                    const Picture* next = nullptr;
                    bool newFrame = false;
                    while (sourceFrame < periodAt(t, clipStart, r.fps)) {
                        next = r.source->next();
                        if (!next && clip) {
                            clipStart += (sourceFrame + 1) / r.fps;
                            r.source->rewind();
                            next = r.source->next();
                            if (!next) throw Failure("cannot read " + r.source->path() + " again from its start");
                            sourceFrame = 0;
                        } else {
                            ++sourceFrame;
                        }
                        newFrame = true;
                    }
                    if (newFrame && next) r.input.upload(r.fitted(*next));
                }
            }
            r.driver.setTime(t);
            if (o.haveBpm) r.driver.setBeat(o.bpm, t);
            const auto processed = r.driver.process(r.source ? r.input.record() : nullptr);
            if (!processed.ok) throw Failure("the module failed to process frame " + std::to_string(drawn + 1));
            ++drawn;
            ++drawnSinceTitle;
            redraw = false;
            if (recording.active()) {
                r.driver.readPixels(pixels);
                recording.drawn(t, pixels);
            }
            window.show(r.target);
        }
        const double now = seconds(Clock::now());
        if (now - titleAt >= 0.5 || retitle) {
            if (now - titleAt >= 0.5 && drawn > 1) shownFps = paused ? 0 : drawnSinceTitle / (now - titleAt);
            if (now - titleAt >= 0.5) {
                titleAt = now;
                drawnSinceTitle = 0;
            }
            retitle = false;
            char title[160];
            std::snprintf(title, sizeof title, "ffgl-host: %s  %.1f fps%s", look.empty() ? "-" : look.c_str(), shownFps,
                          paused ? "  (paused)" : "");
            window.setTitle(title);
        }
        // Not faster than the input's rate: the next frame is due one frame period on.
        const double due = clipStart + (periodAt(t, clipStart, r.fps) + 1) / r.fps;
        const double wait = paused ? 0.05 : due - (seconds(Clock::now()) - pausedFor);
        window.poll(camera && !paused ? 0 : std::max(0.0, std::min(wait, 0.1)));
    }
    recording.end(t);
    return drawn;
}

}  // namespace host
