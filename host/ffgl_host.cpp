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
#include "host/LiveRun.h"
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

void printTimes(const std::vector<double>& times, const std::string& timingLines) {
    for (const auto& [heading, title] : {std::pair{headless::kStageHeading, "stages"},
                                         std::pair{headless::kFieldPassHeading, "field passes"}}) {
        int lineCount = 0;
        const auto figures = headless::averageStageTimes(timingLines, lineCount, heading);
        if (figures.empty()) continue;
        std::printf("%s (GPU, mean of %d lines of 30 frames):", title, lineCount);
        for (const auto& [name, ms] : figures) std::printf("  %s %.3f ms", name.c_str(), ms);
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

// Frames one after the other as fast as they render, the host clock at `fps`: all of a clip's
// frames (or --frames), --frames of anything else. Returns how many were rendered.
int renderFrames(host::RunParts& r, int total, int progressTotal) {
    const HostOptions& o = r.options;
    std::vector<double> times;
    headless::StderrCatch stageLines(o.timing && std::getenv("FX_PASS_TIMES"));
    std::vector<unsigned char> pixels;
    host::ProgressLine progress(progressTotal, isatty(STDERR_FILENO) != 0);
    int rendered = 0;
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
            r.sink.write(pixels);
        }
        rendered = f + 1;
        progress.frameDone(rendered);
    }
    progress.finish();
    const std::string timingLines = stageLines.finish();
    if (o.timing) printTimes(times, timingLines);
    return rendered;
}

// Whether a clip gave fewer frames than it announced. A count the file states must be met; one
// estimated from the duration is allowed a little slack (rounding, a sound track running longer).
bool endedEarly(const host::ClipInfo& clip, int expected, int rendered) {
    if (expected <= 0 || rendered >= expected) return false;
    return clip.framesCounted || expected - rendered > std::max(2, expected / 50);
}

int run(const HostOptions& o) {
    ModuleClient module(o.module, &printLog);
    module.initialise();
    if (o.list) {
        host::listModule(module, paramsForList(module), host::readControlNotes(host::controlNotesPathFor(o.module)));
        return 0;
    }
    const uint32_t type = module.info().PluginType;
    if (type == ffgl::kMixer) throw Failure("the module is a mixer; ffgl-host renders effects and sources only");
    if (type != ffgl::kEffect && type != ffgl::kSource) throw Failure("the module has unknown plugin type " + std::to_string(type));
    const bool isSource = type == ffgl::kSource;
    if (isSource && !o.input.empty()) throw host::UsageError("the module is a source and takes no --input (give --size)");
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
    output.fps = fps;
    if (clip && !source->clip().audioCodec.empty()) {
        output.soundFrom = o.input;
        output.soundCodec = source->clip().audioCodec;
        output.soundLoops = o.window;  // the window plays a clip over and over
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
    host::RunParts r{o, module, source.get(), input, fitted, driver, sink, target, fps};
    std::string shortfall;  // why the output is not whole; empty when it is
    int rendered = 0;
    if (window) {
        rendered = host::showFrames(r, *window, params);
    } else {
        const int known = clip ? source->clip().frames : 0;
        const int total = clip && !o.framesGiven ? std::numeric_limits<int>::max() : o.frames;
        // What the clip announced (0 when it did not say): the frames it owes.
        const int announced = clip && known > 0 ? (o.framesGiven ? std::min(known, o.frames) : known) : 0;
        rendered = renderFrames(r, total, announced > 0 ? announced : total);
        if (endedEarly(source ? source->clip() : host::ClipInfo{}, announced, rendered))
            shortfall = std::to_string(rendered) + " of " + std::to_string(announced) + " frames: " + o.input +
                        " ended early (damaged past that point?)";
    }
    const std::string written = sink.finish(shortfall);
    driver.deinstantiate();
    if (!shortfall.empty()) {
        std::fprintf(stderr, "ffgl-host: %s; %s\n", shortfall.c_str(), written.c_str());
        return 1;
    }
    std::printf("%s%s\n", written.c_str(),
                sink.active() ? "" : (": " + std::to_string(rendered) + (rendered == 1 ? " frame" : " frames") +
                                      (window ? " shown" : " rendered")).c_str());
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
    } catch (const host::UsageError& e) {
        std::fprintf(stderr, "ffgl-host: %s\n", e.what());
        return 2;
    } catch (const Failure& e) {
        std::fprintf(stderr, "ffgl-host: %s\n", e.what());
        return 1;
    }
}
