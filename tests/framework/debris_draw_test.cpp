// The debris draw pass on a capture whose left half is opaque red and right half empty: pieces
// flying at the camera cover the effect, the others are hidden behind it, and pieces near the
// floor cast a soft shadow.
#include "DebrisScene.h"
#include "GLTest.h"

#include <cmath>

namespace {

using orvtest::Piece;
using orvtest::Rgba;

// Rows of the material table, not indices of the Material option, which are two higher: "Sand
// Dust" is option 10 and row 8.
enum Row { SandDust = 8, Light = 6 };
// What the probed pixel must show; the switch below turns each value into its own checks.
enum class Seen { EffectOnly, Piece, Shadow, Nothing };

using DebrisDraw = orvtest::GLTest;

TEST_F(DebrisDraw, PiecesAtTheCameraCoverTheEffectAndOthersHideBehindIt) {
    constexpr int kW = 64, kH = 36;
    // At z = 0 a piece appears at its own x and y. At z = -0.5 its distance from the centre grows
    // by 4/3, so x = 0.25 is probed at 0.5 - 0.333 = 0.167.
    struct Case {
        const char* name;
        int material;
        float x, y, z, size;
        float probeU, probeV;  // where it shows: perspective moves nearer pieces outwards
        Seen seen;
    } cases[] = {
        {"sand in front of the effect", SandDust, 0.25f, 0.5f, -0.5f, 0.15f, 0.5f - 0.25f * 4 / 3.0f, 0.5f, Seen::Piece},
        {"sand behind the effect", SandDust, 0.25f, 0.5f, 0.0f, 0.15f, 0.25f, 0.5f, Seen::EffectOnly},
        {"sand behind an empty part", SandDust, 0.75f, 0.5f, 0.0f, 0.15f, 0.75f, 0.5f, Seen::Piece},
        {"sand in front of an empty part", SandDust, 0.75f, 0.5f, -0.5f, 0.15f, 0.5f + 0.25f * 4 / 3.0f, 0.5f, Seen::Piece},
        {"light in front of the effect", Light, 0.25f, 0.5f, -0.5f, 0.15f, 0.5f - 0.25f * 4 / 3.0f, 0.5f, Seen::Piece},
        {"light behind the effect", Light, 0.25f, 0.5f, 0.0f, 0.15f, 0.25f, 0.5f, Seen::EffectOnly},
        {"sand near the floor shades it", SandDust, 0.75f, 0.1f, 0.0f, 0.05f, 0.75f, 0.03f, Seen::Shadow},
        {"sand high up casts no shadow", SandDust, 0.75f, 0.5f, 0.0f, 0.05f, 0.75f, 0.03f, Seen::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orvtest::DebrisScene scene(kW, kH);
        scene.capture([](float u, float) { return u < 0.5f ? Rgba{1, 0, 0, 1} : Rgba{0, 0, 0, 0}; });
        scene.frame.material = c.material;
        // Only piece 5 is given a life and a place; the others stay as constructed, so what is
        // seen at the probe comes from this one piece or from the capture.
        std::vector<Piece> pieces(fx::Debris::kPieces);
        Piece& p = pieces[5];
        p.x = c.x;
        p.y = c.y;
        p.z = c.z;
        p.life = 1.0f;
        p.size = c.size;
        p.span = 1.0f;
        scene.setPieces(pieces);
        const auto px = scene.draw(kW, kH);
        // Index of the probed pixel, row by row. The first case gives row 18 and column 10, so 18
        // * 64 + 10 = 1162; each pixel then takes four floats.
        const int at = static_cast<int>(c.probeV * kH) * kW + static_cast<int>(c.probeU * kW);
        const float r = px[4 * at], g = px[4 * at + 1], a = px[4 * at + 3];
        switch (c.seen) {
        case Seen::EffectOnly:
            EXPECT_NEAR(r, 1.0f, 1e-4);
            EXPECT_NEAR(g, 0.0f, 1e-4);
            break;
        case Seen::Piece:
            // The capture holds no green, so green can only come from the piece.
            EXPECT_GT(g, 0.15f);
            EXPECT_GT(a, 0.9f);
            break;
        case Seen::Shadow:
            // A shadow adds coverage without colour: alpha rises while red stays 0.
            EXPECT_GT(a, 0.1f);
            EXPECT_NEAR(r, 0.0f, 1e-4);
            break;
        case Seen::Nothing:
            EXPECT_NEAR(a, 0.0f, 1e-4);
            break;
        }
        // Holds in every case, because the output is premultiplied: no colour may exceed its
        // alpha.
        EXPECT_LE(r, a);
        EXPECT_LE(g, a);
        EXPECT_LE(a, 1.0f);
    }
}

TEST_F(DebrisDraw, WithoutLivePiecesTheOutputIsTheEffectsPicture) {
    orvtest::DebrisScene scene(32, 18);
    // A gradient in both directions, so a shifted, flipped or rescaled copy would fail. The
    // colours stay at or below the alpha of 0.5.
    scene.capture([](float u, float v) { return Rgba{u * 0.5f, v * 0.5f, 0.25f, 0.5f}; });
    std::vector<Piece> pieces(fx::Debris::kPieces);
    for (Piece& p : pieces) {
        p.x = p.y = 0.5f;
        p.size = 0.2f;  // dead pieces keep their values but are not drawn
    }
    scene.setPieces(pieces);
    const auto px = scene.draw(32, 18);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 32; ++x) {
            const float* o = &px[4 * (y * 32 + x)];
            // Sampled at pixel centres: column 0 expects 0.5 / 32 * 0.5, about 0.0078.
            EXPECT_NEAR(o[0], (x + 0.5f) / 32 * 0.5f, 1e-4);
            EXPECT_NEAR(o[1], (y + 0.5f) / 18 * 0.5f, 1e-4);
            EXPECT_NEAR(o[3], 0.5f, 1e-4);
        }
}

}  // namespace
