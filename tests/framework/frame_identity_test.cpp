// The frames of every look and of every framework feature, compared byte for byte with the
// checksums recorded in frame_identity.txt: a change meant to keep behaviour keeps them all.
//
// After a change that is meant to alter frames, look at the pictures this test writes to
// build/test-out/frame-identity/ and record the new checksums:
//     ORV_RECORD_FRAMES=1 ./build/tests/framework/frame_identity_test
// (the file in the source tree is rewritten; commit it with the change).
#include "DiscPicture.h"
#include "GLTest.h"
#include "HostFrame.h"
#include "StubDetector.h"
#include "TestEffects.h"
#include "TestPicture.h"
#include "face/Face.h"
#include "face/LooksShader.h"
#include "framework/FXBase.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Renders a list of scenes and compares a checksum of each frame's pixels with those stored under
// the scene's name in this text file. Scenes run in list order: one that starts afresh gets a new
// effect and host, while a continuing one inherits the effect, its control values and the frame
// counter, so the order is part of the expected result. Input picture, time and beat are computed
// from the scene and that counter, not from a clock. When recording, the comparison is skipped and
// the file is rewritten at the end.
const char* const kChecksumFile = ORV_SOURCE_DIR "/tests/framework/frame_identity.txt";

// Generic inertia alone, cheap enough for a frame above the prefilter's 4,000,000 pixels.
const char* const kPlainCode = "void main() { fragColor = texture( inputTexture, i_uv ); }\n";

class PlainEffect : public FXBase {
public:
    PlainEffect() { SetupFX(kPlainCode, false, 0, 2); }
};

class StubbedFace : public Face {
public:
    StubbedFace() { UseSyncMode(true); }
};

enum class Kind { Face, Everything, EverythingWithDelay, Plain };
enum class Input { Still, Moving };

// scenes() fills this by position, so a new field belongs at the end, with a default, or the
// existing entries shift.
struct Scene {
    std::string name;
    Kind kind;
    std::vector<std::pair<const char*, float>> controls;
    int width = 96, height = 60;
    int frames = 5;
    Input input = Input::Moving;
    // Kind, size and crowd are acted on only when an instance is made, so a continuing scene must
    // repeat those of the scene before it.
    bool continues = false;  // goes on with the previous scene's instance (and its frame count)
    bool crowd = false;      // the 24 overlapping faces instead of the two apart
};

// The moving person; the disc moves right by three pixels a frame when the input moves.
std::vector<uint8_t> picture(int w, int h, int frame, Input input) {
    // On a 96 pixel wide input, frame 3 puts the centre at 33.6 + 9 = 42.6. The frame number runs
    // on through continuing scenes, so the disc does not jump back between looks.
    return fxtest::discPicture(w, h, w * 0.35f + (input == Input::Moving ? 3.0f * frame : 0.0f), h * 0.5f);
}

// A look's name in scene names: lower case, dashes for spaces ("Eye Clone": "eye-clone").
std::string sceneWord(std::string_view lookName) {
    std::string word;
    // Spaces must go because readChecksums() ends the name at the first one. The cast to unsigned
    // char is needed since std::tolower is undefined for negative values.
    for (char c : lookName) word += c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word;
}

// The Style control's value for the look of that name.
float style(std::string_view lookName) { return static_cast<float>(face::lookIndex(lookName)); }

std::vector<Scene> scenes() {
    std::vector<Scene> all;
    // Only look 0 makes an instance. Look 1 then starts at frame 4 with whatever history the
    // effect has kept, so adding or moving a look can change the checksums of the looks after it.
    for (int look = 0; look < face::kLookCount; ++look)
        all.push_back({"look-" + sceneWord(face::kLooks[look].name), Kind::Face,
                       {{"Style", static_cast<float>(look)}, {"Background", 0.6f}}, 96, 60, 4, Input::Moving,
                       look > 0});
    // Every look over a crowd whose faces, labels and clones overlap (Eye Clone at its most
    // clones): what is drawn on top where several faces reach the pixel.
    for (int look = 0; look < face::kLookCount; ++look)
        all.push_back({"crowd-" + sceneWord(face::kLooks[look].name), Kind::Face,
                       {{"Style", static_cast<float>(look)}, {"Clones", 40.0f}, {"Label_Mode", 1.0f}}, 128, 72, 3,
                       Input::Moving, look > 0, true});
    // The scenes from here on each start a new instance, so a control they don't list stays as the
    // effect's constructor left it.
    all.push_back({"face-reveal", Kind::Face, {{"Motion_Mode", 1.0f}, {"Motion_Sens", 0.8f}, {"Style", style("Surveillance")}}, 96, 60, 5});
    all.push_back({"face-debris", Kind::Face,
                   {{"Scope", 1.0f}, {"Debris", 0.9f}, {"Material", 2.0f}, {"Style", style("Surveillance")}}, 96, 60, 6});
    all.push_back({"face-debris-sand-half-scale", Kind::Face,
                   {{"Scope", 1.0f}, {"Debris", 0.7f}, {"Material", 10.0f}, {"Render_Scale", 3.0f}, {"Style", style("Eye Band")}}, 96, 60, 5});
    all.push_back({"face-half-scale", Kind::Face, {{"Render_Scale", 3.0f}, {"Style", style("Sablorne")}, {"Background", 1.0f}}});
    all.push_back({"face-three-quarter-scale", Kind::Face, {{"Render_Scale", 2.0f}, {"Style", style("Mesh")}}});
    all.push_back({"face-studio-3d", Kind::Face, {{"Studio_3D", 1.0f}, {"Style", style("Panels")}}});
    all.push_back({"face-person-alpha", Kind::Face, {{"Scope", 1.0f}, {"Edge_Smooth", 0.5f}, {"Style", style("Surveillance")}}});
    all.push_back({"face-person-luma", Kind::Face, {{"Scope", 1.0f}, {"Mask_Source", 1.0f}, {"Luma_Key", 0.3f}, {"Style", style("Panels")}}});
    all.push_back({"face-still-no-smoothing", Kind::Face, {{"Scope", 1.0f}, {"Edge_Smooth", 0.0f}, {"Style", style("Crowd Color")}}, 96, 60, 2,
                   Input::Still});
    all.push_back({"everything", Kind::Everything, {}, 64, 40, 6});
    all.push_back({"everything-reveal-debris", Kind::Everything,
                   {{"Motion_Mode", 1.0f}, {"Debris", 0.8f}, {"Material", 7.0f}, {"Studio_3D", 0.7f}}, 64, 40, 6});
    all.push_back({"everything-delay-half-scale", Kind::EverythingWithDelay, {{"Render_Scale", 3.0f}}, 64, 40, 6});
    all.push_back({"everything-luma-inertia", Kind::Everything,
                   {{"Mask_Source", 1.0f}, {"Inertia", 2.0f}, {"Render_Scale", 2.0f}}, 64, 40, 4});
    // 2048 x 1960 is 4,014,080 pixels, just past the 4,000,000 limit; a smaller size would no
    // longer reach the case this scene is for.
    all.push_back({"generic-inertia-prefilter", Kind::Plain, {{"Scope", 1.0f}, {"Render_Scale", 1.0f}}, 2048, 1960, 2});
    return all;
}

std::unique_ptr<FXBase> makeEffect(Kind kind, orvtest::StubDetector& stub) {
    switch (kind) {
        case Kind::Face: {
            auto face = std::make_unique<StubbedFace>();
            face->UseDetector(stub.call());
            return face;
        }
        case Kind::Everything: return std::make_unique<fxtest::EveryPassEffect>(false);
        case Kind::EverythingWithDelay: return std::make_unique<fxtest::EveryPassEffect>(true);
        case Kind::Plain: return std::make_unique<PlainEffect>();
    }
    // Reached only by a value outside the enum, as each enumerator returns above.
    return nullptr;
}

uint64_t fnv1a(const std::vector<uint8_t>& bytes) {
    uint64_t h = 1469598103934665603ull;
    // Each byte is mixed into the running value before the multiply, so the order of the bytes
    // counts as well as their values. The unsigned product wraps modulo 2^64 by definition.
    for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

std::string hex(uint64_t v) {
    // Sixteen digits and the terminator. Leading zeros are kept, so 255 becomes 00000000000000ff
    // and every sum has the same width.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

// Scene name -> the checksums of its frames, one word each.
std::map<std::string, std::string> readChecksums() {
    std::map<std::string, std::string> recorded;
    std::ifstream in(kChecksumFile);
    std::string line;
    // If the file can't be opened the loop ends at once and the map stays empty; the test then
    // reports each scene as having no checksums.
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t space = line.find(' ');
        // The rest of the line stays one string, to be compared whole with the joined sums. A line
        // without a space is ignored, and a repeated name keeps its last line.
        if (space != std::string::npos) recorded[line.substr(0, space)] = line.substr(space + 1);
    }
    return recorded;
}

class FrameIdentity : public orvtest::GLTest {};

TEST_F(FrameIdentity, EveryLookAndFrameworkFeatureRendersTheRecordedFrames) {
    // Only the variable's presence counts, so ORV_RECORD_FRAMES=0 records too.
    const bool record = std::getenv("ORV_RECORD_FRAMES") != nullptr;
    const std::map<std::string, std::string> recorded = readChecksums();
    const std::filesystem::path pictures = ORV_BINARY_DIR "/test-out/frame-identity";
    std::filesystem::create_directories(pictures);
    // The pixels come bottom row first, while PNG stores the top row first.
    stbi_flip_vertically_on_write(1);

    std::ostringstream rewritten;
    rewritten << "# Frame checksums (FNV-1a 64 of RGBA8, bottom row first) written by frame_identity_test:\n"
                 "# a line per scene, its name and a checksum per frame; look-<look> and crowd-<look> for\n"
                 "# every look of the Style list. To record after a change meant to alter frames (look at\n"
                 "# the pictures in build/test-out/frame-identity/ first):\n"
                 "#     ORV_RECORD_FRAMES=1 build/tests/framework/frame_identity_test\n";
    orvtest::StubDetector stub;
    const std::vector<orvtest::StubFace> twoFaces = {{0.2f, 0.25f, 0.42f, 0.8f, 88}, {0.6f, 0.3f, 0.78f, 0.75f, 61}};
    std::unique_ptr<FXBase> effect;
    std::unique_ptr<orvtest::HostFrame> host;
    int frame = 0;
    for (const Scene& scene : scenes()) {
        SCOPED_TRACE(scene.name);
        if (!scene.continues) {
            // This has to come before effect is replaced below: destroying an instance makes no GL
            // call, so its GL objects would stay behind in the context.
            if (effect) effect->DeInitGL();
            stub.setFaces(scene.crowd ? orvtest::overlappingCrowd() : twoFaces);
            effect = makeEffect(scene.kind, stub);
            host = std::make_unique<orvtest::HostFrame>(scene.width, scene.height);
            FFGLViewportStruct viewport{0, 0, static_cast<uint32_t>(scene.width), static_cast<uint32_t>(scene.height)};
            ASSERT_EQ(effect->InitGL(&viewport), ffgl::kSuccess);
            frame = 0;
        }
        for (const auto& [name, value] : scene.controls) {
            ASSERT_NE(effect->GetParam(name), nullptr) << name;
            effect->GetParam(name)->setValue(value);
        }
        // The input is capped apart from the output size: the 2048 x 1960 scene gets a 256 x 160
        // picture, the small scenes one of their own size.
        const int inputWidth = std::min(scene.width, 256), inputHeight = std::min(scene.height, 160);
        std::string sums;
        std::vector<uint8_t> pixels;
        for (int i = 0; i < scene.frames; ++i, ++frame) {
            host->setInput(inputWidth, inputHeight, picture(inputWidth, inputHeight, frame, scene.input).data());
            // A fixed 30 frames a second: frame 3 is at 1.1 seconds however long rendering takes.
            // The beat phase below wraps likewise, from 0.9 at frame 3 to 0.2 at frame 4.
            effect->SetTime(1.0 + frame / 30.0);
            effect->SetBeatInfo(120.0f, std::fmod(frame * 0.3f, 1.0f));
            ASSERT_TRUE(host->process(*effect));
            pixels = orvtest::readPixels(host->framebuffer(), 0, 0, scene.width, scene.height);
            sums += (i ? " " : "") + hex(fnv1a(pixels));
        }
        const std::string png = (pictures / (scene.name + ".png")).string();
        // Written before the comparison and on every run, so a failing scene has its picture at
        // hand. pixels holds just the scene's last frame by now; a change in an earlier frame may
        // not show in it.
        stbi_write_png(png.c_str(), scene.width, scene.height, 4, pixels.data(), scene.width * 4);
        rewritten << scene.name << ' ' << sums << '\n';
        if (record) continue;
        const auto found = recorded.find(scene.name);
        if (found == recorded.end()) {
            ADD_FAILURE() << "no checksums recorded for " << scene.name << "; see the head of " << kChecksumFile;
            continue;
        }
        EXPECT_EQ(found->second, sums) << "frames changed; the last one is " << png;
    }
    if (effect) effect->DeInitGL();
    // The file is replaced as a whole, which drops scenes no longer listed. A failed ASSERT
    // returns from the test before this point and leaves the old file untouched.
    if (record) std::ofstream(kChecksumFile) << rewritten.str();
}

}  // namespace
