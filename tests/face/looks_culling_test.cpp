// The looks' screen-tile culling and early bounds change no pixel: every look over a table of
// scenes renders, byte for byte, the frame of the plain loops over every face (the shader built
// with LOOKS_UNCULLED). Viewports are small and mostly not multiples of the tile size.
#include "GLTest.h"
#include "HostFrame.h"
#include "StubDetector.h"
#include "TestPicture.h"
#include "face/Face.h"
#include "face/LooksShader.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

class SceneFace : public Face {
public:
    explicit SceneFace(face::TileCulling culling, face::LookPrograms programs = {}) : Face(culling, programs) {
        UseSyncMode(true);
        set("Debris", 0.0f);
        set("Grain", 0.0f);
        // Label numbers refresh on the wall clock; names alone keep two runs in step.
        set("Label_Mode", 1.0f);
    }
    void set(const char* name, float v) { GetParam(name)->setValue(v); }
    void setText(const char* name, const std::string& text) { GetParam(name)->setText(text); }
};

struct Scene {
    const char* name;
    int w, h;
    std::vector<orvtest::StubFace> faces;
    std::vector<std::pair<const char*, float>> settings;
    bool logo = false;
    // Frames before the looks are compared; faces reach full strength (and can hide what lies
    // under them) after about 50.
    int frames = 4;
    // Only this look, where the scene tests one look's bound alone (every look when empty).
    std::string_view onlyLook = {};
};

std::vector<orvtest::StubFace> grid(int n) {
    std::vector<orvtest::StubFace> faces;
    for (int i = 0; i < n; ++i) {
        const float x = 0.03f + (i % 6) * 0.16f, y = 0.04f + (i / 6) * 0.24f;
        faces.push_back({x, y, x + 0.1f, y + 0.17f, 80 + i % 7});
    }
    return faces;
}

const std::vector<orvtest::StubFace> kEdgeFaces = {{-0.06f, 0.5f, 0.14f, 0.85f, 88},
                                                   {0.86f, -0.08f, 1.05f, 0.28f, 91},
                                                   {0.42f, 0.82f, 0.6f, 1.12f, 84},
                                                   {0.0f, 0.0f, 0.12f, 0.2f, 95},
                                                   {0.9f, 0.7f, 1.1f, 1.05f, 80}};
const std::vector<orvtest::StubFace> kTilted = {{0.1f, 0.2f, 0.35f, 0.7f, 90, 0.35f},
                                                {0.55f, 0.3f, 0.8f, 0.8f, 85, -0.45f},
                                                {0.4f, 0.05f, 0.55f, 0.35f, 80, 0.2f}};

std::vector<Scene> scenes() {
    const std::vector<orvtest::StubFace> one = {{0.4f, 0.3f, 0.58f, 0.66f, 90}};
    return {
        {"no faces", 97, 61, {}, {}},
        {"one face", 150, 83, one, {}},
        {"one face, the frame smaller than a tile", 37, 22, one, {}},
        {"one face filling the frame", 160, 90, {{0.25f, 0.04f, 0.7f, 0.96f, 92}}, {}},
        {"24 faces on a grid, Clones 40", 161, 90, grid(24), {{"Clones", 40.0f}}},
        {"24 overlapping faces of mixed sizes", 203, 117, orvtest::overlappingCrowd(), {}},
        {"24 overlapping faces at full strength", 203, 117, orvtest::overlappingCrowd(), {}, false, 60},
        {"faces at and past the frame's edges", 130, 75, kEdgeFaces, {}},
        {"tilted eyes", 144, 96, kTilted, {}},
        {"Clones 0, hex labels and a logo with text", 150, 83, grid(8),
         {{"Clones", 0.0f}, {"Label_Mode", 0.0f}, {"Font", 0.0f}, {"Logo_Place", 1.0f}, {"Logo_Y", 0.4f}}, true},
        {"font labels swaying, zooming and glitching", 150, 83, grid(8),
         {{"Text_Sway", 1.0f}, {"Text_Zoom", 1.0f}, {"Text_Noise", 1.0f}, {"Label_Size", 2.0f}}},
        {"font labels with a logo with text", 160, 90, grid(6),
         {{"Logo_Place", 1.0f}, {"Logo_Size", 2.0f}, {"Logo_X", -0.3f}}, true},
        {"labels off, no jaw, every face sliced", 150, 83, grid(8), {{"Labels", 0.0f}, {"Jaw", 0.0f}, {"Slices", 1.0f}}},
        {"every size control at its top, card spacing off", 131, 79, kTilted,
         {{"Line_Width", 8.0f}, {"Label_Size", 3.0f}, {"Box_Pad", 1.0f}, {"Band_Length", 1.5f}, {"Veil_Width", 4.5f},
          {"Veil_Height", 1.5f}, {"Bloom_Size", 3.0f}, {"Card_Size", 3.0f}, {"Card_Aspect", 0.4f}, {"Zoom", 2.0f},
          {"Offset", 3.0f}, {"Slices", 1.0f}, {"Card_Zoom", 3.0f}, {"Background", 1.0f}, {"Card_Spacing", 0.0f},
          {"Card_Tilt", 1.0f}}},
        // Tiles far smaller than the veil, so that one left out beyond a band bound drawn too
        // tight drops the few blossoms standing at the band's thin edge.
        {"a veil many tiles tall, its band's ends in the frame", 480, 400, {{0.25f, 0.15f, 0.75f, 0.85f, 90}},
         {{"Veil_Width", 0.6f}, {"Veil_Height", 1.5f}, {"Bloom_Size", 0.3f}}, false, 4, "Flower Veil"},
    };
}

// A smooth colour picture with a checker, opaque on the right, half transparent on the left.
std::vector<uint8_t> picture(int w, int h) {
    return orvtest::colourPicture(w, h, 5, [=](int x, int) { return x < w / 4 ? 128 / 255.0f : 1.0f; });
}

std::string logoFile() {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "looks_culling_logo.png";
    std::vector<uint8_t> px(16 * 8 * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = static_cast<uint8_t>(i * 3);
        px[i + 1] = 200;
        px[i + 2] = 60;
        px[i + 3] = 255;
    }
    stbi_write_png(path.string().c_str(), 16, 8, 4, px.data(), 16 * 4);
    return path.string();
}

// The largest difference of any channel of any pixel, in 8-bit steps.
int largestStep(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int most = 0;
    for (size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(a[i] - b[i]));
    return most;
}

// Pixels that differ, where the first one is and by how much at most.
std::string differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w) {
    int count = 0, first = -1;
    for (size_t i = 0; i < a.size(); i += 4)
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] || a[i + 3] != b[i + 3]) {
            if (first < 0) first = static_cast<int>(i / 4);
            ++count;
        }
    if (count == 0) return "none";
    return std::to_string(count) + " pixels, the first at (" + std::to_string(first % w) + ", " +
           std::to_string(first / w) + "), by up to " + std::to_string(largestStep(a, b)) + " steps";
}

using LooksCulling = orvtest::GLTest;

TEST_F(LooksCulling, EveryLookDrawsTheFramesOfThePlainLoopsOverEveryFace) {
    const std::string logo = logoFile();
    for (const Scene& scene : scenes()) {
        SCOPED_TRACE(scene.name);
        const std::vector<uint8_t> input = picture(scene.w, scene.h);
        // Culled as shipped (a program per look, for the main and the tile pass alike), culled
        // with one program switching between the looks, and the plain loops.
        orvtest::HostFrame culledHost(scene.w, scene.h), oneHost(scene.w, scene.h), plainHost(scene.w, scene.h);
        for (orvtest::HostFrame* host : {&culledHost, &oneHost, &plainHost}) host->setInput(scene.w, scene.h, input.data());
        orvtest::StubDetector stub;
        stub.setFaces(scene.faces);
        SceneFace culled(face::TileCulling{true}), one(face::TileCulling{true}, face::LookPrograms{false}),
            plain(face::TileCulling{false});
        FFGLViewportStruct viewport{0, 0, static_cast<uint32_t>(scene.w), static_cast<uint32_t>(scene.h)};
        for (SceneFace* f : {&culled, &one, &plain}) {
            for (const auto& [name, value] : scene.settings) f->set(name, value);
            if (scene.logo) f->setText("Logo", logo);
            f->UseDetector(stub.call());
            ASSERT_EQ(f->InitGL(&viewport), ffgl::kSuccess);
        }
        // Both effects run the same frames, so that fades, ages and card slides stay in step.
        auto frame = [&](int look) {
            for (SceneFace* f : {&culled, &one, &plain}) f->set("Style", static_cast<float>(look));
            EXPECT_TRUE(culledHost.process(culled));
            EXPECT_TRUE(oneHost.process(one));
            EXPECT_TRUE(plainHost.process(plain));
        };
        for (int i = 0; i < scene.frames; ++i) frame(i % 2 ? face::lookIndex("Sablorne") : face::lookIndex("Eye Clone"));
        for (size_t look = 0; look < std::size(face::kLooks); ++look) {
            if (!scene.onlyLook.empty() && face::kLooks[look].name != scene.onlyLook) continue;
            SCOPED_TRACE(face::kLooks[look].name);
            frame(static_cast<int>(look));
            const auto a = orvtest::readPixels(culledHost.framebuffer(), 0, 0, scene.w, scene.h);
            const auto b = orvtest::readPixels(plainHost.framebuffer(), 0, 0, scene.w, scene.h);
            EXPECT_EQ(differences(a, b, scene.w), "none");
            // One program for every look (the benchmarks' reference) compiles a look amid all the
            // others and rounds the odd pixel by a step; a face or part left out of a tile would
            // differ by far more.
            const auto one = orvtest::readPixels(oneHost.framebuffer(), 0, 0, scene.w, scene.h);
            EXPECT_LE(largestStep(one, b), 1) << "one program for every look: " << differences(one, b, scene.w);
            // To look at the frames: LOOKS_CULLING_PNG_DIR names a folder for the culled and the plain ones.
            if (const char* dir = std::getenv("LOOKS_CULLING_PNG_DIR")) {
                const std::string path = std::string(dir) + "/" + scene.name + " - " +
                                         std::string(face::kLooks[look].name) + ".png";
                stbi_write_png(path.c_str(), scene.w, scene.h, 4, a.data() + (scene.h - 1) * scene.w * 4, -scene.w * 4);
                stbi_write_png((path + ".plain.png").c_str(), scene.w, scene.h, 4, b.data() + (scene.h - 1) * scene.w * 4, -scene.w * 4);
            }
        }
        for (SceneFace* f : {&culled, &one, &plain}) f->DeInitGL();
    }
}

}  // namespace
