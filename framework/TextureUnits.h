// The texture units of the frame pipeline, one table. The main program and the effect's pre and
// state passes find each input on a fixed unit; the analysis passes (stab, reveal, mask, blur,
// smoothing, motion, flow signal, physics, inertia, copy, blit) have only their own inputs, on the
// first four units. After every pass the active unit is unit 1.
#pragma once

namespace fx::unit {

constexpr int kInput = 0;        // the host input, or the stabilised input
constexpr int kMaskField = 1;    // the smoothed field
constexpr int kEmpty = 2;        // bound by no effect pass: samplers of passes that are off point here
constexpr int kEffectTiles = 2;  // during the main draw only: the derived effect's screen-tile table
                                 // (the face looks'), a sampler2D like every sampler pointed here
constexpr int kMotion = 3;       // motion history
constexpr int kPre = 4;          // the effect's pre pass
constexpr int kPhysics = 5;      // body velocity and spring offset
constexpr int kReveal = 6;       // motion reveal
constexpr int kEffectOwn = 7;    // the derived effect's own (the face effect's label atlas)
constexpr int kState = 8;        // the effect's state pass
constexpr int kEcho0 = 9;        // echoTex0..3 on 9..12
constexpr int kEchoes = 4;
constexpr int kLogo = 13;        // brand layer: the logo
constexpr int kBrandAtlas = 14;  // brand layer: the brand lines
constexpr int kInertia = 15;     // the inertia prefilter's texture

// The analysis passes' inputs, in the order of their samplers.
constexpr int kSource0 = 0, kSource1 = 1, kSource2 = 2, kSource3 = 3;

// The unit left active after a pass.
constexpr int kLeftActive = 1;

}  // namespace fx::unit
