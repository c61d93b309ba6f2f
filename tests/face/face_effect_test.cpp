// The face effect on real frames: readback pacing, lock-step detection, the face-slot uniforms,
// label atlas and card slides as the main program receives them, and the worker's lifecycle.
#include "GLTest.h"
#include "HostFrame.h"
#include "StubDetector.h"
#include "face/Face.h"
#include "face/FaceSlots.h"
#include "face/FrameReadback.h"
#include "face/detector/DetectorRuntime.h"
#include "face_test_shaders.h"
#include "text/FontCatalogue.h"
#include "text/LabelAtlas.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

class FaceProbe : public Face {
public:
    FaceProbe() : Face(std::string(face_test_shaders::slot_probe_glsl())) { UseSyncMode(true); }
    using ffglqs::Plugin::MainProgram;
    using ffglqs::Plugin::Quad;
    void set(const char* name, float v) { GetParam(name)->setValue(v); }
    void setText(const char* name, const std::string& t) { GetParam(name)->setText(t); }
};

class FaceEffect : public orvtest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        host_ = std::make_unique<orvtest::HostFrame>(96, 64);
    }
    void TearDown() override {
        host_.reset();
        GLTest::TearDown();
    }
    void init(Face& face) {
        FFGLViewportStruct viewport{0, 0, 96, 64};
        ASSERT_EQ(face.InitGL(&viewport), ffgl::kSuccess);
    }
    void frame(Face& face) { ASSERT_TRUE(host_->process(face)); }
    // A float uniform, or all N floats of an array of vec4 (N = 96) or vec2 (N = 48) entries.
    template <size_t N>
    static std::array<float, N> uniform(GLuint program, const char* name) {
        std::array<float, N> v{};
        const size_t components = N == 48 ? 2 : N == 96 ? 4 : N;
        for (size_t i = 0; i < N / components; ++i) {
            const std::string element = N == components ? name : std::string(name) + "[" + std::to_string(i) + "]";
            const GLint location = glGetUniformLocation(program, element.c_str());
            EXPECT_GE(location, 0) << element;  // a missing element would read back as zeros
            glGetUniformfv(program, location, v.data() + i * components);
        }
        return v;
    }
    static int uniformInt(GLuint program, const char* name) {
        GLint v = -1;
        glGetUniformiv(program, glGetUniformLocation(program, name), &v);
        return v;
    }
    uint8_t pixelAt(float x, float y) {
        const auto px = orvtest::readPixels(host_->framebuffer(), static_cast<int>(x * 96), static_cast<int>(y * 64), 1, 1);
        return px[0];
    }

    std::unique_ptr<orvtest::HostFrame> host_;
};

// The readback step driven directly, with chosen clock readings: a worker over a stand-in
// detector, the readback and a quad, reading a 96 x 64 texture for a 96 x 64 viewport, with a pack
// buffer of the host's own bound throughout. Stops the worker and frees its GL objects at the end
// of the test body (the fixture's context is still current then).
struct ReadbackRig {
    explicit ReadbackRig(GLuint input) : texture{96, 64, 96, 64, input} {
        f.input = &texture;
        f.viewportWidth = 96;
        f.viewportHeight = 64;
        f.now = 1000 * kMs;
        glGenBuffers(1, &hostBuffer);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, hostBuffer);
    }
    ~ReadbackRig() {
        worker.stop();
        readback.release();
        quad.release();
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        glDeleteBuffers(1, &hostBuffer);
    }
    ReadbackRig(const ReadbackRig&) = delete;
    ReadbackRig& operator=(const ReadbackRig&) = delete;

    // Starts the worker (in lock-step when f.sync) and makes the GL objects.
    bool start() { return worker.start(stub.call(), f.sync) && readback.compile() && quad.create(); }
    void frame() { readback.perFrame(f, worker, quad); }
    // Frames 1 ms apart until the readback in flight has gone to the worker.
    void finishReadback() {
        for (int i = 0; readback.inFlight() && i < 1000; ++i) {
            f.now += kMs;
            frame();
        }
    }
    GLuint packBinding() const {
        GLint bound = 0;
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &bound);
        return static_cast<GLuint>(bound);
    }

    static constexpr int64_t kMs = 1000000;
    orvtest::StubDetector stub;
    face::DetectionWorker worker;
    face::FrameReadback readback;
    ffgl::ScreenQuad quad;
    FFGLTextureStruct texture;
    face::FrameReadback::Frame f;
    GLuint hostBuffer = 0;
};

TEST_F(FaceEffect, InSyncModeTheTrackerSeesTheFramesOwnDetections) {
    orvtest::StubDetector stub;
    stub.setFaces({{0.25f, 0.3f, 0.45f, 0.8f}});
    FaceProbe face;
    face.UseDetector(stub.call());
    init(face);
    frame(face);
    ASSERT_EQ(face.Tracks().size(), 1u);
    EXPECT_EQ(face.Tracks()[0].id, 1);
    EXPECT_NEAR(face.Tracks()[0].box[0], 0.25f, 0.02f);
    EXPECT_NEAR(face.Tracks()[0].box[3], 0.8f, 0.02f);
    EXPECT_EQ(stub.calls(), 1);
    EXPECT_EQ(face.Readback().lastSize().width, 96);  // the viewport is within the budget
    // The look drew the padded box: white inside, black outside (the frame is kept for a look).
    const auto frameRgba = orvtest::readPixels(host_->framebuffer(), 0, 0, 96, 64);
    std::filesystem::create_directories(ORV_BINARY_DIR "/test-out");
    stbi_flip_vertically_on_write(1);
    stbi_write_png(ORV_BINARY_DIR "/test-out/face-slot-probe.png", 96, 64, 4, frameRgba.data(), 96 * 4);
    EXPECT_EQ(pixelAt(0.35f, 0.55f), 255);
    EXPECT_EQ(pixelAt(0.7f, 0.55f), 0);
    EXPECT_EQ(pixelAt(0.35f, 0.95f), 0);

    // Every frame detects again; the face moves and the same track follows it.
    stub.setFaces({{0.3f, 0.3f, 0.5f, 0.8f}});
    for (int i = 0; i < 3; ++i) frame(face);
    EXPECT_EQ(stub.calls(), 4);
    ASSERT_EQ(face.Tracks().size(), 1u);
    EXPECT_EQ(face.Tracks()[0].targetBox[0], face.Tracks()[0].targetBox[0]);
    EXPECT_NEAR(face.Tracks()[0].targetBox[0], 0.3f, 0.02f);
    face.DeInitGL();
}

TEST_F(FaceEffect, FaceSlotUniformsLabelsAndCardSlides) {
    orvtest::StubDetector stub;
    stub.setFaces({{0.30f, 0.3f, 0.45f, 0.7f, 53}, {0.47f, 0.3f, 0.62f, 0.7f, 80}});
    FaceProbe face;
    face.UseDetector(stub.call());
    init(face);
    frame(face);
    const GLuint program = face.MainProgram().id();
    ASSERT_EQ(face.Tracks().size(), 2u);
    EXPECT_EQ(uniformInt(program, "faceCount"), 2);
    const auto box = uniform<96>(program, "faceBox");
    const auto& t0 = face.Tracks()[0];
    const float dx = (t0.box[2] - t0.box[0]) * 0.25f * 0.5f;
    EXPECT_FLOAT_EQ(box[0], t0.box[0] - dx);
    EXPECT_FLOAT_EQ(box[2], t0.box[2] + dx);
    const auto info = uniform<96>(program, "faceInfo");
    EXPECT_EQ(info[1], 1.0f);
    EXPECT_EQ(info[5], 2.0f);
    EXPECT_EQ(uniformInt(program, "faceId[0]"), 1);
    EXPECT_EQ(uniformInt(program, "faceId[1]"), 2);
    EXPECT_EQ(uniformInt(program, "faceId[2]"), 0);
    EXPECT_FLOAT_EQ(info[2], 0.53f);
    EXPECT_FLOAT_EQ(info[0], 0.18f);
    const auto eyes = uniform<96>(program, "faceEyes");
    EXPECT_FLOAT_EQ(eyes[0], t0.eyes[0]);
    const auto nm = uniform<96>(program, "faceNM");
    EXPECT_FLOAT_EQ(nm[3], t0.noseMouth[3]);
    // Slots past faceCount (the third vec4 on) are zero in every array.
    for (const auto* slots : {&box, &info, &eyes, &nm})
        for (size_t i = 8; i < 96; ++i) EXPECT_EQ((*slots)[i], 0.0f) << i;

    // The default font (catalogue index 7) renders the labels into the atlas on unit 7.
    EXPECT_EQ(uniform<1>(program, "fontLabels")[0], 1.0f);
    EXPECT_EQ(uniformInt(program, "labelTex"), 7);
    auto uv = uniform<96>(program, "labelUV");
    EXPECT_EQ(uv[1], 0.0f);
    EXPECT_FLOAT_EQ(uv[3], 48.0f / 1152);
    EXPECT_FLOAT_EQ(uv[5], 48.0f / 1152);
    EXPECT_GT(uv[2], 8.0f / 1024);
    for (size_t i = 8; i < 96; ++i) EXPECT_EQ(uv[i], 0.0f) << i;

    // Cards of two faces side by side slide apart on the Sablorne look.
    auto off = uniform<48>(program, "cardOff");
    EXPECT_LT(off[0], 0.0f);
    EXPECT_GT(off[2], 0.0f);
    EXPECT_EQ(off[1], 0.0f);
    for (size_t i = 4; i < 48; ++i) EXPECT_EQ(off[i], 0.0f) << i;

    // Built-in font, "ID + Score", Surveillance: no atlas; the looks draw their own glyphs.
    face.set("Font", 0);
    face.set("Label_Mode", 0);
    face.set("Style", 0);
    frame(face);
    EXPECT_EQ(uniform<1>(program, "fontLabels")[0], 0.0f);
    uv = uniform<96>(program, "labelUV");
    for (float v : uv) EXPECT_EQ(v, 0.0f);
    off = uniform<48>(program, "cardOff");
    for (float v : off) EXPECT_EQ(v, 0.0f);

    // The same on the card look: the atlas is built with catalogue font 6.
    face.set("Style", 10);
    frame(face);
    EXPECT_EQ(uniform<1>(program, "fontLabels")[0], 1.0f);
    uv = uniform<96>(program, "labelUV");
    const auto& catalogue = text::fontCatalogue();
    ASSERT_GT(catalogue.size(), 6u);
    text::LabelAtlas reference;
    reference.configure(1024, 48, 24);
    const float w = reference.setRow(0, catalogue[6], face::idText(1, 53));
    reference.release();
    EXPECT_FLOAT_EQ(uv[2], w / 1024) << "ID + Score label in font 6";
    face.DeInitGL();
}

TEST_F(FaceEffect, NamesAndLabelModesReachTheAtlasRows) {
    orvtest::StubDetector stub;
    stub.setFaces({{0.30f, 0.3f, 0.45f, 0.7f}});
    FaceProbe face;
    face.UseDetector(stub.call());
    face.setText("Names", "A");  // a one-letter label is narrower than 8 texels in a small font
    face.set("Label_Mode", 1);
    init(face);
    frame(face);  // the list is parsed after this frame's labels: the ID text stands in
    frame(face);
    const GLuint program = face.MainProgram().id();
    const auto uv = uniform<96>(program, "labelUV");
    text::LabelAtlas reference;
    reference.configure(1024, 48, 24);
    const float w = reference.setRow(0, text::fontCatalogue()[7], "A");
    reference.release();
    EXPECT_FLOAT_EQ(uv[2], w >= 8 ? w / 1024 : 1.0f / 128);
    face.DeInitGL();
}

TEST_F(FaceEffect, ReadbacksAreSpacedAndWaitForAnIdleWorker) {
    ReadbackRig rig(host_->texture());
    auto& f = rig.f;
    auto& readback = rig.readback;
    const int64_t ms = ReadbackRig::kMs;
    rig.stub.hold();
    ASSERT_TRUE(rig.start());
    f.viewportWidth = 1920;
    f.viewportHeight = 1080;
    f.detectionOption = 1;

    rig.frame();
    EXPECT_EQ(readback.readbacksIssued(), 1);
    EXPECT_EQ(readback.lastSize().width, 640);
    EXPECT_EQ(readback.lastSize().height, 360);
    EXPECT_EQ(readback.fencePolls(), 0);  // issued frames do not poll outside sync mode

    // Later frames poll the fence with no wait until the pixels go to the worker.
    int frames = 0;
    while (readback.inFlight() && frames < 1000) {
        f.now += ms;
        rig.frame();
        ++frames;
    }
    ASSERT_FALSE(readback.inFlight());
    ASSERT_TRUE(rig.worker.busy());
    const int polls = readback.fencePolls();
    EXPECT_EQ(polls, frames);
    EXPECT_EQ(readback.longestFenceWaitNs(), 0u) << "outside sync mode no poll waits";

    // While the worker is busy: no poll and no readback, however late.
    for (int i = 0; i < 3; ++i) {
        f.now += 100 * ms;
        rig.frame();
    }
    EXPECT_EQ(readback.fencePolls(), polls);
    EXPECT_EQ(readback.readbacksIssued(), 1);

    // Idle again: a frame within 40 ms of the last readback starts none; one 40 ms after does.
    rig.stub.release();
    ASSERT_TRUE(rig.worker.waitUntilIdle(5s));
    face::FrameReadback spaced;
    ASSERT_TRUE(spaced.compile());
    f.now = 5000 * ms;
    spaced.perFrame(f, rig.worker, rig.quad);
    while (spaced.inFlight()) spaced.perFrame(f, rig.worker, rig.quad);
    ASSERT_TRUE(rig.worker.waitUntilIdle(5s));
    f.now += 39 * ms;
    spaced.perFrame(f, rig.worker, rig.quad);
    EXPECT_EQ(spaced.readbacksIssued(), 1);
    f.now += ms;
    spaced.perFrame(f, rig.worker, rig.quad);
    EXPECT_EQ(spaced.readbacksIssued(), 2);
    while (spaced.inFlight()) spaced.perFrame(f, rig.worker, rig.quad);
    rig.worker.stop();
    spaced.release();
}

TEST_F(FaceEffect, AReadbackThatFailsHandsNothingOverLeavesTheHostsBindingAndTheNextOneGoesThrough) {
    enum Failure { kTargetCannotBeMade, kFenceWaitFails, kMapFails };
    for (const Failure failure : {kTargetCannotBeMade, kFenceWaitFails, kMapFails}) {
        SCOPED_TRACE(failure == kTargetCannotBeMade ? "target cannot be made"
                     : failure == kFenceWaitFails   ? "fence wait fails"
                                                    : "map fails");
        ReadbackRig rig(host_->texture());
        ASSERT_TRUE(rig.start());
        auto mapPackBuffer = [&](bool map) {
            glBindBuffer(GL_PIXEL_PACK_BUFFER, rig.readback.packBufferId());
            if (map)
                ASSERT_NE(glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, 4, GL_MAP_READ_BIT), nullptr);
            else
                glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
            glBindBuffer(GL_PIXEL_PACK_BUFFER, rig.hostBuffer);
        };
        if (failure == kTargetCannotBeMade) {
            rig.f.viewportWidth = 1000000;  // scaled to the budget, still far wider than any texture may be
            rig.f.viewportHeight = 1;
            rig.frame();
            EXPECT_EQ(rig.readback.readbacksIssued(), 0);
            rig.f.viewportWidth = 96;
            rig.f.viewportHeight = 64;
        } else {
            rig.frame();
            ASSERT_TRUE(rig.readback.inFlight());
            glFinish();
            // The fence deleted behind the readback's back, as a lost context leaves it, or its
            // pack buffer mapped by someone else.
            if (failure == kFenceWaitFails)
                glDeleteSync(rig.readback.fenceId());
            else
                mapPackBuffer(true);
            rig.f.now += ReadbackRig::kMs;
            rig.frame();
            EXPECT_EQ(rig.readback.readbacksIssued(), 1);
        }
        EXPECT_FALSE(rig.readback.inFlight()) << "the failed readback is dropped";
        EXPECT_FALSE(rig.worker.busy());
        EXPECT_EQ(rig.stub.calls(), 0) << "nothing handed over";
        EXPECT_EQ(rig.packBinding(), rig.hostBuffer);
        if (failure == kMapFails) mapPackBuffer(false);
        while (glGetError() != GL_NO_ERROR) {
        }

        // A later frame, 40 ms on, reads back as usual and reaches the detector.
        rig.f.now += 50 * ReadbackRig::kMs;
        const int issued = rig.readback.readbacksIssued();
        rig.frame();
        EXPECT_EQ(rig.readback.readbacksIssued(), issued + 1);
        EXPECT_EQ(rig.readback.lastSize().width, 96);
        rig.finishReadback();
        ASSERT_TRUE(rig.worker.waitUntilIdle(5s));
        EXPECT_EQ(rig.stub.calls(), 1);
        EXPECT_EQ(rig.packBinding(), rig.hostBuffer);
    }
}

TEST_F(FaceEffect, TheWorkerStopsOnCleanUpReInitialisationAndDestruction) {
    orvtest::StubDetector stub;
    stub.setFaces({{0.30f, 0.3f, 0.45f, 0.7f}});
    {
        FaceProbe face;  // initialised twice, then cleaned up while a detection is held
        face.UseDetector(stub.call());
        init(face);
        init(face);
        face.UseSyncMode(false);
        stub.hold(10s);  // never released: only the stop request ends the call
        for (int i = 0; i < 200 && stub.running() == 0; ++i) {
            frame(face);
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_EQ(stub.running(), 1);
        face.DeInitGL();  // ends the held detection, then joins
        EXPECT_EQ(stub.stopped(), 1);
        EXPECT_EQ(stub.outwaited(), 0) << "the clean-up waited for the detection";
        EXPECT_FALSE(host_->process(face));  // not initialised: the frame is refused, nothing breaks
        stub.release();
    }
    {
        FaceProbe face;
        face.UseDetector(stub.call());
        init(face);
        frame(face);
        EXPECT_EQ(face.Tracks().size(), 1u);
        face.DeInitGL();
        // A later initialisation starts a new worker; the tracks stay.
        init(face);
        frame(face);
        EXPECT_EQ(face.Tracks().size(), 1u);
        EXPECT_EQ(face.Tracks()[0].id, 1);
        face.DeInitGL();
    }
    {
        FaceProbe face;  // destroyed without GL clean-up: the worker still stops and is joined
        face.UseDetector(stub.call());
        init(face);
    }
    EXPECT_EQ(stub.stopped(), 1);
    EXPECT_EQ(stub.outwaited(), 0);
}

TEST_F(FaceEffect, SyncModeWaitsAtMostItsBoundForADetectorThatNeverReturns) {
    ReadbackRig rig(host_->texture());
    rig.stub.hold(20s);
    rig.f.sync = true;
    rig.f.syncTimeoutNs = 300000000;  // 0.3 s for the fence and the worker together
    ASSERT_TRUE(rig.start());
    const auto started = std::chrono::steady_clock::now();
    rig.frame();
    // Ten times the bound: generous for a busy machine, far below a wait for the detector.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
    EXPECT_EQ(rig.readback.readbacksIssued(), 1);
    EXPECT_EQ(rig.stub.running(), 1) << "the frame returned while the detection still runs";
    EXPECT_LE(rig.readback.longestFenceWaitNs(), rig.f.syncTimeoutNs);
    // The next frames neither wait nor read back while the worker is busy.
    for (int i = 0; i < 3; ++i) rig.frame();
    EXPECT_EQ(rig.readback.readbacksIssued(), 1);
    EXPECT_EQ(rig.stub.running(), 1);
    rig.worker.stop();
    EXPECT_EQ(rig.stub.outwaited(), 0);
}

TEST_F(FaceEffect, WithoutAUsableDetectorNoReadbackRunsUntilANewInstanceTriesAgain) {
    detector::setLogFunction([](const char*) {});
    detector::setRuntimeLibrary("/nonexistent/folder/libonnxruntime.so");
    {
        FaceProbe face;  // the real detector, in lock-step
        init(face);  // the set-up tries to load the runtime and fails
        EXPECT_EQ(detector::networkState(), detector::NetworkState::Failed);
        for (int i = 0; i < 3; ++i) frame(face);
        EXPECT_EQ(face.Readback().readbacksIssued(), 0) << "no readback while nothing can detect";

        FaceProbe another;  // a new instance lets the next detection try once more
        EXPECT_EQ(detector::networkState(), detector::NetworkState::NotTried);
        frame(face);
        EXPECT_EQ(face.Readback().readbacksIssued(), 1);
        EXPECT_EQ(detector::networkState(), detector::NetworkState::Failed);
        frame(face);
        EXPECT_EQ(face.Readback().readbacksIssued(), 1);
        face.DeInitGL();
    }
    detector::setRuntimeLibrary("");
    detector::setLogFunction(nullptr);
}

TEST_F(FaceEffect, EachFaceControlReachesTheEffectWhenChangedOnALiveInstance) {
    orvtest::StubDetector stub;
    const orvtest::StubFace a{0.3f, 0.0f, 0.4f, 0.2f, 50}, b{0.45f, 0.8f, 0.55f, 1.0f, 50};
    stub.setFaces({a});
    FaceProbe face;
    face.UseDetector(stub.call());
    init(face);
    frame(face);
    ASSERT_EQ(face.Tracks().size(), 1u);  // score 0.5 against Min_Confidence 0.45
    const GLuint program = face.MainProgram().id();

    face.set("Min_Confidence", 0.6f);
    frame(face);
    EXPECT_EQ(face.Tracks()[0].misses, 1) << "Min_Confidence";
    face.set("Min_Confidence", 0.45f);
    face.set("Max_Box_Size", 0.05f);
    frame(face);
    EXPECT_EQ(face.Tracks()[0].misses, 2) << "Max_Box_Size";
    face.set("Max_Box_Size", 0.6f);
    stub.setFaces({a, b});
    frame(face);
    EXPECT_EQ(face.Tracks()[0].misses, 0);
    ASSERT_EQ(face.Tracks().size(), 2u);

    face.set("Box_Pad", 1.0f);
    frame(face);
    EXPECT_NEAR(uniform<96>(program, "faceBox")[0], a.x0 - 0.05f, 1e-5) << "Box_Pad";
    face.set("Box_Pad", 0.25f);

    // Two cards one above the other: wide cards (Card_Size) that are tall (Card_Aspect) overlap
    // and slide apart; with either control the other way they do not.
    struct Card {
        float size, aspect;
        bool slides;
    } cards[] = {{0.4f, 0.4f, false}, {3.0f, 1.6f, false}, {3.0f, 0.4f, true}};
    for (const Card& c : cards) {
        face.set("Card_Size", c.size);
        face.set("Card_Aspect", c.aspect);
        frame(face);
        EXPECT_EQ(uniform<48>(program, "cardOff")[0] != 0.0f, c.slides) << "Card_Size " << c.size << ", Card_Aspect " << c.aspect;
    }

    // Smooth: 0 moves the box 0.65 of the way to the new target in one frame, 1 moves it 0.07.
    struct Smoothing {
        float smooth, shift, k;
    } smoothing[] = {{0.0f, 0.05f, 0.65f}, {1.0f, 0.1f, 0.07f}};
    for (const Smoothing& m : smoothing) {
        face.set("Smooth", m.smooth);
        stub.setFaces({{a.x0 + m.shift, a.y0, a.x1 + m.shift, a.y1, 50}, b});
        const float before = face.Tracks()[0].box[0];
        frame(face);
        const float target = face.Tracks()[0].targetBox[0];
        EXPECT_GT(target, before + 0.02f);
        EXPECT_NEAR(face.Tracks()[0].box[0], before + m.k * (target - before), 1e-5) << "Smooth " << m.smooth;
    }

    // Every control the effect read exists under that name.
    std::string missing;
    for (const std::string& name : face.MissingParamReads()) missing += name + " ";
    EXPECT_EQ(missing, "") << "controls read under names that no control has";
    // A misspelt read gives its fallback and is noted, once.
    EXPECT_FLOAT_EQ(face.ParamValue("Min_Confidense", -1.0f), -1.0f);
    EXPECT_EQ(face.OptionIndex("Min_Confidense", 7), 7);
    EXPECT_EQ(face.MissingParamReads(), std::vector<std::string>{"Min_Confidense"});
    face.DeInitGL();
}

TEST_F(FaceEffect, DetectionAndTheViewportChangedMidRunResizeTheReadback) {
    orvtest::StubDetector stub;
    stub.setFaces({{0.3f, 0.3f, 0.45f, 0.7f}});
    host_ = std::make_unique<orvtest::HostFrame>(480, 270);
    FaceProbe face;
    face.UseDetector(stub.call());
    FFGLViewportStruct viewport{0, 0, 480, 270};
    ASSERT_EQ(face.InitGL(&viewport), ffgl::kSuccess);
    struct Step {
        int detection, width, height;
        int readbackWidth, readbackHeight;
    } steps[] = {
        {0, 480, 270, 368, 207},  // "Normal (320)": 76,800 pixels
        {1, 480, 270, 480, 270},  // "Crowd (640)": the whole viewport
        {0, 480, 270, 368, 207},
        {0, 320, 180, 320, 180},  // a smaller viewport fits the budget
        {4, 200, 50, 200, 64},    // the height raised to 64
    };
    int calls = stub.calls();
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + ", Detection " + std::to_string(s.detection));
        face.set("Detection", static_cast<float>(s.detection));
        if (s.width != host_->width() || s.height != host_->height()) {
            host_ = std::make_unique<orvtest::HostFrame>(s.width, s.height);
            FFGLViewportStruct resized{0, 0, static_cast<uint32_t>(s.width), static_cast<uint32_t>(s.height)};
            ASSERT_EQ(face.Resize(&resized), ffgl::kSuccess);
        }
        frame(face);
        EXPECT_EQ(face.Readback().lastSize().width, s.readbackWidth);
        EXPECT_EQ(face.Readback().lastSize().height, s.readbackHeight);
        EXPECT_EQ(stub.calls(), ++calls) << "a readback and a detection every frame";
        ASSERT_EQ(face.Tracks().size(), 1u);
        EXPECT_NEAR(face.Tracks()[0].targetBox[0], 0.3f, 0.02f) << "the face where it is";
    }
    face.DeInitGL();
}

TEST_F(FaceEffect, AHostTextureLargerThanThePictureKeepsTheFacesWhereTheyAre) {
    // A 96 x 64 picture, black with a white face-sized box, in the corner of a 128 x 128 texture
    // whose unused part is white: only the picture may reach the detector.
    orvtest::StubDetector stub;
    stub.findWhiteBox();
    FaceProbe face;
    face.UseDetector(stub.call());
    init(face);
    std::vector<uint8_t> px(128 * 128 * 4, 255);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x) {
            const bool box = x >= 30 && x < 45 && y >= 20 && y < 50;
            for (int c = 0; c < 3; ++c) px[(static_cast<size_t>(y) * 128 + x) * 4 + c] = box ? 255 : 0;
        }
    host_->setInputPadded(96, 64, 128, 128, px.data());
    frame(face);
    ASSERT_EQ(face.Tracks().size(), 1u);
    const auto& box = face.Tracks()[0].targetBox;
    EXPECT_NEAR(box[0], 30.0f / 96, 0.02f);
    EXPECT_NEAR(box[1], 20.0f / 64, 0.02f);
    EXPECT_NEAR(box[2], 45.0f / 96, 0.02f);
    EXPECT_NEAR(box[3], 50.0f / 64, 0.02f);
    face.DeInitGL();
}

}  // namespace
