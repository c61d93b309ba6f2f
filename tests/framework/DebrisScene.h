// A debris system on pictures the test makes itself: an effect capture, a smoothed field, a
// physics and a motion texture, each a float texture drawn from a function of uv; pieces are
// written and read back texel by texel.
#pragma once

#include "framework/Debris.h"

#include <GL/glew.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace orvtest {

// One piece as the four state textures hold it.
struct Piece {
    float x = 0, y = 0, vx = 0, vy = 0;            // s0
    float life = 0, gravity = 0, angle = 0, spin = 0;  // s1
    float size = 0, phase = 0, spawned = 0, span = 0;  // s2
    float z = 0, vz = 0, tilt = 0, tiltSpeed = 0;      // s3
};

using Rgba = std::array<float, 4>;

// Overwrites the newest state of all 96 pieces.
void writePieces(fx::Debris& debris, const std::vector<Piece>& pieces);
// Gives every piece a picture of its own in the atlas: a colour per piece, shaded across the
// tile, opaque with a half transparent rim.
void writeAtlasPictures(fx::Debris& debris);

// A float RGBA texture of a function of uv (texel centres), linear filtering, clamped edges.
class Picture {
public:
    Picture(int width, int height, const std::function<Rgba(float u, float v)>& at);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    GLuint texture() const { return texture_; }

private:
    GLuint texture_ = 0;
};

class DebrisScene {
public:
    // Defaults: an opaque grey capture, a field without body, no body velocity, full motion.
    explicit DebrisScene(int width = 64, int height = 36);
    ~DebrisScene();

    fx::Debris debris;
    fx::DebrisFrame frame;

    // Replaces one of the inputs.
    void capture(const std::function<Rgba(float, float)>& at);
    void field(const std::function<Rgba(float, float)>& at);
    void physics(const std::function<Rgba(float, float)>& at);
    void motion(const std::function<Rgba(float, float)>& at);

    std::vector<Piece> pieces();
    void setPieces(std::vector<Piece> pieces);  // all 96
    void step(int frames = 1);                       // simulation and atlas only
    // The draw pass into a width x height float target: premultiplied RGBA, bottom row first.
    std::vector<float> draw(int width, int height);

private:
    std::unique_ptr<Picture> capture_, field_, physics_, motion_;
    ffgl::ScreenQuad quad_;
};

}  // namespace orvtest
