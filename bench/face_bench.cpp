// Per-frame cost of the face effect on the render thread at 1920 x 1080: the readback step
// (drawing, reading into the pack buffer, polling the fence, handing pixels over) and the
// effect's own CPU work (tracker, face-slot uniforms, labels and card slides), with 1 and with 24
// faces put in place by a stand-in detector. Prints figures; asserts nothing.
// The frame pipeline itself runs (at half size, to keep the run short) but is not timed.
//
//   bench-face [FRAMES] [WIDTHxHEIGHT]      (defaults: 300 frames, 1920x1080)
#include "HostFrame.h"
#include "StubDetector.h"
#include "face/Face.h"
#include "host/HeadlessContext.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

double msSince(int64_t start) { return static_cast<double>(platform::monotonicNanoseconds() - start) / 1e6; }

class TimedFace : public Face {
public:
    TimedFace() { UseSyncMode(false); }
    std::vector<double> readback, tracker, uniforms;

protected:
    FFResult Render(ProcessOpenGLStruct* frame) override {
        if (const FFGLTextureStruct* input = FirstInput(frame)) {
            // Software GL runs the queued work of the previous frame on the first call that must
            // wait for it; finish it here so that it is not counted as readback time.
            glFinish();
            int64_t t = platform::monotonicNanoseconds();
            ReadbackStep(*input);
            readback.push_back(msSince(t));
            t = platform::monotonicNanoseconds();
            TrackStep();
            tracker.push_back(msSince(t));
        }
        return FXBase::Render(frame);
    }
    void OnMainUniforms(ffgl::GlProgram& program) override {
        const int64_t t = platform::monotonicNanoseconds();
        Face::OnMainUniforms(program);
        uniforms.push_back(msSince(t));
    }
};

struct Figures {
    double median, max;
};

Figures figures(std::vector<double> v) {
    if (v.empty()) return {0, 0};
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.back()};
}

std::vector<orvtest::StubFace> grid(int count) {
    std::vector<orvtest::StubFace> faces;
    for (int i = 0; i < count; ++i) {
        const float x = 0.03f + (i % 6) * 0.16f, y = 0.05f + (i / 6) * 0.24f;
        faces.push_back({x, y, x + 0.09f, y + 0.16f, 90});
    }
    return faces;
}

}  // namespace

int main(int argc, char** argv) {
    const char* usage = "usage: bench-face [FRAMES] [WxH]\n"
                        "  render-thread cost per frame of the readback, the tracker and the face uniforms\n"
                        "  with 1 and 24 stand-in faces (default 300 frames at 1920x1080)";
    if (argc > 1 && !std::strcmp(argv[1], "--help")) {
        std::puts(usage);
        return 0;
    }
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] == '-' || i > 2) {
            std::fprintf(stderr, "bench-face: unknown argument %s (takes FRAMES, WxH or --help)\n", argv[i]);
            return 2;
        }
    char* end = nullptr;
    const long frameArg = argc > 1 ? std::strtol(argv[1], &end, 10) : 300;
    if (argc > 1 && (*end || frameArg < 1)) {
        std::fprintf(stderr, "bench-face: FRAMES must be a positive number, not %s\n", argv[1]);
        return 2;
    }
    const int frames = static_cast<int>(std::min(frameArg, 1000000L));
    int width = 1920, height = 1080;
    if (argc > 2 && (std::sscanf(argv[2], "%dx%d", &width, &height) != 2 || width < 64 || height < 64 ||
                     width > 8192 || height > 8192)) {
        std::fprintf(stderr, "bench-face: size must be WxH between 64 and 8192, not %s\n", argv[2]);
        return 2;
    }
    headless::Context context;
    if (!context.create()) {
        std::fprintf(stderr, "no GL context: %s\n", context.error().c_str());
        return 1;
    }
    std::vector<uint8_t> picture(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);

    std::printf("face effect, %d frames at %d x %d (Detection \"Crowd (640)\", stand-in detector)\n", frames, width,
                height);
    std::printf("%-6s %-26s %-26s %-26s %s\n", "faces", "readback+poll ms med/max", "tracker ms med/max",
                "uniforms+labels ms med/max", "readbacks");
    for (int faces : {1, 24}) {
        orvtest::StubDetector stub;
        stub.setFaces(grid(faces));
        orvtest::HostFrame host(width, height);
        host.setInput(width, height, picture.data());
        TimedFace face;
        face.UseDetector(stub.call());
        // The framework's passes are not measured here: let them run at half size, without debris.
        face.GetParam("Render_Scale")->setValue(3.0f);
        face.GetParam("Debris")->setValue(0.0f);
        FFGLViewportStruct viewport{0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
        if (face.InitGL(&viewport) != ffgl::kSuccess) return 1;
        for (int i = 0; i < frames; ++i) host.process(face);
        const Figures r = figures(face.readback), t = figures(face.tracker), u = figures(face.uniforms);
        std::printf("%-6d %9.3f / %-14.3f %9.4f / %-14.4f %9.3f / %-14.3f %d (tracks %zu)\n", faces, r.median, r.max,
                    t.median, t.max, u.median, u.max, face.Readback().readbacksIssued(), face.Tracks().size());
        face.DeInitGL();
    }
    return 0;
}
