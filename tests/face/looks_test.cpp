// Every look on real frames: faces put at known places through the stand-in detector, the
// frames rendered on the headless context and read back.
#include "GLTest.h"
#include "HostFrame.h"
#include "StubDetector.h"
#include "TestPicture.h"
#include "face/Face.h"
#include "face/LabelTexts.h"
#include "face/LooksShader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kW = 160, kH = 90;

// The hex digit bitmaps the looks draw (5 x 5, bit 24 top left).
constexpr int kHexGlyphs[16] = {15324974, 4591758, 31504927, 31496254, 19496002, 33060926, 15235630, 32540804,
                                15252014, 15252526, 15269425, 32045630, 16269839, 32032318, 33061407, 33061392};

class LooksFace : public Face {
public:
    LooksFace() {
        UseSyncMode(true);
        set("Grain", 0.0f);  // grain differs frame to frame; most checks want a still picture
        if (GetParam("Debris")) set("Debris", 0.0f);
    }
    using ffglqs::Plugin::MainProgram;
    void set(const char* name, float v) { GetParam(name)->setValue(v); }
    void look(int index) { set("Style", static_cast<float>(index)); }
};

struct Pixel {
    int r, g, b, a;
};

struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> px;  // bottom row first
    Pixel at(int x, int y) const {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

int maxDiff(Pixel a, Pixel b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

// A smooth, opaque colour picture with a blue checker, or (`plain`) flat blue.
std::vector<uint8_t> colourPicture(int w, int h, bool plain = false) {
    return orvtest::colourPicture(w, h, plain ? 0 : 6);
}

std::vector<uint8_t> flatPicture(int w, int h, std::array<uint8_t, 4> rgba) {
    std::vector<uint8_t> p(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < p.size(); i += 4) std::copy(rgba.begin(), rgba.end(), p.begin() + i);
    return p;
}

// 24 faces on a 6 x 4 grid.
std::vector<orvtest::StubFace> crowd() {
    std::vector<orvtest::StubFace> faces;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 6; ++c) {
            const float x = 0.03f + c * 0.16f, y = 0.04f + r * 0.24f;
            faces.push_back({x, y, x + 0.1f, y + 0.17f, 80 + c + r});
        }
    return faces;
}

class Looks : public orvtest::GLTest {
protected:
    void TearDown() override {
        host_.reset();
        GLTest::TearDown();
    }
    // A face effect on a w x h host with `picture` as input and `faces` found in every frame.
    void start(LooksFace& face, const std::vector<orvtest::StubFace>& faces, const std::vector<uint8_t>& picture,
               int w = kW, int h = kH) {
        host_ = std::make_unique<orvtest::HostFrame>(w, h);
        host_->setInput(w, h, picture.data());
        stub_.setFaces(faces);
        face.UseDetector(stub_.call());
        FFGLViewportStruct viewport{0, 0, static_cast<uint32_t>(w), static_cast<uint32_t>(h)};
        ASSERT_EQ(face.InitGL(&viewport), ffgl::kSuccess);
    }
    // Runs `frames` frames (faces fade in by 18% of the way a frame) and reads the last one back.
    Image run(LooksFace& face, int frames) {
        for (int i = 0; i < frames; ++i) EXPECT_TRUE(host_->process(face));
        Image img;
        img.w = host_->width();
        img.h = host_->height();
        img.px = orvtest::readPixels(host_->framebuffer(), 0, 0, img.w, img.h);
        return img;
    }
    // Element `index` of a vec4 (or vec2) array uniform of the main program.
    template <size_t N>
    static std::array<float, N> uniform(LooksFace& face, const char* name, int index = 0) {
        std::array<float, N> v{};
        const std::string element = std::string(name) + "[" + std::to_string(index) + "]";
        glGetUniformfv(face.MainProgram().id(), glGetUniformLocation(face.MainProgram().id(), element.c_str()), v.data());
        return v;
    }
    // Pixel under a point of P space (x 0..aspect, y 0..1).
    static std::pair<int, int> pixelOf(const Image& img, float px, float py) {
        return {static_cast<int>(std::floor(px / (static_cast<float>(img.w) / img.h) * img.w)),
                static_cast<int>(std::floor(py * img.h))};
    }
    static Pixel atP(const Image& img, float px, float py) {
        auto [x, y] = pixelOf(img, px, py);
        return img.at(x, y);
    }

    orvtest::StubDetector stub_;
    std::unique_ptr<orvtest::HostFrame> host_;
};

// ---- no faces ------------------------------------------------------------------------------

struct Rgb {
    float r, g, b;
};
float lumaOf(Rgb c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }
Rgb mixRgb(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb grey(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    return {v, v, v};
}
Rgb hexRgb(int h) { return {((h >> 16) & 255) / 255.0f, ((h >> 8) & 255) / 255.0f, (h & 255) / 255.0f}; }

struct NoFaceCase {
    int look;
    std::vector<std::pair<const char*, float>> settings;
    // Expected straight colour and alpha for the input colour, and whether odd rows are darkened.
    std::function<Rgb(Rgb)> colour;
    float alpha;
    float oddRowFactor;
};

TEST_F(Looks, WithoutFacesEachLookShowsItsTreatmentOfThePicture) {
    const Rgb in{200 / 255.0f, 120 / 255.0f, 60 / 255.0f};
    const float L = lumaOf(in);
    const auto same = [](Rgb c) { return c; };
    const NoFaceCase cases[] = {
        {0, {{"Tint", 1.0f}, {"Scanlines", 0.4f}},
         [&](Rgb) { return mixRgb(hexRgb(0x080606), hexRgb(0xd8cccc), std::clamp(L * 1.1f, 0.0f, 1.0f)); }, 1.0f, 0.9f},
        {0, {{"Tint", 0.0f}, {"Scanlines", 1.0f}}, same, 1.0f, 0.75f},
        {1, {{"Tint", 1.0f}, {"Scanlines", 0.0f}}, [&](Rgb) { return grey((L - 0.5f) * 1.25f + 0.5f); }, 1.0f, 1.0f},
        {2, {}, [&](Rgb) { return grey((L - 0.5f) * 1.2f + 0.5f); }, 1.0f, 1.0f},
        {3, {}, same, 1.0f, 1.0f},
        {4, {{"Tint", 1.0f}}, [&](Rgb c) { return mixRgb(c, Rgb{L * 0.9f, L * 0.95f, L}, 0.6f); }, 1.0f, 1.0f},
        {5, {{"Tint", 0.5f}}, [](Rgb c) { return Rgb{c.r * 0.7f, c.g * 0.7f, c.b * 0.7f}; }, 1.0f, 1.0f},
        {6, {}, same, 1.0f, 1.0f},
        {7, {{"Tint", 0.5f}}, [&](Rgb c) { return mixRgb(c, grey((L - 0.5f) * 1.2f + 0.5f), 0.5f); }, 1.0f, 1.0f},
        {8, {}, same, 1.0f, 1.0f},
        {9, {}, same, 1.0f, 1.0f},
        {10, {{"Background", 0.0f}}, [](Rgb) { return Rgb{0, 0, 0}; }, 0.0f, 1.0f},
        {10, {{"Background", 1.0f}}, same, 1.0f, 1.0f},
    };
    LooksFace face;
    start(face, {}, flatPicture(kW, kH, {200, 120, 60, 255}));
    for (const NoFaceCase& c : cases) {
        SCOPED_TRACE(face::kLooks[c.look].name);
        face.look(c.look);
        for (const auto& [name, v] : {std::pair<const char*, float>{"Tint", 1.0f}, {"Scanlines", 0.4f}, {"Background", 0.0f}})
            face.set(name, v);
        for (const auto& [name, v] : c.settings) face.set(name, v);
        const Image img = run(face, 1);
        const Rgb want = c.colour(in);
        for (int y : {10, 11, 44, 45}) {
            const float k = (y % 2) ? c.oddRowFactor : 1.0f;
            const Pixel expect{static_cast<int>(std::lround(std::clamp(want.r * k, 0.0f, 1.0f) * c.alpha * 255)),
                               static_cast<int>(std::lround(std::clamp(want.g * k, 0.0f, 1.0f) * c.alpha * 255)),
                               static_cast<int>(std::lround(std::clamp(want.b * k, 0.0f, 1.0f) * c.alpha * 255)),
                               static_cast<int>(std::lround(c.alpha * 255))};
            for (int x : {3, 80, 150}) EXPECT_LE(maxDiff(img.at(x, y), expect), 2) << "x " << x << " y " << y;
        }
    }
    face.DeInitGL();
}

// ---- valid premultiplied colour ------------------------------------------------------------

TEST_F(Looks, EveryLookGivesValidPremultipliedColourWithNoneOneAndTwentyFourFaces) {
    // Transparent, half transparent and opaque thirds; default controls, grain on.
    std::vector<uint8_t> picture = colourPicture(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t* q = &picture[(static_cast<size_t>(y) * kW + x) * 4];
            const int a = x < kW / 3 ? 0 : (x < 2 * kW / 3 ? 128 : 255);
            for (int c = 0; c < 3; ++c) q[c] = static_cast<uint8_t>(q[c] * a / 255);
            q[3] = static_cast<uint8_t>(a);
        }
    const std::vector<std::vector<orvtest::StubFace>> faceSets = {{}, {{0.4f, 0.3f, 0.6f, 0.75f, 90}}, crowd()};
    for (const auto& faces : faceSets) {
        LooksFace face;
        face.set("Grain", 1.0f);
        face.set("Background", 0.6f);
        face.set("Slices", 1.0f);
        start(face, faces, picture);
        run(face, 5);
        for (int look = 0; look < face::kLookCount; ++look) {
            SCOPED_TRACE(std::string(face::kLooks[look].name) + ", faces " + std::to_string(faces.size()));
            face.look(look);
            const Image img = run(face, 1);
            int bad = 0;
            for (size_t i = 0; i < img.px.size(); i += 4)
                if (img.px[i] > img.px[i + 3] || img.px[i + 1] > img.px[i + 3] || img.px[i + 2] > img.px[i + 3]) ++bad;
            EXPECT_EQ(bad, 0);
        }
        face.DeInitGL();
    }
}

// ---- hex labels ----------------------------------------------------------------------------

// Reads a hex glyph back: `center(gx, gy)` gives the pixel at the middle of bitmap column gx, row
// gy (0 top); `ink` says whether a pixel is drawn in the digit colour. -1 when no digit matches.
int readGlyph(const Image& img, const std::function<std::pair<float, float>(int, int)>& center,
              const std::function<bool(Pixel)>& ink) {
    int bits = 0;
    for (int gy = 0; gy < 5; ++gy)
        for (int gx = 0; gx < 5; ++gx) {
            const auto [x, y] = center(gx, gy);
            const float aspect = static_cast<float>(img.w) / img.h;
            if (ink(img.at(static_cast<int>(x / aspect * img.w), static_cast<int>(y * img.h))))
                bits |= 1 << (24 - (gy * 5 + gx));
        }
    for (int g = 0; g < 16; ++g)
        if (kHexGlyphs[g] == bits) return g;
    return -1;
}

struct HexLabelCase {
    int look;
    // Middle of glyph cell (character ci, bitmap column gx, row gy) from the face's padded box
    // in P space, the pixel size and the controls set below.
    std::function<std::pair<float, float>(float lox, float loy, float hix, float hiy, float px, int ci, int gx, int gy)> cell;
    std::function<bool(Pixel)> ink, paper;
};

TEST_F(Looks, HexLabelsReadTheSameCodeAndScoreAsTheLabelText) {
    constexpr int w = 320, h = 180;
    const float labelSize = 3.0f, boxPad = 0.25f, lineWidth = 2.0f;
    const HexLabelCase cases[] = {
        {0,  // Surveillance, Mono: white bar, near-black digits
         [&](float lox, float loy, float, float hiy, float px, int ci, int gx, int gy) {
             const float lw = lineWidth * px, lh = std::max(16 * px * labelSize, 0.16f * (hiy - loy));
             const float cw = 0.62f * lh;
             const float lx = ci + (gx + 0.5f) / 6, ly = (5 - gy + 0.5f) / 7;
             return std::make_pair(lox - 3 * lw + 0.3f * cw + lx * cw, hiy + 3 * lw + 0.08f * lh + ly * 0.84f * lh);
         },
         [](Pixel p) { return p.r < 40 && p.g < 40 && p.b < 40; },
         [](Pixel p) { return p.r > 245 && p.g > 245 && p.b > 245; }},
        {4,  // Panels: yellow tag, black digits
         [&](float lox, float loy, float hix, float hiy, float px, int ci, int gx, int gy) {
             const float lh = 11 * px * labelSize;
             const float fhx = (hix - lox) * 0.5f * (1 + boxPad), fhy = (hiy - loy) * 0.5f * (1 + boxPad);
             const float lx = ci + (gx + 0.5f) / 6, ly = (5 - gy + 0.5f) / 7;
             return std::make_pair(lox - fhx * boxPad + lx * 0.75f * lh, hiy + fhy * boxPad + 2 * lineWidth * px + ly * lh);
         },
         [](Pixel p) { return p.r < 40 && p.g < 40; },
         [](Pixel p) { return p.r > 240 && p.g > 190 && p.b < 60; }},
    };
    LooksFace face;
    face.set("Palette", 3.0f);  // Mono
    face.set("Font", 0.0f);
    face.set("Label_Mode", 0.0f);
    face.set("Label_Size", labelSize);
    face.set("Line_Width", lineWidth);
    face.set("Scanlines", 0.0f);
    face.set("Scan", 0.0f);
    start(face, {{0.08f, 0.25f, 0.2f, 0.6f, 87}}, colourPicture(w, h), w, h);
    run(face, 24);
    for (const HexLabelCase& c : cases) {
        SCOPED_TRACE(face::kLooks[c.look].name);
        face.look(c.look);
        const Image img = run(face, 1);
        ASSERT_EQ(face.Tracks().size(), 1u);
        const face::FaceTrack& track = face.Tracks()[0];
        const std::string text = face::idText(track.id, face::scoreDigits(track.confidence));
        ASSERT_EQ(text.size(), 7u);
        const auto box = uniform<4>(face, "faceBox");
        const float aspect = static_cast<float>(w) / h, px = 1.0f / h;
        std::string read;
        for (int ci = 0; ci < 7; ++ci) {
            if (ci == 4) {
                read += ' ';
                continue;
            }
            const int g = readGlyph(
                img,
                [&](int gx, int gy) { return c.cell(box[0] * aspect, box[1], box[2] * aspect, box[3], px, ci, gx, gy); },
                c.ink);
            read += g < 0 ? '?' : "0123456789ABCDEF"[g];
        }
        EXPECT_EQ(read, text);
        // Digits and paper in the palette's colours: the spacing cell between the code and the
        // score is all paper.
        for (int gy = 0; gy < 5; ++gy)
            for (int gx = 0; gx < 5; ++gx) {
                const auto [x, y] = c.cell(box[0] * aspect, box[1], box[2] * aspect, box[3], px, 4, gx, gy);
                EXPECT_TRUE(c.paper(atP(img, x, y))) << gx << "," << gy;
            }
    }
    face.DeInitGL();
}

// ---- per-look properties with faces ----------------------------------------------------------

bool isGreen(Pixel p) { return p.g > 200 && p.r < 130 && p.b < 160; }

TEST_F(Looks, EyeCloneDrawsOnlyTheSourceBoxesWithoutClonesAndScattersThemWithClones) {
    LooksFace face;
    face.look(2);
    start(face, {{0.4f, 0.3f, 0.6f, 0.75f, 90}}, colourPicture(kW, kH));
    run(face, 16);
    for (float clones : {0.0f, 40.0f}) {
        SCOPED_TRACE(clones);
        face.set("Clones", clones);
        const Image img = run(face, 1);
        const auto eyes = uniform<4>(face, "faceEyes");
        const float aspect = static_cast<float>(kW) / kH;
        const float ed = std::hypot((eyes[2] - eyes[0]) * aspect, eyes[3] - eyes[1]);
        int near = 0, far = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                if (!isGreen(img.at(x, y))) continue;
                const float px = (x + 0.5f) / kH, py = (y + 0.5f) / kH;
                const float d = std::min(std::hypot(px - eyes[0] * aspect, py - eyes[1]), std::hypot(px - eyes[2] * aspect, py - eyes[3]));
                (d < 0.5f * ed + 2.0f / kH ? near : far)++;
            }
        EXPECT_GT(near, 10);  // the two source boxes
        if (clones == 0.0f) EXPECT_EQ(far, 0);
        else EXPECT_GT(far, 200);
    }
    face.DeInitGL();
}

struct LabelsCase {
    int look;
    std::vector<std::pair<const char*, float>> settings;
    // Where this look may draw its labels, given the padded box (P space) and the pixel size.
    std::function<bool(float x, float y, float lox, float loy, float hix, float hiy, float px)> labelArea;
};

TEST_F(Looks, LabelsOffDrawsNoLabelNumberOrTag) {
    const LabelsCase cases[] = {
        {0, {{"Font", 0.0f}, {"Label_Mode", 0.0f}},  // hex label bar above the box
         [](float x, float y, float lox, float loy, float hix, float hiy, float px) {
             const float lw = 2 * px, lh = std::max(16 * px, 0.16f * (hiy - loy));
             return x >= lox - 3 * lw - px && x <= std::max(hix + 3 * lw, lox - 3 * lw + 7.6f * 0.62f * lh) + px &&
                    y >= hiy + 3 * lw - px && y <= hiy + 3 * lw + lh + px;
         }},
        {0, {},  // font label above the box, swaying and zooming
         [](float x, float y, float lox, float loy, float hix, float hiy, float px) {
             const float lh = std::max(16 * px, 0.16f * (hiy - loy));
             return y >= hiy && y <= hiy + 6 * px + 1.4f * lh && x >= lox - 6 * lh && x <= hix + 6 * lh;
         }},
        {4, {},  // Panels: the hex tag over the grown box
         [](float x, float y, float lox, float loy, float hix, float hiy, float px) {
             const float lh = 11 * px, fhx = (hix - lox) * 0.625f, fhy = (hiy - loy) * 0.625f;
             const float l0x = lox - fhx * 0.25f, l0y = hiy + fhy * 0.25f + 4 * px;
             return x >= l0x - px && x <= l0x + 7 * 0.75f * lh + px && y >= l0y - px && y <= l0y + lh + px;
         }},
        {8, {{"Clone_Rate", 0.0f}},  // Feature Hack: tags, cut-out edges, brackets and dots all stay near the face
         [](float x, float y, float lox, float loy, float hix, float hiy, float) {
             const float m = 0.6f * (hix - lox);
             return x >= lox - m && x <= hix + m && y >= loy - m && y <= hiy + m;
         }},
        {10, {},  // Sablorne: the header and its rule across the top of the card
         [](float, float y, float, float loy, float, float hiy, float) {
             const float fh = (hiy - loy) / 1.25f;
             return y >= (loy + hiy) * 0.5f + 0.1f * fh;
         }},
    };
    LooksFace face;
    face.set("Text_Noise", 0.0f);
    face.set("Scan", 0.0f);  // the scan line moves from frame to frame
    start(face, {{0.4f, 0.2f, 0.55f, 0.6f, 90}}, colourPicture(kW, kH));
    run(face, 16);
    const std::array<float, 4> box = uniform<4>(face, "faceBox");
    for (const LabelsCase& c : cases) {
        SCOPED_TRACE(face::kLooks[c.look].name);
        face.look(c.look);
        face.set("Font", 7.0f);
        face.set("Label_Mode", 3.0f);
        for (const auto& [name, v] : c.settings) face.set(name, v);
        Image images[2];
        for (int on = 0; on < 2; ++on) {
            face.set("Labels", static_cast<float>(on));
            images[on] = run(face, 1);
        }
        const float aspect = static_cast<float>(kW) / kH, px = 1.0f / kH;
        int differ = 0, outside = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                if (maxDiff(images[0].at(x, y), images[1].at(x, y)) <= 2) continue;
                ++differ;
                if (!c.labelArea((x + 0.5f) * px, (y + 0.5f) * px, box[0] * aspect, box[1], box[2] * aspect, box[3], px))
                    ++outside;
            }
        EXPECT_GT(differ, 20);  // the labels are drawn when on...
        EXPECT_EQ(outside, 0);  // ...and switching them off changes nothing else
    }
    face.DeInitGL();
}

TEST_F(Looks, EyeCloneNumbersGoWithLabels) {
    LooksFace face;
    face.look(2);
    face.set("Clone_Rate", 0.0f);  // the layout stays put between the two pictures
    start(face, {{0.4f, 0.3f, 0.6f, 0.75f, 90}}, colourPicture(kW, kH));
    run(face, 12);
    Image images[2];
    for (int on = 0; on < 2; ++on) {
        face.set("Labels", static_cast<float>(on));
        images[on] = run(face, 1);
    }
    face.DeInitGL();
    int differ = 0, greenWhereOn = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (maxDiff(images[0].at(x, y), images[1].at(x, y)) > 2) {
                ++differ;
                greenWhereOn += isGreen(images[1].at(x, y)) ? 1 : 0;
            }
    EXPECT_GT(differ, 20);
    EXPECT_GT(greenWhereOn, differ / 2);  // what Labels adds are green digits
}

TEST_F(Looks, SablorneCardContentSlidesWithItsCardWhileTheBackgroundStays) {
    LooksFace face;
    face.look(10);
    face.set("Background", 1.0f);
    face.set("Card_Spacing", 0.0f);
    face.set("Scanlines", 0.0f);
    // A plain gradient, so that a slide of a fraction of a pixel changes colours by little.
    start(face, {{0.35f, 0.25f, 0.45f, 0.55f, 90}, {0.5f, 0.25f, 0.6f, 0.55f, 90}}, colourPicture(kW, kH, true));
    Image images[2];
    images[0] = run(face, 12);
    face.set("Card_Spacing", 1.0f);
    images[1] = run(face, 30);  // the slides settle by a quarter of the way a frame
    ASSERT_EQ(face.Tracks().size(), 2u);
    const auto off0 = uniform<2>(face, "cardOff", 0), off1 = uniform<2>(face, "cardOff", 1);
    const auto box1 = uniform<4>(face, "faceBox", 1);
    face.DeInitGL();
    const float off[4] = {off0[0], off0[1], off1[0], off1[1]};
    // Side by side and overlapping: pushed apart.
    EXPECT_LT(off[0], -0.02f);
    EXPECT_GT(off[2], 0.02f);
    EXPECT_EQ(off[1], 0.0f);
    const float aspect = static_cast<float>(kW) / kH;
    // The background outside the cards stays where it is.
    for (int y = 0; y < kH; y += 5)
        for (int x : {0, 5, 10, kW - 6, kW - 1}) EXPECT_LE(maxDiff(images[0].at(x, y), images[1].at(x, y)), 2) << x << "," << y;
    // The face in the second card (drawn over the first) moved with its card.
    const float fcx = (box1[0] + box1[2]) * 0.5f * aspect, fcy = (box1[1] + box1[3]) * 0.5f;
    const Pixel still = atP(images[0], fcx, fcy), slid = atP(images[1], fcx + off[2], fcy);
    EXPECT_LE(maxDiff(still, slid), 3);
    EXPECT_GT(maxDiff(still, atP(images[1], fcx, fcy)), 6);
}

struct UnchangedCase {
    int look;
    std::vector<std::pair<const char*, float>> settings;
};

TEST_F(Looks, LooksThatLeaveThePictureAsItIs) {
    const UnchangedCase cases[] = {
        // Cut-outs pasted back unchanged, no jaw, no slices, no tags or dots.
        {8, {{"Jaw", 0.0f}, {"Zoom", 0.0f}, {"Offset", 0.0f}, {"Slices", 0.0f}, {"Labels", 0.0f}}},
        {9, {{"Density", 0.0f}}},  // no blossoms
    };
    const std::vector<uint8_t> picture = colourPicture(kW, kH);
    LooksFace face;
    start(face, {{0.3f, 0.2f, 0.5f, 0.7f, 90}, {0.6f, 0.3f, 0.75f, 0.7f, 90}}, picture);
    run(face, 12);
    ASSERT_EQ(face.Tracks().size(), 2u);
    for (const UnchangedCase& c : cases) {
        SCOPED_TRACE(face::kLooks[c.look].name);
        face.look(c.look);
        for (const auto& [name, v] : c.settings) face.set(name, v);
        const Image img = run(face, 1);
        int changed = 0;
        for (size_t i = 0; i < img.px.size(); ++i) changed += std::abs(img.px[i] - picture[i]) > 2 ? 1 : 0;
        EXPECT_EQ(changed, 0);
    }
    face.DeInitGL();
}

TEST_F(Looks, MeshTouchesNothingOutsideTheFace) {
    Image images[2];
    std::array<float, 4> box{};
    for (int withFace = 0; withFace < 2; ++withFace) {
        LooksFace face;
        face.look(7);
        start(face, withFace ? std::vector<orvtest::StubFace>{{0.35f, 0.2f, 0.6f, 0.7f, 90}} : std::vector<orvtest::StubFace>{},
              colourPicture(kW, kH));
        images[withFace] = run(face, withFace ? 12 : 1);
        if (withFace) box = uniform<4>(face, "faceBox");
        face.DeInitGL();
    }
    const float aspect = static_cast<float>(kW) / kH;
    const float cx = (box[0] + box[2]) * 0.5f * aspect, cy = (box[1] + box[3]) * 0.5f;
    const float hx = (box[2] - box[0]) * 0.5f * aspect, hy = (box[3] - box[1]) * 0.5f * 1.15f;
    int outside = 0, inside = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (maxDiff(images[0].at(x, y), images[1].at(x, y)) <= 2) continue;
            // The pixel's nearest point to the face centre (pixels are a square of 1/kH).
            const float px = std::max(std::abs((x + 0.5f) / kH - cx) - 0.5f / kH, 0.0f);
            const float py = std::max(std::abs((y + 0.5f) / kH - cy) - 0.5f / kH, 0.0f);
            (std::hypot(px / hx, py / hy) > 1.05f ? outside : inside)++;
        }
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
}

TEST_F(Looks, TransparentInputIsBlackAndCropsAreOpaque) {
    const std::vector<uint8_t> clear = flatPicture(kW, kH, {0, 0, 0, 0});
    LooksFace face;
    face.set("Clones", 40.0f);
    start(face, {{0.4f, 0.1f, 0.6f, 0.45f, 90}}, clear);
    run(face, 12);
    struct Case {
        int look;
        const char* what;
    } cases[] = {{4, "face crops along the top"}, {2, "eye clones"}, {6, "measure crops"}, {0, "the set-up"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        face.look(c.look);
        const Image img = run(face, 1);
        int opaqueBlack = 0, bad = 0;
        for (size_t i = 0; i < img.px.size(); i += 4) {
            if (img.px[i + 3] == 255 && img.px[i] + img.px[i + 1] + img.px[i + 2] == 0) ++opaqueBlack;
            if (img.px[i] > img.px[i + 3] || img.px[i + 1] > img.px[i + 3] || img.px[i + 2] > img.px[i + 3]) ++bad;
        }
        EXPECT_EQ(bad, 0);
        // Away from the face nothing is drawn over the transparent picture.
        EXPECT_EQ(atP(img, 0.05f, 0.05f).a, c.look == 2 ? atP(img, 0.05f, 0.05f).a : 0);
        if (c.look == 0) continue;
        EXPECT_GT(opaqueBlack, 100);
        if (c.look == 4) {  // slot 0's crop fills the middle of the strip along the top
            const Pixel panel = atP(img, 0.5f * kW / kH, 0.86f);
            EXPECT_EQ(panel.a, 255);
            EXPECT_EQ(panel.r + panel.g + panel.b, 0);
        }
    }
    face.DeInitGL();
}

TEST_F(Looks, FlowerVeilBlossomsFollowTheCurvedBandToItsEnds) {
    constexpr int w = 320, h = 180;
    LooksFace face;
    face.look(9);
    start(face, {{0.35f, 0.3f, 0.55f, 0.75f, 90}}, colourPicture(w, h), w, h);
    const Image img = run(face, 15);
    const auto eyes = uniform<4>(face, "faceEyes");
    const auto nm = uniform<4>(face, "faceNM");
    const float aspect = static_cast<float>(w) / h;
    const float e1x = eyes[0] * aspect, e1y = eyes[1], e2x = eyes[2] * aspect, e2y = eyes[3];
    const float ed = std::hypot(e2x - e1x, e2y - e1y);
    const float ax = (e2x - e1x) / ed, ay = (e2y - e1y) / ed;
    float nx = -ay, ny = ax;
    if (nx * (e1x - nm[2] * aspect) + ny * (e1y - nm[3]) < 0) nx = -nx, ny = -ny;
    const float ecx = (e1x + e2x) * 0.5f + 0.08f * ed * nx, ecy = (e1y + e2y) * 0.5f + 0.08f * ed * ny;
    const float halfW = 3.2f * ed, halfH = 0.75f * ed;
    // Blossoms far out along the band, where it has curved down away from the straight band.
    int centre = 0, ends = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Pixel p = img.at(x, y);
            if (!(p.r > 200 && p.g > 200 && p.b > 200)) continue;  // the picture is never this light
            const float dx = (x + 0.5f) / h - ecx, dy = (y + 0.5f) / h - ecy;
            const float lx = dx * ax + dy * ay, ly = dx * nx + dy * ny;
            const float profile = halfH * (1 - 0.35f * std::clamp((std::abs(lx) / halfW - 0.4f) / 0.6f, 0.0f, 1.0f));
            if (std::abs(ly) <= 1.4f * profile) ++centre;
            else ++ends;
        }
    EXPECT_GT(centre, 100);
    EXPECT_GT(ends, 100);
    face.DeInitGL();
}

// The shader's hash32 in single precision, for tests that need to know where a look put things.
std::array<float, 3> hash32(float px, float py) {
    auto fract = [](float v) { return v - std::floor(v); };
    float q[3] = {fract(px * 0.1031f), fract(py * 0.1030f), fract(px * 0.0973f)};
    const float d = q[0] * (q[1] + 33.33f) + q[1] * (q[0] + 33.33f) + q[2] * (q[2] + 33.33f);
    for (float& v : q) v += d;
    return {fract((q[0] + q[1]) * q[2]), fract((q[0] + q[2]) * q[1]), fract((q[1] + q[2]) * q[0])};
}

TEST_F(Looks, MeasureTagsSitOnTheCornersOfTheirTiltedBoxes) {
    constexpr int w = 320, h = 180;
    const float labelSize = 2.0f;
    LooksFace face;
    face.look(6);
    face.set("Clone_Rate", 0.0f);  // the boxes stay where they are
    face.set("Label_Size", labelSize);
    start(face, {{0.4f, 0.3f, 0.55f, 0.7f, 90}}, colourPicture(w, h), w, h);
    const Image img = run(face, 15);
    const auto box = uniform<4>(face, "faceBox");
    const auto eyes = uniform<4>(face, "faceEyes");
    const float aspect = static_cast<float>(w) / h, px = 1.0f / h, th = 9 * px * labelSize;
    const float fcx = (box[0] + box[2]) * 0.5f * aspect, fcy = (box[1] + box[3]) * 0.5f;
    const float fhx = (box[2] - box[0]) * 0.5f * aspect, fhy = (box[3] - box[1]) * 0.5f;
    const float ed = std::hypot((eyes[2] - eyes[0]) * aspect, eyes[3] - eyes[1]);
    int pale = 0;
    for (int k = 0; k < 7; ++k) {
        const auto hk = hash32(static_cast<float>(k), 0.0f);
        const float qcx = fcx + (hk[0] - 0.5f) * fhx * 3.4f, qcy = fcy + (hk[1] - 0.5f) * fhy * 3.0f;
        const float qhx = ed * (0.45f + 0.35f * hk[2]), qhy = ed * (0.3f + 0.2f * hk[0]);
        const float a = (hk[2] - 0.5f) * 1.2f, c = std::cos(a), s = std::sin(a);
        // The box's corner on screen: the local corner turned back by the box's tilt.
        const float tx = qcx + c * qhx + s * qhy, ty = qcy - s * qhx + c * qhy;
        // Inside the tag, right of its dot, where only the pale tag colour is drawn.
        const Pixel p = atP(img, tx + 1.7f * 0.75f * th, ty + 0.8f * th);
        if (p.r > 230 && p.g > 240 && p.b > 215) ++pale;  // the picture is never this light
    }
    EXPECT_GE(pale, 5);  // a later box may cover an earlier tag
    face.DeInitGL();
}

}  // namespace
