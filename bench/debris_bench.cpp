// Debris cost at 1280 x 720 with 96 live pieces: the Face effect's main pass, the whole debris
// stage of its frame (simulation, atlas, draw) and, on a debris system of its own, the draw pass
// alone and the simulation with the atlas. Prints milliseconds (median of the timed frames, each
// pass bounded by glFinish) and the draw pass as a ratio to the main pass. No assertions.
#include "HostFrame.h"
#include "face/Face.h"
#include "framework/Debris.h"
#include "host/HeadlessContext.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// 96 live pieces spread over the frame, a third of them in front of the body.
void placePieces(fx::Debris& debris) {
    std::vector<float> s0, s1, s2, s3;
    for (int i = 0; i < fx::Debris::kPieces; ++i) {
        const float x = (static_cast<float>(i % 12) + 0.5f) / 12.0f, y = (static_cast<float>(i / 12) + 0.5f) / 8.0f;
        s0.insert(s0.end(), {x, y, 0.2f * std::sin(static_cast<float>(i)), -0.3f});
        s1.insert(s1.end(), {0.8f, 4.9f, 0.1f * static_cast<float>(i), 2.0f});
        s2.insert(s2.end(), {0.025f, static_cast<float>(i), 0.0f, 1.0f});
        s3.insert(s3.end(), {i % 3 == 0 ? -0.3f : 0.1f, 0.0f, 0.3f, 1.0f});
    }
    const std::vector<float>* state[] = {&s0, &s1, &s2, &s3};
    for (int k = 0; k < 4; ++k) debris.writeState(k, state[k]->data());
}

// Face with the main pass timed between the hooks around its draw.
class TimedFace : public Face {
public:
    using FXBase::DebrisParticles;
    double mainMs = 0.0;
    Clock::time_point mainEnd;

protected:
    void OnMainUniforms(ffgl::GlProgram& program) override {
        Face::OnMainUniforms(program);
        glFinish();
        mainStart_ = Clock::now();
    }
    void OnMainDrawn() override {
        glFinish();
        mainMs = msSince(mainStart_);
        mainEnd = Clock::now();
        Face::OnMainDrawn();
    }

private:
    Clock::time_point mainStart_;
};

GLuint makeTexture(int width, int height, const std::vector<float>& texels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        if (!std::strcmp(argv[1], "--help")) {
            std::puts("usage: bench-debris\n"
                      "  main pass, debris stage and debris draw pass at 1280x720 with 96 live pieces, per\n"
                      "  material (medians of 3 frames, ms); takes no arguments");
            return 0;
        }
        std::fprintf(stderr, "bench-debris: unknown argument %s (the only flag is --help)\n", argv[1]);
        return 2;
    }
    constexpr int kW = 1280, kH = 720, kTimed = 3;
    headless::Context context;
    if (!context.create()) {
        std::fprintf(stderr, "no GL context: %s\n", context.error().c_str());
        return 1;
    }
    struct Material {
        const char* name;
        int option;  // Material control
        int row;
    } materials[] = {{"None", 0, -1}, {"Fragment", 2, 0}, {"Water", 5, 3}, {"Gas Fire", 7, 5}, {"Light", 8, 6},
                     {"Digital", 11, 9}};

    // A picture with an outline: a disc in the middle of a transparent frame.
    std::vector<uint8_t> picture(static_cast<size_t>(kW) * kH * 4, 0);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (std::hypot(x - kW / 2.0, y - kH / 2.0) < kH / 3.0)
                for (int c = 0; c < 4; ++c) picture[(static_cast<size_t>(y) * kW + x) * 4 + c] = c == 3 ? 255 : 40 * (c + 2);

    std::printf("Debris at %d x %d, 96 live pieces, median of %d frames (ms)\n", kW, kH, kTimed);
    std::printf("%-10s %10s %14s %10s %14s %12s\n", "material", "main pass", "debris stage", "draw pass", "sim + atlas",
                "draw / main");
    for (const Material& m : materials) {
        orvtest::HostFrame host(kW, kH);
        host.setInput(kW, kH, picture.data());
        TimedFace face;
        FFGLViewportStruct viewport{0, 0, kW, kH};
        if (face.InitGL(&viewport) != ffgl::kSuccess) return 1;
        face.GetParam("Scope")->setValue(1.0f);
        face.GetParam("Material")->setValue(static_cast<float>(m.option));
        face.GetParam("Debris")->setValue(1.0f);
        std::vector<double> mainMs, stageMs;
        for (int f = 0; f <= kTimed; ++f) {
            face.SetTime(f / 60.0);
            if (m.row >= 0 && face.DebrisParticles().prepare()) placePieces(face.DebrisParticles());
            host.process(face);
            glFinish();
            if (f == 0) continue;  // the first frame compiles and allocates
            mainMs.push_back(face.mainMs);
            stageMs.push_back(m.row >= 0 ? msSince(face.mainEnd) : 0.0);
        }
        face.DeInitGL();

        // The same passes on a debris system of their own, timed one by one.
        double drawMs = 0.0, simMs = 0.0;
        if (m.row >= 0) {
            std::vector<float> grey(static_cast<size_t>(kW) * kH * 4, 0.5f), field(480 * 270 * 4, 0.0f);
            fx::DebrisFrame frame;
            frame.capture = makeTexture(kW, kH, grey);
            frame.width = kW;
            frame.height = kH;
            frame.field = frame.physics = makeTexture(480, 270, field);
            frame.material = m.row;
            frame.amount = 1.0f;
            ffgl::ScreenQuad quad;
            quad.create();
            fx::Debris debris;
            debris.prepare();
            std::vector<double> draws, sims;
            for (int f = 0; f <= kTimed; ++f) {
                placePieces(debris);
                glFinish();
                auto start = Clock::now();
                debris.simulate(frame, quad);
                glFinish();
                const double sim = msSince(start);
                glBindFramebuffer(GL_FRAMEBUFFER, host.framebuffer());
                glViewport(0, 0, kW, kH);
                start = Clock::now();
                debris.draw(frame, quad);
                glFinish();
                if (f == 0) continue;
                draws.push_back(msSince(start));
                sims.push_back(sim);
            }
            drawMs = median(draws);
            simMs = median(sims);
            debris.release();
            quad.release();
            glDeleteTextures(1, &frame.capture);
            glDeleteTextures(1, &frame.field);
        }
        const double mainPass = median(mainMs);
        std::printf("%-10s %10.1f %14.1f %10.1f %14.1f %12.2f\n", m.name, mainPass, median(stageMs), drawMs, simMs,
                    mainPass > 0.0 ? drawMs / mainPass : 0.0);
        std::fflush(stdout);
    }
    return 0;
}
