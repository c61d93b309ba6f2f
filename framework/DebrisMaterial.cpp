/*
 * Stores the materials as a constant table and turns an option index or a frame number into what
 * the simulation needs. An option becomes a row number first, and the row number then fetches the
 * table entry. Rows are filled by position, so their values must keep the field order of the
 * struct, and the row order must match the Material options after the first two.
 */
#include "framework/DebrisMaterial.h"

#include <algorithm>

namespace fx {

namespace {

// g, tau, inherit, pop, spin, flutA, flutW, stretch, expand, twinkle, additive, life, sizeMin,
// sizeMax, spawn, drip, quant, turb, shape, sizeBy, rest, fric, collide scale.
constexpr DebrisMaterial kTable[kDebrisMaterials] = {
    {0.03f, 0.3f, 2.0f, 0.13f, 3.5f, 0, 0, 0, 0, 0, 0, 1.8f, 0.012f, 0.034f, 1.0f, 0, 0, 0, 0, 0.3f, 0.25f, 0.4f, 1},  // Fragment
    {4.9f, 2.5f, 1.2f, 0.35f, 6.0f, 0, 0, 0, 0, 0, 0, 2.2f, 0.012f, 0.03f, 1.0f, 0, 0, 0, 1, 1.0f, 0.45f, 0.3f, 1},    // Solid
    {4.9f, 0.09f, 1.4f, 0.2f, 1.5f, 0.28f, 5.0f, 0, 0, 0, 0, 3.0f, 0.016f, 0.032f, 1.0f, 0, 0, 0, 2, 0.5f, 0.1f, 0.6f,
     1},                                                                                                               // Leaf Paper
    {4.9f, 1.5f, 1.3f, 0.45f, 0, 0, 0, 0.12f, 0, 0, 0, 1.4f, 0.004f, 0.012f, 2.2f, 1, 0, 0, 3, -1.0f, 0.05f, 0.25f, 1},  // Water
    {4.9f, 0.9f, 0.9f, 0.15f, 0, 0, 0, 0.25f, 0, 0, 0, 1.6f, 0.008f, 0.022f, 1.0f, 1, 0, 0, 3, -0.5f, 0, 0.9f, 1},      // Viscous
    {-0.9f, 0.45f, 0.8f, 0.1f, 0.8f, 0, 0, 0, 2.2f, 0, 0.5f, 2.0f, 0.02f, 0.045f, 1.2f, 0, 0, 0.25f, 4, 1.0f, 0, 0.05f,
     1},                                                                                                               // Gas Fire
    {0, 0.35f, 0.7f, 0.08f, 0, 0, 0, 0, 0, 1.0f, 1.0f, 1.0f, 0.006f, 0.016f, 1.6f, 0, 0, 0.05f, 5, 0, 0, 0, 0},       // Light
    {2.2f, 0.7f, 1.6f, 0.3f, 0, 0, 0, 0.35f, 0, 0.3f, 1.0f, 0.9f, 0.004f, 0.01f, 2.0f, 0, 0, 0, 6, -0.3f, 0.5f, 0.2f,
     1},                                                                                                               // Sparks
    {4.9f, 0.22f, 1.1f, 0.15f, 0, 0, 0, 0.05f, 0, 0, 0, 1.6f, 0.003f, 0.007f, 3.0f, 0, 0, 0.02f, 7, 0, 0.2f, 0.5f, 1},  // Sand Dust
    {3.0f, 0.6f, 1.0f, 0.12f, 0, 0, 0, 0, 0, 0, 0, 1.2f, 0.008f, 0.02f, 1.2f, 0, 1.0f, 0, 8, 0.5f, 0.3f, 0.3f, 1},      // Digital
};

}  // namespace

const DebrisMaterial& debrisMaterial(int row) { return kTable[std::clamp(row, 0, kDebrisMaterials - 1)]; }

int debrisMaterialRow(int materialOption, int autoMaterial) {
    // Returned before the clamp, which would turn -1 into row 0.
    if (materialOption == 0) return -1;
    // Water is option 5, so it gives row 3. An auto material of -1 is clamped to row 0 and does
    // not switch debris off.
    const int row = materialOption == 1 ? autoMaterial : materialOption - 2;
    return std::clamp(row, 0, kDebrisMaterials - 1);
}

// Taking the remainder first keeps the number small enough for a float to hold exactly. Frame 1
// gives 1.61803; frame 9973 gives 1.0, the same as frame 0.
float debrisSeed(std::uint64_t frame) { return static_cast<float>(frame % 9973) * 0.61803f + 1.0f; }

}  // namespace fx
