// bench-fields: what the field stage and the whole frame cost, for one or more builds of the
// module side by side in one run. Every module gets an instance in the same headless context;
// their frames are taken in turn (one frame of each module, then the next), so that a change in
// the machine's load touches all alike. Each module measures its own GPU time per stage and per
// field pass (FX_PASS_TIMES, set by this program), averaged over 30 frames a line; this program
// catches each module's lines apart and prints the medians of the lines, the median wall time of a
// frame (the call and the GPU work it queued) and each figure's ratio to the first module's. The
// machine's load is printed before and after. Nothing here asserts on time.
#include "bench/BenchFigures.h"
#include "host/FrameDriver.h"
#include "host/HeadlessContext.h"
#include "host/HostTextures.h"
#include "host/ModuleClient.h"
#include "host/StageTimes.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using bench::loadAverage;
using bench::median;

constexpr const char* kUsage =
    "usage: bench-fields [--module PATH]... [--size WxH]... [--frames N] [--input PICTURE]\n"
    "  Draws frames of the face effect with default controls through each module in turn and\n"
    "  prints, per size and module, the medians of the GPU time of the field stage, of its\n"
    "  passes (when the module times them) and of the whole frame (all stages), the median wall\n"
    "  time of a frame, and each figure's ratio to the first module's.\n"
    "  --module  a build of the module (default: this build's); give the build to compare with\n"
    "            first, e.g. --module /tmp/base/build/OrvSablorne.so --module build/OrvSablorne.so\n"
    "  --size    output size (default: 640x360, 1920x1080 and 1080x1920)\n"
    "  --frames  frames measured per module and size, a multiple of 30 (default 90), after 30\n"
    "            frames of warm-up\n"
    "  --input   the picture drawn (default: one person of the face-api demo's sample2.jpg)\n";

constexpr int kLine = 30;  // frames per timing line

struct Size {
    int width, height;
};

bool parseSize(const char* text, Size& size) {
    return std::sscanf(text, "%dx%d", &size.width, &size.height) == 2 && size.width > 0 && size.height > 0 &&
           size.width <= 8192 && size.height <= 8192;
}

// The picture, or a crop of it (x, y, width, height; 0 width for all of it).
host::Picture loadPicture(const std::string& path, int cx, int cy, int cw, int ch) {
    int w = 0, h = 0, channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) throw host::Failure("cannot read the picture " + path);
    host::Picture p;
    if (cw <= 0 || cx + cw > w || cy + ch > h) cx = 0, cy = 0, cw = w, ch = h;
    p.width = cw;
    p.height = ch;
    p.rgba.resize(static_cast<size_t>(cw) * ch * 4);
    for (int y = 0; y < ch; ++y)
        std::memcpy(&p.rgba[static_cast<size_t>(y) * cw * 4], data + (static_cast<size_t>(cy + y) * w + cx) * 4,
                    static_cast<size_t>(cw) * 4);
    stbi_image_free(data);
    return p;
}

// Each figure of each timing line a module printed, by heading and name, line after line.
using LineFigures = std::map<std::string, std::vector<double>>;

void collect(const std::string& text, const char* heading, LineFigures& into) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(heading, 0) != 0) continue;
        std::istringstream figures(line.substr(std::strlen(heading)));
        std::string name;
        double ms = 0.0, sum = 0.0;
        while (figures >> name >> ms) {
            into[name].push_back(ms);
            sum += ms;
        }
        if (std::string(heading) == headless::kStageHeading) into["(all stages)"].push_back(sum);
    }
}

struct Measured {
    std::string text;           // the module's timing lines
    std::vector<double> wall;   // ms per frame
};

void printRow(const char* label, double ms, double first) {
    std::printf("    %-16s %9.3f ms", label, ms);
    if (first > 0.0) std::printf("   x %.3f", ms / first);
    std::printf("\n");
}

void measure(const std::vector<std::unique_ptr<host::ModuleClient>>& modules, const std::vector<std::string>& paths,
             const host::Picture& picture, Size size, int frames) {
    const host::HostTarget target = host::makeHostTarget(size.width, size.height);
    host::InputTexture input;
    input.upload(picture);
    std::vector<std::unique_ptr<host::FrameDriver>> drivers;
    for (const auto& module : modules)
        drivers.push_back(std::make_unique<host::FrameDriver>(
            *module, target, [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }));
    std::vector<Measured> measured(modules.size());
    const int total = kLine + frames;
    for (int f = 0; f < total; ++f) {
        for (size_t m = 0; m < drivers.size(); ++m) {
            headless::StderrCatch lines(true);
            drivers[m]->setTime(f / 60.0);
            const auto processed = drivers[m]->process(input.record());
            const std::string text = lines.finish();
            if (!processed.ok) throw host::Failure("frame " + std::to_string(f + 1) + " failed in " + paths[m]);
            if (f >= kLine) {
                measured[m].text += text;
                measured[m].wall.push_back(processed.milliseconds);
            }
        }
    }
    for (auto& driver : drivers) driver->deinstantiate();
    glDeleteFramebuffers(1, &target.framebuffer);
    glDeleteTextures(1, &target.texture);

    std::printf("%dx%d, %d frames per module, medians of %d lines of %d frames:\n", size.width, size.height, frames,
                frames / kLine, kLine);
    std::vector<LineFigures> stages(modules.size()), passes(modules.size());
    for (size_t m = 0; m < modules.size(); ++m) {
        collect(measured[m].text, headless::kStageHeading, stages[m]);
        collect(measured[m].text, headless::kFieldPassHeading, passes[m]);
    }
    for (size_t m = 0; m < modules.size(); ++m) {
        std::printf("  %s\n", paths[m].c_str());
        const bool compare = m > 0;
        auto firstOf = [&](const LineFigures& figures, const std::string& name) {
            auto it = figures.find(name);
            return compare && it != figures.end() ? median(it->second) : 0.0;
        };
        printRow("fields", median(stages[m]["fields"]), firstOf(stages[0], "fields"));
        for (const auto& [name, values] : passes[m]) printRow(("  " + name).c_str(), median(values), firstOf(passes[0], name));
        printRow("main", median(stages[m]["main"]), firstOf(stages[0], "main"));
        printRow("frame (GPU)", median(stages[m]["(all stages)"]), firstOf(stages[0], "(all stages)"));
        printRow("frame (wall)", median(measured[m].wall), compare ? median(measured[0].wall) : 0.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> paths;
    std::vector<Size> sizes;
    int frames = 90;
    std::string picturePath;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--module" && hasValue) {
            paths.push_back(argv[++i]);
        } else if (a == "--size" && hasValue) {
            Size s{};
            if (!parseSize(argv[++i], s)) {
                std::fprintf(stderr, "bench-fields: a size is WIDTHxHEIGHT, each 1..8192\n");
                return 2;
            }
            sizes.push_back(s);
        } else if (a == "--frames" && hasValue) {
            frames = std::atoi(argv[++i]);
            if (frames < kLine || frames % kLine != 0) {
                std::fprintf(stderr, "bench-fields: --frames takes a multiple of %d\n", kLine);
                return 2;
            }
        } else if (a == "--input" && hasValue) {
            picturePath = argv[++i];
        } else {
            std::fprintf(stderr, "bench-fields: flags are --module PATH, --size WxH, --frames N, --input PICTURE, --help\n");
            return 2;
        }
    }
    if (paths.empty()) paths.push_back(ORV_MODULE_PATH);
    if (sizes.empty()) sizes = {{640, 360}, {1920, 1080}, {1080, 1920}};
    // Read once by each module when it is loaded.
    setenv("FX_PASS_TIMES", "1", 1);
    try {
        const host::Picture picture = picturePath.empty()
                                          ? loadPicture(ORV_FACE_API_DEMO "/sample2.jpg", 690, 180, 580, 326)
                                          : loadPicture(picturePath, 0, 0, 0, 0);
        headless::Context context;
        if (!context.create()) throw host::Failure("no headless GL context: " + context.error());
        std::vector<std::unique_ptr<host::ModuleClient>> modules;
        for (const auto& path : paths) {
            modules.push_back(std::make_unique<host::ModuleClient>(path));
            modules.back()->initialise();
        }
        std::printf("load before: %s\n", loadAverage().c_str());
        for (Size size : sizes) measure(modules, paths, picture, size, frames);
        std::printf("load after: %s\n", loadAverage().c_str());
        modules.clear();
        context.destroy();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench-fields: %s\n", e.what());
        return 1;
    }
    return 0;
}
