/*
 * Runs a debris system on inputs built from functions of uv and moves its state between GPU
 * textures and plain structs. The scene's constructor fills a frame with four input textures, and
 * stepping and drawing both pass that same frame to the debris system. Pieces travel in both
 * directions through one field-to-channel mapping, so a written state reads back into the same
 * fields. Everything here issues GL calls, so a context must be current from construction to
 * destruction.
 */
#include "DebrisScene.h"

#include "GLTest.h"

#include <gtest/gtest.h>

namespace orvtest {

namespace {

// The four values of a piece that state texture k holds.
std::array<float*, 4> texelOf(Piece& p, int k) {
    switch (k) {
    case 0: return {&p.x, &p.y, &p.vx, &p.vy};
    case 1: return {&p.life, &p.gravity, &p.angle, &p.spin};
    case 2: return {&p.size, &p.phase, &p.spawned, &p.span};
    default: return {&p.z, &p.vz, &p.tilt, &p.tiltSpeed};
    }
}

}  // namespace

void writePieces(fx::Debris& debris, const std::vector<Piece>& pieces) {
    // A wrong count ends only this function, before any texture is touched; the caller carries on
    // with the old state.
    ASSERT_EQ(pieces.size(), static_cast<size_t>(fx::Debris::kPieces));
    for (int k = 0; k < 4; ++k) {
        std::vector<float> texels(4 * fx::Debris::kPieces);
        for (int i = 0; i < fx::Debris::kPieces; ++i) {
            // A copy, because texelOf needs a mutable piece. Channel c of piece i lands at 4 * i +
            // c, so the life of piece 2 (k = 1, c = 0) is float 8.
            Piece p = pieces[i];
            for (int c = 0; c < 4; ++c) texels[4 * i + c] = *texelOf(p, k)[c];
        }
        debris.writeState(k, texels.data());
    }
}

void writeAtlasPictures(fx::Debris& debris) {
    constexpr int w = fx::Debris::kAtlasWidth, h = fx::Debris::kAtlasHeight, tile = 32;
    std::vector<uint8_t> texels(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Tiles are numbered along a row, then row by row: pixel (40, 5) is in tile 1 at u =
            // 8, v = 5.
            const int i = (y / tile) * (w / tile) + x / tile, u = x % tile, v = y % tile;
            const bool rim = u < 3 || v < 3 || u >= tile - 3 || v >= tile - 3;
            const int a = rim ? 128 : 255;
            uint8_t* t = &texels[(static_cast<size_t>(y) * w + x) * 4];
            t[0] = static_cast<uint8_t>((60 + (i * 37) % 190 + u * 2) * a / 255 % 256);
            // Colour is scaled by alpha. Before scaling, green peaks at 40 + 149 + 62 = 251 and
            // blue at 90 + 159 = 249, so both fit a byte.
            t[1] = static_cast<uint8_t>((40 + (i * 71) % 150 + v * 2) * a / 255);
            t[2] = static_cast<uint8_t>((90 + (i * 13) % 160) * a / 255);
            t[3] = static_cast<uint8_t>(a);
        }
    debris.writeAtlas(texels.data());
}

Picture::Picture(int width, int height, const std::function<Rgba(float, float)>& at) {
    std::vector<float> texels;
    texels.reserve(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (float c : at((x + 0.5f) / width, (y + 0.5f) / height)) texels.push_back(c);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, texels.data());
    // The default minifying filter expects mipmaps, and without them the texture would be
    // incomplete, so this must be set.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
}

Picture::~Picture() { glDeleteTextures(1, &texture_); }

DebrisScene::DebrisScene(int width, int height) {
    EXPECT_TRUE(quad_.create());
    // The size has to be set before capture(), which makes its picture that large.
    frame.width = width;
    frame.height = height;
    capture([](float, float) { return Rgba{0.5f, 0.5f, 0.5f, 1.0f}; });
    field([](float, float) { return Rgba{0, 0, 0, 0}; });
    physics([](float, float) { return Rgba{0, 0, 0, 0}; });
    motion([](float, float) { return Rgba{1, 0, 0, 0}; });
    EXPECT_TRUE(debris.prepare());
}

DebrisScene::~DebrisScene() {
    // GL objects are released here, while the input pictures still exist; members are destroyed
    // after this body.
    debris.release();
    quad_.release();
}

void DebrisScene::capture(const std::function<Rgba(float, float)>& at) {
    // The new picture is built before the old one is deleted, so the frame must take the new
    // texture name or it would keep a dead one.
    capture_ = std::make_unique<Picture>(frame.width, frame.height, at);
    frame.capture = capture_->texture();
}
void DebrisScene::field(const std::function<Rgba(float, float)>& at) {
    field_ = std::make_unique<Picture>(480, 270, at);
    frame.field = field_->texture();
}
void DebrisScene::physics(const std::function<Rgba(float, float)>& at) {
    physics_ = std::make_unique<Picture>(480, 270, at);
    frame.physics = physics_->texture();
}
void DebrisScene::motion(const std::function<Rgba(float, float)>& at) {
    motion_ = std::make_unique<Picture>(480, 270, at);
    frame.motion = motion_->texture();
}

std::vector<Piece> DebrisScene::pieces() {
    std::vector<Piece> out(fx::Debris::kPieces);
    for (int k = 0; k < 4; ++k) {
        const std::vector<float> texels = readTextureFloat(debris.stateTexture(k), fx::Debris::kPieces, 1);
        for (int i = 0; i < fx::Debris::kPieces; ++i)
            for (int c = 0; c < 4; ++c) *texelOf(out[i], k)[c] = texels[4 * i + c];
    }
    return out;
}

void DebrisScene::setPieces(std::vector<Piece> pieces) { writePieces(debris, pieces); }

void DebrisScene::step(int frames) {
    // Each step sees the same inputs; replace them between calls to change them over time. Zero
    // frames does nothing.
    for (int f = 0; f < frames; ++f) debris.simulate(frame, quad_);
}

std::vector<float> DebrisScene::draw(int width, int height) {
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // The target may differ in size from the frame, so the viewport follows the target. It is left
    // at this size afterwards.
    glViewport(0, 0, width, height);
    debris.draw(frame, quad_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glUseProgram(0);
    std::vector<float> out = readTextureFloat(texture, width, height);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    return out;
}

}  // namespace orvtest
