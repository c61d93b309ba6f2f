// ffgl-host: a command-line FreeFrame GL 2.x host. Loads any effect or source module, lists its
// parameters, or renders frames (from pictures, a folder of pictures or a video for an effect)
// into PNG files or a video, on a headless OpenGL 4.1 core context. It knows the module only
// through plugMain. This file is the run: the options, the frame source and sink, the module
// client and the frame driver each live in their own file.
#include "host/FrameDriver.h"
#include "host/FrameSink.h"
#include "host/FrameSource.h"
#include "host/HeadlessContext.h"
#include "host/HostOptions.h"
#include "host/Letterbox.h"
#include "host/LiveWindow.h"
#include "host/ModuleClient.h"
#include "host/ParameterText.h"
#include "host/ProgressLine.h"
#include "host/StageTimes.h"

#include <GL/glew.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using host::Failure;
using host::HostOptions;
using host::ModuleClient;
using host::Parameter;
using host::Picture;

void FFGL_CALL printLog(const char* text) { std::fprintf(stderr, "[module] %s\n", text ? text : "(null)"); }

// The parameters for --list. A module that gives display names or groups only to an instance is
// asked again with one, on a small headless framebuffer; without GL the names it gave stand.
std::vector<Parameter> paramsForList(const ModuleClient& module) {
    auto params = module.parameters();
    if (std::none_of(params.begin(), params.end(),
                     [](const Parameter& p) { return p.displayNameRefused || p.groupRefused; }))
        return params;
    headless::Context context;
    if (!context.create()) return params;
    host::makeHostTarget(64, 64);  // left bound: the framebuffer the instance is made on
    glViewport(0, 0, 64, 64);
    FFGLViewportStruct vp{0, 0, 64, 64};
    FFMixed created = module.call(ffgl::kInstantiateGL, &vp);
    if (host::failed(created) || !created.PointerValue) return params;
    params = module.parameters(created.PointerValue);
    module.call(ffgl::kDeinstantiateGL, 0u, created.PointerValue);
    return params;
}

void printTimes(const std::vector<double>& times, const std::vector<std::pair<std::string, double>>& stages,
                int stageLineCount) {
    if (!stages.empty()) {
        std::printf("stages (GPU, mean of %d lines of 30 frames):", stageLineCount);
        for (const auto& [name, ms] : stages) std::printf("  %s %.3f ms", name.c_str(), ms);
        std::printf("\n");
    }
    if (!times.empty()) {
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        double sum = 0;
        for (double t : times) sum += t;
        std::printf("frames %zu  mean %.3f ms  median %.3f ms  max %.3f ms\n", times.size(), sum / times.size(),
                    sorted[sorted.size() / 2], sorted.back());
    }
}

// The effect's parameter named Style when it is an option, for stepping through with the keys.
int styleIndex(const std::vector<Parameter>& params) {
    for (size_t i = 0; i < params.size(); ++i)
        if (params[i].name == "Style" && params[i].type == ffgl::kTypeOption && !params[i].options.empty())
            return static_cast<int>(i);
    return -1;
}

// Moves the Style option `step` places on (wrapping) and gives the name of the one now chosen.
std::string stepStyle(const ModuleClient& module, void* instance, const std::vector<Parameter>& params, int step) {
    const int index = styleIndex(params);
    if (index < 0) return "";
    const Parameter& style = params[index];
    const int count = static_cast<int>(style.options.size());
    int chosen = style.optionAt(ffMixedToFloat(module.call(ffgl::kGetParameter, static_cast<uint32_t>(index), instance)));
    chosen = ((chosen + step) % count + count) % count;
    SetParameterStruct request{static_cast<uint32_t>(index), ffMixedFloat(style.options[chosen].value)};
    module.call(ffgl::kSetParameter, &request, instance);
    return style.options[chosen].label;
}

// Everything a run shares between the batch loop and the live window.
struct Run {
    const HostOptions& o;
    const ModuleClient& module;
    host::FrameSource* source;  // null for a source module
    host::InputTexture& input;
    std::function<const Picture&(const Picture&)> fitted;
    host::FrameDriver& driver;
    host::FrameSink& sink;
    const host::HostTarget& target;
    double fps;
};

// Frames one after the other as fast as they render, the host clock at `fps`: all of a clip's
// frames (or --frames), --frames of anything else.
void renderFrames(Run& r, int total, int progressTotal) {
    const HostOptions& o = r.o;
    std::vector<double> times;
    headless::StderrCatch stageLines(o.timing && std::getenv("FX_PASS_TIMES"));
    std::vector<unsigned char> pixels;
    host::ProgressLine progress(progressTotal, isatty(STDERR_FILENO) != 0);
    for (int f = 0; f < total; ++f) {
        if (r.source && f > 0) {
            const Picture* next = r.source->next();
            if (!next) break;  // the end of the clip
            r.input.upload(r.fitted(*next));
        }
        const double t = f / r.fps;
        r.driver.setTime(t);
        if (o.haveBpm) r.driver.setBeat(o.bpm, t);
        const auto processed = r.driver.process(r.source ? r.input.record() : nullptr);
        if (!processed.ok) throw Failure("the module failed to process frame " + std::to_string(f + 1));
        times.push_back(processed.milliseconds);
        if (o.timing) std::printf("frame %d %.3f ms\n", f + 1, processed.milliseconds);
        if (r.sink.active()) {
            r.driver.readPixels(pixels);
            r.sink.write(f + 1, pixels);
        }
        progress.frameDone(f + 1);
    }
    progress.finish();
    r.sink.close();
    int stageLineCount = 0;
    const auto stages = headless::averageStageTimes(stageLines.finish(), stageLineCount);
    if (o.timing) printTimes(times, stages, stageLineCount);
}

// Frames shown in a window as they are drawn, the host clock in real time: a clip or a folder
// advances with the clock (frames that rendering cannot keep up with are skipped), a clip loops,
// a camera gives its newest frame. Runs until the window is closed or Esc is pressed.
void showFrames(Run& r, host::LiveWindow& window, const std::vector<Parameter>& params) {
    using Clock = std::chrono::steady_clock;
    const HostOptions& o = r.o;
    std::string look = stepStyle(r.module, r.driver.instance(), params, 0);
    const bool clip = r.source && r.source->isVideo() && !host::isCameraPath(r.source->path());
    const bool camera = r.source && r.source->isVideo() && !clip;
    const auto start = Clock::now();
    double pausedFor = 0, clipStart = 0;
    Clock::time_point pausedAt{};
    bool paused = false;
    long sourceFrame = 0;  // the frame of the clip or folder now in the input texture
    int drawn = 0, drawnSinceTitle = 0;
    double titleAt = 0, shownFps = 0;
    std::vector<unsigned char> pixels;
    auto seconds = [&](Clock::time_point at) { return std::chrono::duration<double>(at - start).count(); };
    while (window.open()) {
        for (auto key : window.takeKeys()) {
            if (key == host::LiveWindow::Key::Left || key == host::LiveWindow::Key::Right)
                look = stepStyle(r.module, r.driver.instance(), params, key == host::LiveWindow::Key::Left ? -1 : 1);
            if (key == host::LiveWindow::Key::Space) {
                paused = !paused;
                if (paused) pausedAt = Clock::now();
                else pausedFor += seconds(Clock::now()) - seconds(pausedAt);
            }
        }
        const double t = (paused ? seconds(pausedAt) : seconds(Clock::now())) - pausedFor;
        if (r.source && !paused && r.source->changes()) {
            if (camera) {
                const Picture* next = r.source->next();
                if (!next) throw Failure("the camera " + r.source->path() + " stopped giving frames");
                r.input.upload(r.fitted(*next));
            } else {
                // The frame the clock has reached; those passed over are dropped.
                const long due = static_cast<long>(std::floor((t - clipStart) * r.fps));
                const Picture* next = nullptr;
                bool newFrame = false;
                while (sourceFrame < due) {
                    next = r.source->next();
                    if (!next && clip) {  // the clip ends: it starts again
                        r.source->rewind();
                        clipStart = t;
                        sourceFrame = 0;
                        next = r.source->next();
                        newFrame = next != nullptr;
                        break;
                    }
                    ++sourceFrame;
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
        if (r.sink.active()) {
            r.driver.readPixels(pixels);
            r.sink.write(drawn, pixels);
        }
        window.show(r.target);
        const double now = seconds(Clock::now());
        if (now - titleAt >= 0.5 || drawn == 1) {
            if (now > titleAt && drawn > 1) shownFps = drawnSinceTitle / (now - titleAt);
            titleAt = now;
            drawnSinceTitle = 0;
            char title[160];
            std::snprintf(title, sizeof title, "ffgl-host: %s  %.1f fps%s", look.empty() ? "-" : look.c_str(), shownFps,
                          paused ? "  (paused)" : "");
            window.setTitle(title);
        }
        // Not faster than the input's rate: the next frame is due one frame period on.
        const double due = clipStart + (std::floor((t - clipStart) * r.fps) + 1) / r.fps;
        const double wait = paused ? 0.05 : due - (seconds(Clock::now()) - pausedFor);
        window.poll(camera ? 0 : std::max(0.0, std::min(wait, 0.1)));
    }
    r.sink.close();
}

int run(const HostOptions& o) {
    ModuleClient module(o.module, &printLog);
    module.initialise();
    if (o.list) {
        host::listModule(module, paramsForList(module));
        return 0;
    }
    const uint32_t type = module.info().PluginType;
    if (type == ffgl::kMixer) throw Failure("the module is a mixer; ffgl-host renders effects and sources only");
    if (type != ffgl::kEffect && type != ffgl::kSource) throw Failure("the module has unknown plugin type " + std::to_string(type));
    const bool isSource = type == ffgl::kSource;
    if (isSource && !o.input.empty()) throw Failure("the module is a source and takes no --input (give --size)");
    if (!isSource && o.input.empty()) throw host::UsageError("no --input given (a picture, a folder of pictures or a video)");

    std::unique_ptr<host::FrameSource> source;
    const Picture* first = nullptr;
    if (!isSource) {
        source = std::make_unique<host::FrameSource>(o.input);
        first = source->next();
    }
    const int width = o.width ? o.width : first ? first->width : 640;
    const int height = o.height ? o.height : first ? first->height : 360;
    const bool video = source && source->isVideo();
    const bool clip = video && !host::isCameraPath(o.input);
    const double fps = o.fpsGiven || !video ? o.fps : source->clip().fps;

    host::VideoOutput output;
    output.rate = o.fpsGiven || !video ? host::number(o.fps) : source->clip().rate;
    if (clip && !o.window && !source->clip().audioCodec.empty()) {
        output.soundFrom = o.input;
        output.soundCodec = source->clip().audioCodec;
    }

    headless::Context context;
    std::unique_ptr<host::LiveWindow> window;
    if (o.window) window = std::make_unique<host::LiveWindow>(width, height, "ffgl-host");
    else if (!context.create()) throw Failure("headless OpenGL: " + context.error());

    host::HostTarget target = host::makeHostTarget(width, height);
    host::InputTexture input;
    // Pictures of another aspect than the viewport: stretched by the module, or padded first.
    Picture padded;
    auto fitted = [&](const Picture& p) -> const Picture& {
        if (!o.letterbox) return p;
        padded = p;
        if (!host::letterbox(padded.width, padded.height, padded.rgba, width, height))
            throw Failure("cannot letterbox a " + std::to_string(p.width) + "x" + std::to_string(p.height) +
                          " picture into " + std::to_string(width) + "x" + std::to_string(height));
        return padded;
    };
    if (first) input.upload(fitted(*first));

    host::FrameDriver driver(module, target, [](const std::string& line) {
        std::fprintf(stderr, "ffgl-host: %s\n", line.c_str());
    });
    void* instance = driver.instance();
    const auto params = module.parameters(instance);
    for (const auto& [name, value] : o.sets) host::setParameter(module, instance, params, name, value);
    SetHostinfoStruct hostInfo{"ffgl-host", "1.0"};
    module.call(ffgl::kSetHostInfo, &hostInfo, instance);

    host::FrameSink sink(o.out, width, height, output);
    Run r{o, module, source.get(), input, fitted, driver, sink, target, fps};
    if (window) {
        showFrames(r, *window, params);
    } else {
        const int known = clip ? source->clip().frames : 0;
        const int total = clip && !o.framesGiven ? std::numeric_limits<int>::max() : o.frames;
        renderFrames(r, total, clip ? (o.framesGiven && known > 0 ? std::min(known, o.frames) : known > 0 ? known : total)
                                    : total);
    }
    driver.deinstantiate();
    if (driver.faults()) {
        std::fprintf(stderr, "ffgl-host: %d GL state fault(s)\n", driver.faults());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A video writer that stops taking frames is an error to report, not a reason to die.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        const HostOptions o = host::parseHostOptions(argc, argv);
        if (o.help) {
            std::fputs(host::kHostUsage, stdout);
            return 0;
        }
        return run(o);
    } catch (const host::UnknownOption& e) {
        std::fprintf(stderr, "ffgl-host: %s\n", e.what());
        return 2;
    } catch (const host::UsageError& e) {
        std::fprintf(stderr, "ffgl-host: %s\n%s", e.what(), host::kHostUsage);
        return 1;
    } catch (const Failure& e) {
        std::fprintf(stderr, "ffgl-host: %s\n", e.what());
        return 1;
    }
}
