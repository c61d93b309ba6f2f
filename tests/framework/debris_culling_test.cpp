// Debris drawn by screen tiles changes no pixel: over a table of scenes (every material, few and
// many pieces, pieces at the edges, near the floor, fast, at the end of their life; viewports not
// a multiple of the tile size or smaller than one tile; half render scale; two instances of
// different sizes sharing one effect capture) every frame equals, bit for bit in 32-bit float, the
// frame of the plain loop over every piece. And the tile table lists a piece where it can show
// and nowhere else.
#include "DebrisScene.h"
#include "GLTest.h"
#include "HostFrame.h"
#include "framework/FXBase.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using orvtest::Piece;

constexpr int kMaterialOptions[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11};  // Fragment .. Digital
constexpr int kFull = 1, kHalf = 3;                                     // Render_Scale options

// Shows its input, with debris drawn by tiles or by the plain loop.
class ShowInput : public FXBase {
public:
    explicit ShowInput(bool culled) {
        SetupFX("void main() { fragColor = texture( inputTexture, i_uv ); } // no inertia\n", false, 0, 0);
        DebrisParticles().useTileCulling(culled);
    }
    void set(const char* name, float value) { GetParam(name)->setValue(value); }
    using FXBase::DebrisParticles;
};

// A live piece with the values most scenes share.
Piece piece(float x, float y, float size, float z = 0.0f) {
    Piece p;
    p.x = x;
    p.y = y;
    p.size = size;
    p.z = z;
    p.life = 0.8f;
    p.span = 1.0f;
    p.gravity = 0.5f;
    return p;
}

// `live` pieces over the frame on a golden-ratio lattice, spread over the indices, of mixed
// sizes, turns, tilts and depths (a third in front of the body); the others dead where they lie.
std::vector<Piece> lattice(int live) {
    std::vector<Piece> pieces(fx::Debris::kPieces);
    for (int i = 0; i < fx::Debris::kPieces; ++i) pieces[i] = piece(0.5f, 0.5f, 0.03f);
    for (Piece& p : pieces) p.life = 0.0f;
    for (int k = 0; k < live; ++k) {
        const float fk = static_cast<float>(k);
        Piece& p = pieces[k * fx::Debris::kPieces / live];
        p = piece(std::fmod(0.5f + 0.618034f * fk, 1.0f), 0.04f + 0.92f * (fk + 0.5f) / static_cast<float>(live),
                  0.012f + 0.05f * std::fmod(0.37f * fk, 1.0f), k % 3 == 0 ? -0.4f : 0.3f * std::fmod(0.71f * fk, 1.0f));
        p.vx = 0.3f * std::sin(fk);
        p.vy = 0.2f * std::cos(1.3f * fk);
        p.angle = 0.4f * fk;
        p.tilt = 0.9f * fk;
        p.phase = std::fmod(7.3f * fk, 97.0f);
    }
    return pieces;
}

// Pieces with `change` applied to every live one of a lattice.
std::vector<Piece> changed(int live, const std::function<void(Piece&, int)>& change) {
    std::vector<Piece> pieces = lattice(live);
    for (int i = 0; i < fx::Debris::kPieces; ++i)
        if (pieces[i].life > 0.0f) change(pieces[i], i);
    return pieces;
}

struct Scene {
    const char* name;
    int w, h;
    std::vector<Piece> pieces;
    int renderScale = kFull;
    // A second pair of instances of this size at half render scale, whose internal size (then
    // w x h) shares the effect capture of the first; 0: none.
    int twinW = 0, twinH = 0;
};

std::vector<Scene> scenes() {
    return {
        {"no live pieces", 97, 61, lattice(0)},
        {"one piece", 97, 61, lattice(1)},
        {"8 pieces", 97, 61, lattice(8)},
        {"96 pieces", 97, 61, lattice(96)},
        {"96 pieces, the frame smaller than a tile", 13, 9, lattice(96)},
        {"pieces at and past the frame's edges", 83, 50,
         changed(40, [](Piece& p, int i) {
             const float xs[] = {-0.15f, -0.03f, 0.0f, 1.0f, 1.04f, 1.15f}, ys[] = {-0.1f, 0.0f, 0.5f, 1.0f, 1.1f, 1.3f};
             p.x = xs[i % 6];
             p.y = ys[(i / 6) % 6];
             p.vx = p.x < 0.5f ? 0.1f : -0.1f;  // inwards: the sides do not push it back in
             p.size = 0.03f + 0.03f * static_cast<float>(i % 3);
         })},
        {"pieces near the floor, big shadows", 101, 57,
         changed(48, [](Piece& p, int i) {
             p.y = 0.005f * static_cast<float>(i % 48);
             p.vy = 0.0f;
             p.size = 0.004f + 0.02f * static_cast<float>(i % 5);
         })},
        {"fast pieces, stretched and blurred", 97, 61,
         changed(32, [](Piece& p, int i) {
             p.vx = i % 2 ? 2.5f : -2.0f;
             p.vy = i % 3 ? 3.0f : -2.5f;
         })},
        {"pieces at the end of their life, expanded and blurred", 97, 61,
         changed(32, [](Piece& p, int i) { p.life = 0.02f + 0.015f * static_cast<float>(i % 32); })},
        // Pieces many pixels across, so that their outlines' far ends cross tile edges: a tile that
        // leaves out a piece whose coverage reaches it shows here.
        {"large pieces of every age, speed and depth", 160, 96,
         changed(40, [](Piece& p, int i) {
             const float fi = static_cast<float>(i);
             p.life = 0.01f + 0.99f * std::fmod(0.382f * fi, 1.0f);
             p.vx = (i % 4 == 0 ? 3.0f : 0.6f) * std::sin(2.1f * fi);
             p.vy = (i % 5 == 0 ? 2.5f : 0.5f) * std::cos(1.7f * fi);
             p.z = -0.6f + 1.6f * std::fmod(0.618f * fi, 1.0f);
             p.size = 0.06f + 0.16f * std::fmod(0.29f * fi, 1.0f);
         })},
        {"a few huge pieces of every age and speed", 240, 136,
         changed(12, [](Piece& p, int i) {
             const float fi = static_cast<float>(i);
             p.life = 0.03f + 0.97f * std::fmod(0.382f * fi, 1.0f);
             p.vx = (i % 3 == 0 ? 2.0f : 0.4f) * std::sin(2.1f * fi);
             p.vy = (i % 4 == 0 ? 2.0f : 0.4f) * std::cos(1.7f * fi);
             p.size = 0.2f + 0.25f * std::fmod(0.29f * fi, 1.0f);
         })},
        {"96 pieces at half render scale", 130, 74, lattice(96), kHalf},
        {"two instances of different sizes sharing the effect capture", 60, 34, lattice(96), kFull, 120, 68},
    };
}

// One instance drawn by tiles and one by the plain loop, in frames of their own.
struct Pair {
    orvtest::HostFrame culledHost, plainHost;
    ShowInput culled{true}, plain{false};
    int w, h;
    Pair(int width, int height, int renderScale, const std::vector<uint8_t>& input)
        : culledHost(width, height, GL_RGBA32F), plainHost(width, height, GL_RGBA32F), w(width), h(height) {
        FFGLViewportStruct viewport{0, 0, static_cast<uint32_t>(w), static_cast<uint32_t>(h)};
        for (orvtest::HostFrame* host : {&culledHost, &plainHost}) host->setInput(w, h, input.data());
        for (ShowInput* e : {&culled, &plain}) {
            EXPECT_EQ(e->InitGL(&viewport), ffgl::kSuccess);
            e->set("Debris", 1.0f);
            e->set("Render_Scale", static_cast<float>(renderScale));
        }
    }
    ~Pair() {
        culled.DeInitGL();
        plain.DeInitGL();
    }
    void frame(int material, const std::vector<Piece>& pieces, double time) {
        for (ShowInput* e : {&culled, &plain}) {
            e->set("Material", static_cast<float>(material));
            e->SetTime(time);
            if (!e->DebrisParticles().prepare()) continue;
            orvtest::writePieces(e->DebrisParticles(), pieces);
            orvtest::writeAtlasPictures(e->DebrisParticles());
        }
        EXPECT_TRUE(culledHost.process(culled));
        EXPECT_TRUE(plainHost.process(plain));
    }
    // "none", or how many pixels differ and where the first one is.
    std::string differences() const {
        const auto a = orvtest::readTextureFloat(culledHost.texture(), w, h);
        const auto b = orvtest::readTextureFloat(plainHost.texture(), w, h);
        int count = 0, first = -1;
        for (size_t i = 0; i < a.size(); i += 4)
            if (std::memcmp(&a[i], &b[i], 4 * sizeof(float)) != 0) {
                if (first < 0) first = static_cast<int>(i / 4);
                ++count;
            }
        if (count == 0) return "none";
        return std::to_string(count) + " pixels, the first at (" + std::to_string(first % w) + ", " +
               std::to_string(first / w) + ")";
    }
    // To compare one build's frames with another's: DEBRIS_CULLING_RAW_DIR names a folder for the
    // tile-drawn frames in 32-bit float.
    void saveRaw(const std::string& name) const {
        const char* dir = std::getenv("DEBRIS_CULLING_RAW_DIR");
        if (!dir) return;
        const auto a = orvtest::readTextureFloat(culledHost.texture(), w, h);
        const std::string path = std::string(dir) + "/" + name + ".f32";
        if (FILE* out = std::fopen(path.c_str(), "wb")) {
            std::fwrite(a.data(), sizeof(float), a.size(), out);
            std::fclose(out);
        }
    }
    // To look at the frames: DEBRIS_CULLING_PNG_DIR names a folder for them.
    void save(const std::string& name) const {
        const char* dir = std::getenv("DEBRIS_CULLING_PNG_DIR");
        if (!dir) return;
        const auto a = orvtest::readPixels(culledHost.framebuffer(), 0, 0, w, h);
        const std::string path = std::string(dir) + "/" + name + ".png";
        stbi_write_png(path.c_str(), w, h, 4, a.data() + (h - 1) * w * 4, -w * 4);
    }
};

// A smooth colour picture, an opaque disc on a half transparent ground with a clear band at the
// top: pieces show in front of, behind and beside the effect.
std::vector<uint8_t> picture(int w, int h) {
    std::vector<uint8_t> p(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* q = &p[(static_cast<size_t>(y) * w + x) * 4];
            const bool disc = std::hypot(x + 0.5f - w / 2.0f, y + 0.5f - h / 2.0f) < h / 3.0f;
            const int a = disc ? 255 : y > h * 3 / 4 ? 0 : 110;
            q[0] = static_cast<uint8_t>((40 + 180 * x / w) * a / 255);
            q[1] = static_cast<uint8_t>((30 + 160 * y / h) * a / 255);
            q[2] = static_cast<uint8_t>((90 + 60 * ((x / 5 + y / 5) % 2)) * a / 255);
            q[3] = static_cast<uint8_t>(a);
        }
    return p;
}

const char* materialName(int option) {
    const char* names[] = {"Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire", "Light", "Sparks", "Sand Dust", "Digital"};
    return names[option - 2];
}

using DebrisCulling = orvtest::GLTest;

TEST_F(DebrisCulling, EveryMaterialDrawsTheFramesOfThePlainLoopOverEveryPiece) {
    for (const Scene& scene : scenes()) {
        SCOPED_TRACE(scene.name);
        std::vector<std::unique_ptr<Pair>> pairs;
        pairs.push_back(std::make_unique<Pair>(scene.w, scene.h, scene.renderScale, picture(scene.w, scene.h)));
        if (scene.twinW > 0)
            pairs.push_back(std::make_unique<Pair>(scene.twinW, scene.twinH, kHalf, picture(scene.twinW, scene.twinH)));
        int frame = 0;
        for (int material : kMaterialOptions) {
            SCOPED_TRACE(materialName(material));
            // Two frames: the first after a change of material, then one more step of the pieces.
            for (int f = 0; f < 2; ++f, ++frame) {
                for (auto& pair : pairs) pair->frame(material, scene.pieces, frame / 30.0);
                for (auto& pair : pairs) {
                    SCOPED_TRACE(std::to_string(pair->w) + " x " + std::to_string(pair->h));
                    EXPECT_EQ(pair->differences(), "none");
                    pair->saveRaw(std::string(scene.name) + " - " + materialName(material) + " - " +
                                  std::to_string(pair->w) + " - " + std::to_string(f));
                }
            }
            for (auto& pair : pairs)
                pair->save(std::string(scene.name) + " - " + materialName(material) + " - " + std::to_string(pair->w));
        }
    }
}

// The tile table of one small piece at a known place in a 160 x 90 frame (10 x 6 tiles of 16):
// the tiles its reach meets list it, far tiles list nothing, and a dead piece is nowhere.
TEST_F(DebrisCulling, TheTileTableListsAPieceWhereItCanShowAndNowhereElse) {
    constexpr int kW = 160, kH = 90;
    struct Case {
        const char* name;
        float x, y, life;
        int listedTileX, listedTileY;  // a tile that lists the piece, -1: none does
        int farTileX, farTileY;        // a tile that lists nothing
    } cases[] = {
        {"a piece in the middle", 0.5f, 0.5f, 0.8f, 5, 2, 0, 5},
        {"a piece in the lower left corner", 0.05f, 0.3f, 0.8f, 0, 1, 9, 5},
        {"a dead piece", 0.5f, 0.5f, 0.0f, -1, -1, 5, 2},
    };
    const std::vector<uint8_t> input = picture(kW, kH);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pair pair(kW, kH, kFull, input);
        std::vector<Piece> pieces = lattice(0);
        constexpr int kIndex = 53;  // bit 5 of the third word
        pieces[kIndex] = piece(c.x, c.y, 0.02f);
        pieces[kIndex].life = c.life;
        pair.frame(2, pieces, 0.0);
        const fx::Debris& debris = pair.culled.DebrisParticles();
        ASSERT_EQ(debris.tilesAcross(), 10);
        ASSERT_EQ(debris.tilesUp(), 6);
        const auto table = orvtest::readTextureFloat(debris.tileTable(), 10, 6);
        int listing = 0;
        for (int t = 0; t < 60; ++t) {
            const float* words = &table[4 * t];
            const bool listed = words[2] == 32.0f && words[0] == 0.0f && words[1] == 0.0f && words[3] == 0.0f;
            const bool empty = words[0] == 0.0f && words[1] == 0.0f && words[2] == 0.0f && words[3] == 0.0f;
            EXPECT_TRUE(listed || empty) << "tile " << t;
            listing += listed;
        }
        auto word = [&](int tx, int ty) { return table[4 * (ty * 10 + tx) + 2]; };
        if (c.listedTileX >= 0) {
            EXPECT_EQ(word(c.listedTileX, c.listedTileY), 32.0f);
            EXPECT_LE(listing, 12) << "a piece of radius 0.02 reaches a few tiles, not " << listing;
        } else {
            EXPECT_EQ(listing, 0);
        }
        EXPECT_EQ(word(c.farTileX, c.farTileY), 0.0f);
        EXPECT_EQ(pair.differences(), "none");
    }
}

// A small piece just above the floor in a 160 x 90 frame (10 x 6 tiles of 16): its shadow is
// listed along the bottom row of tiles, beyond the tiles its coverage reaches, and not far away.
TEST_F(DebrisCulling, AFloorShadowIsListedApartFromThePiecesCoverage) {
    constexpr int kW = 160, kH = 90;
    Pair pair(kW, kH, kFull, picture(kW, kH));
    std::vector<Piece> pieces = lattice(0);
    constexpr int kIndex = 53;  // bit 5 of the third word
    pieces[kIndex] = piece(0.47f, 0.1f, 0.02f);  // x 75 pixels: tile 4
    pieces[kIndex].vx = pieces[kIndex].vy = 0.0f;
    pair.frame(2, pieces, 0.0);
    const fx::Debris& debris = pair.culled.DebrisParticles();
    const auto bodies = orvtest::readTextureFloat(debris.tileTable(), 10, 6);
    const auto shadows = orvtest::readTextureFloat(debris.tileShadowTable(), 10, 6);
    auto listed = [](const std::vector<float>& table, int tx, int ty) { return table[4 * (ty * 10 + tx) + 2] == 32.0f; };
    EXPECT_TRUE(listed(bodies, 4, 0) && listed(shadows, 4, 0)) << "the piece's own tile";
    EXPECT_TRUE(listed(shadows, 3, 0)) << "the shadow a tile to the side";
    EXPECT_FALSE(listed(bodies, 3, 0)) << "the piece's coverage does not reach a tile away";
    EXPECT_FALSE(listed(shadows, 0, 0) || listed(bodies, 0, 0)) << "far along the floor";
    EXPECT_FALSE(listed(shadows, 4, 3) || listed(bodies, 4, 3)) << "above the floor rows";
    EXPECT_EQ(pair.differences(), "none");
}

// A host may draw into part of its framebuffer: the pieces land where the plain loop puts them
// in a viewport away from the corner, and nothing is drawn outside it.
TEST_F(DebrisCulling, AViewportAwayFromTheCornerGetsThePlainLoopsFrame) {
    constexpr int kFramebufferW = 90, kFramebufferH = 70, kX = 21, kY = 13, kW = 53, kH = 37;
    orvtest::DebrisScene scene(kW, kH);
    scene.capture([](float u, float v) { return orvtest::Rgba{0.6f * u, 0.5f * v, 0.3f, u < 0.3f ? 0.4f : 1.0f}; });
    fx::Debris plain;
    plain.useTileCulling(false);
    ASSERT_TRUE(plain.prepare());
    ffgl::ScreenQuad quad;
    ASSERT_TRUE(quad.create());
    std::vector<std::vector<float>> frames;
    for (fx::Debris* debris : {&scene.debris, &plain}) {
        orvtest::writePieces(*debris, lattice(96));
        orvtest::writeAtlasPictures(*debris);
        scene.frame.material = 0;
        debris->simulate(scene.frame, quad);
        GLuint texture = 0, framebuffer = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kFramebufferW, kFramebufferH, 0, GL_RGBA, GL_FLOAT, nullptr);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glClearColor(0.25f, 0.0f, 0.0f, 0.25f);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glViewport(kX, kY, kW, kH);
        debris->draw(scene.frame, quad);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        frames.push_back(orvtest::readTextureFloat(texture, kFramebufferW, kFramebufferH));
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
    }
    EXPECT_EQ(std::memcmp(frames[0].data(), frames[1].data(), frames[0].size() * sizeof(float)), 0);
    EXPECT_EQ(frames[0][0], 0.25f);  // outside the viewport: as the host left it
    EXPECT_NE(frames[0][4 * ((kY + kH / 2) * kFramebufferW + kX + kW / 2)], 0.25f);
    plain.release();
    quad.release();
}

}  // namespace
