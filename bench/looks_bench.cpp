// bench-looks [--frames N] [--look NAME]...
// Renders every look (or only the named ones) at 1280 x 720 with 0, 1 and 24 faces (put in place by the stand-in detector)
// and prints, per look, the median frame time, the time beyond the framework's fixed cost (the
// same effect drawing the plain picture with the same faces), and the ratio of that extra time
// with 24 faces to that with 1 face. Nothing here asserts on time.
#include "GLTest.h"
#include "HostFrame.h"
#include "StubDetector.h"
#include "face/Face.h"
#include "looks_bench_shaders.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kW = 1280, kH = 720;
const char* const kLooks[11] = {"Surveillance", "Crowd Color", "Eye Clone", "Circuit", "Panels", "Eye Band",
                                "Measure", "Mesh", "Feature Hack", "Flower Veil", "Sablorne"};

class BenchFace : public Face {
public:
    BenchFace() { UseSyncMode(true); }
    void set(const char* name, float v) { GetParam(name)->setValue(v); }
};

class PlainFace : public Face {
public:
    PlainFace() : Face(std::string(looks_bench_shaders::plain_look_glsl())) { UseSyncMode(true); }
};

std::vector<orvtest::StubFace> faceSet(int n) {
    // Faces of one size everywhere, so that 24 faces cover 24 times the area of one.
    std::vector<orvtest::StubFace> faces;
    for (int i = 0; i < n; ++i) {
        const int r = n == 1 ? 1 : i / 6, c = n == 1 ? 2 : i % 6;
        const float x = 0.04f + c * 0.16f, y = 0.06f + r * 0.23f;
        faces.push_back({x, y, x + 0.09f, y + 0.16f, 85});
    }
    return faces;
}

std::vector<uint8_t> picture() {
    std::vector<uint8_t> p(static_cast<size_t>(kW) * kH * 4);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t* q = &p[(static_cast<size_t>(y) * kW + x) * 4];
            q[0] = static_cast<uint8_t>(40 + 180 * x / kW);
            q[1] = static_cast<uint8_t>(30 + 160 * y / kH);
            q[2] = static_cast<uint8_t>(90 + 60 * ((x / 24 + y / 24) % 2));
            q[3] = 255;
        }
    return p;
}

double medianMs(Face& face, orvtest::HostFrame& host, int frames) {
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        host.process(face);
        glFinish();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 5;
    bool chosen[11] = {}, anyChosen = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::max(1, std::atoi(argv[++i]));
        if (!std::strcmp(argv[i], "--look") && i + 1 < argc) {
            ++i;
            for (int l = 0; l < 11; ++l)
                if (!std::strcmp(argv[i], kLooks[l])) chosen[l] = anyChosen = true;
        }
    }
    if (!anyChosen) std::fill(std::begin(chosen), std::end(chosen), true);
    if (!orvtest::useSharedGLContext()) {
        std::fputs("bench-looks: no headless OpenGL context\n", stderr);
        return 1;
    }
    const int counts[3] = {0, 1, 24};
    double plain[3] = {0, 0, 0}, look[11][3] = {};
    orvtest::HostFrame host(kW, kH);
    const std::vector<uint8_t> input = picture();
    host.setInput(kW, kH, input.data());
    FFGLViewportStruct viewport{0, 0, kW, kH};
    for (int n = 0; n < 3; ++n) {
        orvtest::StubDetector stub;
        stub.setFaces(faceSet(counts[n]));
        {
            PlainFace face;
            face.UseDetector(stub.call());
            if (face.InitGL(&viewport) != ffgl::kSuccess) return 1;
            medianMs(face, host, 8);  // faces fade in (past 0.8 of full strength)
            plain[n] = medianMs(face, host, frames);
            face.DeInitGL();
        }
        BenchFace face;
        face.set("Debris", 0.0f);
        face.UseDetector(stub.call());
        if (face.InitGL(&viewport) != ffgl::kSuccess) return 1;
        medianMs(face, host, 8);
        for (int l = 0; l < 11; ++l) {
            if (!chosen[l]) continue;
            face.set("Style", static_cast<float>(l));
            medianMs(face, host, 1);  // the first frame of a look may compile or warm caches
            look[l][n] = medianMs(face, host, frames);
            std::fprintf(stderr, "\r%d faces, %-14s", counts[n], kLooks[l]);
        }
        face.DeInitGL();
    }
    std::fprintf(stderr, "\n");
    std::printf("Median of %d frames at %d x %d; fixed cost (plain picture, same faces): %.0f / %.0f / %.0f ms\n\n",
                frames, kW, kH, plain[0], plain[1], plain[2]);
    std::printf("| look | 0 faces ms | 1 face ms | 24 faces ms | beyond fixed: 0 / 1 / 24 faces ms | 24 : 1 |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (int l = 0; l < 11; ++l) {
        if (!chosen[l]) continue;
        double extra[3];
        for (int n = 0; n < 3; ++n) extra[n] = look[l][n] - plain[n];
        const double ratio = extra[2] / std::max(extra[1], 0.5);
        std::printf("| %s | %.0f | %.0f | %.0f | %.0f / %.0f / %.0f | %.1f |\n", kLooks[l], look[l][0], look[l][1],
                    look[l][2], extra[0], extra[1], extra[2], ratio);
    }
    return 0;
}
