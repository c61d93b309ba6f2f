// The ten debris materials: how pieces fly (gravity, drag, spawning, collisions) and how they
// look (shape, stretch, glow), one row per material.
#pragma once

#include <cstdint>

namespace fx {

// One row, the columns in the order they are stored.
struct DebrisMaterial {
    float g;             // gravity; 0 <= g < 0.5 means a light random drift
    float tau;           // drag time constant, seconds
    float inherit;       // share of the body's velocity a piece takes along
    float pop;           // push along the outline's outward normal
    float spin;          // spin strength
    float flutA, flutW;  // flutter amplitude and angular frequency
    float stretch;       // stretch along the motion
    float expand;        // growth over life
    float twinkle;       // flicker
    float additive;      // share of light added instead of covered
    float life;          // life, seconds
    float sizeMin, sizeMax;
    float spawn;         // spawn rate factor
    float drip;          // 1: slow pieces drip from downward-facing outline
    float quant;         // snap to a pixel grid
    float turb;          // turbulence
    int shape;           // drawn shape, 0..kDebrisShapes - 1
    float sizeBy;        // how violent moves change the size (+ bigger chunks, - smaller drops)
    float rest;          // restitution
    float fric;          // friction
    float collideScale;  // multiplies the Collide control
};

constexpr int kDebrisMaterials = 10;
// The shapes the draw pass knows (fragment, solid, leaf, drop, gas, light, spark, grain, pixel):
// a draw program each.
constexpr int kDebrisShapes = 9;

// The row of the table, clamped to 0..9.
const DebrisMaterial& debrisMaterial(int row);

// The row a Material option selects: -1 for "None" (index 0), the effect's auto material for
// "Auto" (1), else option - 2; clamped to 0..9.
int debrisMaterialRow(int materialOption, int autoMaterial);

// The simulation's random seed for debris frame n: it repeats every 9973 frames.
float debrisSeed(std::uint64_t frame);

}  // namespace fx
