// bench-looks: what each look costs beyond the framework's fixed cost, with 0 faces, 1 face, 24
// equal faces on a grid and a crowd of 24 overlapping faces of mixed sizes (put in place by the
// stand-in detector), as shipped (tile culling, a program per look) and, side by side in the same
// run, with one program switching between the looks, and as the looks were before (one program,
// plain loops over every face). Frames of the plain picture (the fixed cost) and of each way are
// taken in turn, so that a change in the machine's load touches all alike. Nothing here asserts
// on time.
#include "GLTest.h"
#include "bench/BenchFigures.h"
#include "HostFrame.h"
#include "StubDetector.h"
#include "TestPicture.h"
#include "face/Face.h"
#include "face/LooksShader.h"
#include "looks_bench_shaders.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::median;

constexpr const char* kUsage =
    "usage: bench-looks [--frames N] [--size WxH] [--look NAME]... [--save FOLDER] [--shipped] [--main-pass]\n"
    "  Prints, per look, the median frame time beyond the fixed cost (the same effect drawing the\n"
    "  plain picture with the same faces) with 0, 1, 24 grid and 24 crowd faces, and the ratios\n"
    "  1 : 0 and 24 : 1, three ways: as shipped (screen tiles, a program per look), with one\n"
    "  program for every look, and as before (one program, no tiles); and the first frame after\n"
    "  switching to the look with one face. Defaults: 5 frames, 1280x720, every look.\n"
    "  --save FOLDER also writes the last shipped frame of each look and scene there as\n"
    "  LOOK-SCENE.png (the folder must exist).\n"
    "  --shipped times only the shipped way (quicker, for work on a look).\n"
    "  --main-pass times the main pass alone on the GPU's clock (FX_PASS_TIMES, which also prints\n"
    "  its lines), beyond the plain picture's main pass: steadier than whole frames.\n";

// The effect under test, built in one of two ways: with a choice of culling and programs for the
// ways being compared, or with looks code of its own, which main uses for the plain picture. Both
// constructors end in settle(), so the baseline and the ways differ only in how they draw the
// looks.
class BenchFace : public Face {
public:
    BenchFace(face::TileCulling culling, face::LookPrograms programs) : Face(culling, programs) { settle(); }
    explicit BenchFace(const std::string& looksCode) : Face(looksCode) { settle(); }
    void set(const char* name, float v) { GetParam(name)->setValue(v); }

private:
    void settle() {
        UseSyncMode(true);
        set("Debris", 0.0f);
    }
};

std::vector<orvtest::StubFace> grid(int n) {
    // Faces of one size everywhere, so that 24 faces cover 24 times the area of one.
    std::vector<orvtest::StubFace> faces;
    for (int i = 0; i < n; ++i) {
        // A single face goes to row 1, column 2, at (0.36, 0.29), away from the frame's edges.
        // Otherwise six fill a row, and 24 faces end at 0.93 across and 0.91 down, inside the
        // frame. More than 24 would run off the bottom.
        const int r = n == 1 ? 1 : i / 6, c = n == 1 ? 2 : i % 6;
        const float x = 0.04f + c * 0.16f, y = 0.06f + r * 0.23f;
        faces.push_back({x, y, x + 0.09f, y + 0.16f, 85});
    }
    return faces;
}

double frameMs(Face& face, orvtest::HostFrame& host) {
    const auto t0 = std::chrono::steady_clock::now();
    host.process(face);
    // GL calls may return before their work is done. Waiting here puts that work inside this
    // frame's time and keeps it from spilling into the next measurement, which matters because
    // different effects are timed in turn.
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The frame's time as measured: the whole frame, or with --main-pass its main pass alone.
double measuredMs(Face& face, orvtest::HostFrame& host, bool mainPass) {
    // The whole frame has to run in both modes, since the pass time asked for below is that of the
    // last frame.
    const double whole = frameMs(face, host);
    return mainPass ? face.PassTimes().lastFrameMs(fx::Stage::Main) : whole;
}

struct Options {
    int frames = 5, w = 1280, h = 720;
    std::vector<bool> chosen = std::vector<bool>(std::size(face::kLooks), false);
    std::string saveFolder;
    bool shippedOnly = false;
    bool mainPass = false;
};

// Reads whatever the host's framebuffer holds at the moment, so the wanted effect must be the last
// one drawn.
void save(const orvtest::HostFrame& host, const std::string& path) {
    std::vector<uint8_t> px(static_cast<size_t>(host.width()) * host.height() * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, host.framebuffer());
    glReadPixels(0, 0, host.width(), host.height(), GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    const int stride = host.width() * 4;
    // glReadPixels delivers the bottom row first while a PNG starts at the top. Starting at the
    // last row with a negative stride flips the picture without a copy: at 1280 x 720 the writer
    // begins at byte 719 * 5120 and steps back 5120 bytes per row.
    if (!stbi_write_png(path.c_str(), host.width(), host.height(), 4, px.data() + (host.height() - 1) * stride, -stride))
        std::fprintf(stderr, "bench-looks: cannot write %s\n", path.c_str());
}

// 0 when the arguments are good, else the exit status (0 after --help).
int parse(int argc, char** argv, Options& o, bool& quit) {
    quit = false;
    bool any = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
            std::fputs(kUsage, stdout);
            quit = true;
            return 0;
        } else if (!std::strcmp(a, "--frames") && hasValue) {
            o.frames = std::max(1, std::atoi(argv[++i]));
        } else if (!std::strcmp(a, "--size") && hasValue &&
                   std::sscanf(argv[++i], "%dx%d", &o.w, &o.h) == 2 && o.w > 0 && o.h > 0 && o.w <= 8192 &&
                   o.h <= 8192) {
        } else if (!std::strcmp(a, "--shipped")) {
            o.shippedOnly = true;
        } else if (!std::strcmp(a, "--main-pass")) {
            o.mainPass = true;
        } else if (!std::strcmp(a, "--save") && hasValue) {
            o.saveFolder = argv[++i];
        } else if (!std::strcmp(a, "--look") && hasValue) {
            const std::string name = argv[++i];
            bool found = false;
            for (size_t l = 0; l < std::size(face::kLooks); ++l)
                if (face::kLooks[l].name == name) o.chosen[l] = found = any = true;
            if (!found) {
                std::fprintf(stderr, "bench-looks: no look named \"%s\"\n", name.c_str());
                quit = true;
                return 2;
            }
        } else {
            std::fputs("bench-looks: flags are --frames N, --size WxH, --look NAME, --save FOLDER, --shipped, --main-pass and --help\n", stderr);
            quit = true;
            return 2;
        }
    }
    if (!any) std::fill(o.chosen.begin(), o.chosen.end(), true);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    bool quit = false;
    const int status = parse(argc, argv, o, quit);
    if (quit) return status;
    // Read once per process, before the first effect is made.
    if (o.mainPass) setenv("FX_PASS_TIMES", "1", 1);
    if (!orvtest::useSharedGLContext()) {
        std::fputs("bench-looks: no headless OpenGL context\n", stderr);
        return 1;
    }
    constexpr int kSets = 4;
    const char* const setNames[kSets] = {"0", "1", "24", "crowd"};
    const std::vector<orvtest::StubFace> sets[kSets] = {{}, grid(1), grid(24), orvtest::overlappingCrowd()};
    struct Way {
        const char* name;
        face::TileCulling culling;
        face::LookPrograms programs;
    };
    const Way ways[] = {{"shipped", {true}, {true}}, {"one program", {true}, {false}}, {"before", {false}, {false}}};
    const int wayCount = o.shippedOnly ? 1 : 3;
    const size_t looks = std::size(face::kLooks);
    // extra[way][look][set]: ms beyond the fixed cost; switching[way][look]: the first frame after
    // Style changed to the look, with one face, beyond the fixed cost.
    std::vector<std::vector<std::array<double, kSets>>> extra(wayCount, std::vector<std::array<double, kSets>>(looks));
    std::vector<std::vector<double>> switching(wayCount, std::vector<double>(looks));
    orvtest::HostFrame host(o.w, o.h);
    const std::vector<uint8_t> input = orvtest::colourPicture(o.w, o.h, 24);
    host.setInput(o.w, o.h, input.data());
    FFGLViewportStruct viewport{0, 0, static_cast<uint32_t>(o.w), static_cast<uint32_t>(o.h)};
    for (int n = 0; n < kSets; ++n) {
        orvtest::StubDetector stub;
        stub.setFaces(sets[n]);
        std::vector<std::unique_ptr<BenchFace>> faces;
        faces.push_back(std::make_unique<BenchFace>(std::string(looks_bench_shaders::plain_look_glsl())));
        for (int w = 0; w < wayCount; ++w) faces.push_back(std::make_unique<BenchFace>(ways[w].culling, ways[w].programs));
        for (auto& f : faces) {
            f->UseDetector(stub.call());
            if (f->InitGL(&viewport) != ffgl::kSuccess) return 1;
            for (int i = 0; i < 60; ++i) frameMs(*f, host);  // faces fade in to full strength
        }
        for (size_t l = 0; l < looks; ++l) {
            if (!o.chosen[l]) continue;
            std::fprintf(stderr, "\r%s faces, %-14s", setNames[n], std::string(face::kLooks[l].name).c_str());
            // The first frame of a look may compile its program and warm caches: timed on its own.
            std::vector<double> first(faces.size());
            for (size_t v = 0; v < faces.size(); ++v) {
                if (v > 0) faces[v]->set("Style", static_cast<float>(l));
                first[v] = measuredMs(*faces[v], host, o.mainPass);
            }
            std::vector<std::vector<double>> ms(faces.size());
            for (int i = 0; i < o.frames; ++i)
                for (size_t v = 0; v < faces.size(); ++v) ms[v].push_back(measuredMs(*faces[v], host, o.mainPass));
            if (!o.saveFolder.empty()) {
                frameMs(*faces[1], host);
                save(host, o.saveFolder + "/" + std::string(face::kLooks[l].name) + "-" + setNames[n] + ".png");
            }
            const double fixed = median(ms[0]);
            for (int w = 0; w < wayCount; ++w) {
                extra[w][l][n] = median(ms[w + 1]) - fixed;
                if (n == 1) switching[w][l] = first[w + 1] - fixed;
            }
        }
        for (auto& f : faces) f->DeInitGL();
    }
    std::fprintf(stderr, "\n");
    std::printf("Median of %d frames at %d x %d, ms beyond the fixed cost (%s) with 0 / 1 / 24 grid / 24 crowd faces;\n"
                "switch: the first frame after changing to the look, with one face\n\n",
                o.frames, o.w, o.h,
                o.mainPass ? "main pass alone, less the plain picture's main pass" : "whole frames");
    std::printf("| look |");
    for (int w = 0; w < wayCount; ++w)
        std::printf(" %s: 0 / 1 / 24 / crowd ms | 1 : 0 | 24 : 1 | crowd : 1 | switch ms |", ways[w].name);
    std::printf("\n|---|");
    for (int w = 0; w < wayCount; ++w) std::printf("---|---|---|---|---|");
    std::printf("\n");
    auto ratio = [](double a, double b) { return a / std::max(b, 0.5); };
    for (size_t l = 0; l < looks; ++l) {
        if (!o.chosen[l]) continue;
        std::printf("| %s", std::string(face::kLooks[l].name).c_str());
        for (int w = 0; w < wayCount; ++w) {
            const auto& e = extra[w][l];
            std::printf(" | %.0f / %.0f / %.0f / %.0f | %.1f | %.1f | %.1f | %.0f", e[0], e[1], e[2], e[3],
                        ratio(e[1], e[0]), ratio(e[2], e[1]), ratio(e[3], e[1]), switching[w][l]);
        }
        std::printf(" |\n");
    }
    return 0;
}
