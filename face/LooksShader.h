// The face effect's looks: the one table that names them, and the GLSL code handed to SetupFX
// (the numbers the shader shares with C++, the face slots, the declarations and per-pixel set-up,
// every look, and the main that dispatches between them).
#pragma once

#include "face/CardLayout.h"
#include "face/FaceSlots.h"
#include "face/FaceTypes.h"
#include "face_shaders.h"

#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace face {

// Edge of the screen tiles the looks cull faces by, in pixels.
constexpr int kTileSize = 16;

// Whether the looks visit only the faces their pixel's tile lists (and skip work early by
// bounds), or, off, every face slot with the plain loops: the reference for tests and benchmarks.
struct TileCulling {
    bool on = true;
};

// Whether every look has a main program of its own (the one of the frame's Style draws), or, off,
// one program switches between the looks by Style: the reference for benchmarks.
struct LookPrograms {
    bool perLook = true;
};

// Most clones per face in Eye Clone (the top of the Clones control and the pre pass's width).
constexpr int kMaxClones = 40;

struct LookFrame;
// A look's C++ step before each main pass that draws it (see LookFrame.h).
using LookHook = void (*)(LookFrame&);

// What a look needs beyond drawing its pixels, as flags of its row:
enum LookNeeds : unsigned {
    // It draws each face as several parts spread apart (Eye Clone's clones, Measure's crops):
    // parts<stem>( i, lo, hi ) gives the bits of face slot i's parts that can show in the
    // rectangle lo..hi, the screen-tile table lists them per tile and face (tilePartsAt), and the
    // look draws only the parts listed for its pixel's tile.
    kParts = 1u << 0,
    // It can cover a whole tile opaquely: it gives reachHides<stem>( i, lo, hi, out hides ) in
    // place of reach<stem>, which also tells whether face slot i's drawing covers all of lo..hi;
    // the table then drops the slots drawn before it.
    kHides = 1u << 1,
    // It has the effect's pre pass: pre<stem>( uv ) gives texel (k, i), k of MAX_CLONES across and
    // face slot i of MAXF up, once a frame before the main pass, which reads it as preTex.
    kPrePass = 1u << 2,
    // Its labels are always drawn in a font, also where the others draw their own glyphs (the
    // built-in font with ID + Score): the font of Sablorne's cards.
    kFontLabels = 1u << 3,
};

// One look: its name in the Style list, and the stem of its GLSL functions: look<stem>() draws a
// pixel of it, reach<stem>( i, lo, hi ) tells whether face slot i can draw in the rectangle
// lo..hi. `code` is its GLSL file, null when it shares the file of the look before it.
struct Look {
    std::string_view name;
    std::string_view stem;
    std::string_view (*code)();
    unsigned needs = 0;
    LookHook perFrame = nullptr;

    constexpr bool parts() const { return needs & kParts; }
    constexpr bool hides() const { return needs & kHides; }
    constexpr bool prePass() const { return needs & kPrePass; }
    constexpr bool fontLabels() const { return needs & kFontLabels; }
};

// In the order of the Style list: a new look goes at the end, so that saved choices keep theirs.
inline constexpr Look kLooks[] = {
    {"Surveillance", "Surveillance", face_shaders::look_surveillance_glsl},
    {"Crowd Color", "CrowdColor", nullptr},
    {"Eye Clone", "EyeClone", face_shaders::look_eye_clone_glsl, kParts | kHides | kPrePass},
    {"Circuit", "Circuit", face_shaders::look_circuit_glsl},
    {"Panels", "Panels", face_shaders::look_panels_glsl},
    {"Eye Band", "EyeBand", face_shaders::look_eye_band_glsl},
    {"Measure", "Measure", face_shaders::look_measure_glsl, kParts},
    {"Mesh", "Mesh", face_shaders::look_mesh_glsl},
    {"Feature Hack", "FeatureHack", face_shaders::look_feature_hack_glsl, kParts},
    {"Flower Veil", "FlowerVeil", face_shaders::look_flower_veil_glsl},
    {"Sablorne", "Sablorne", face_shaders::look_sablorne_glsl, kFontLabels, slideCards},
};
constexpr int kLookCount = static_cast<int>(std::size(kLooks));

// The table index of the look of that name, or -1.
constexpr int lookIndex(std::string_view name) {
    for (int i = 0; i < kLookCount; ++i)
        if (kLooks[i].name == name) return i;
    return -1;
}
// The look a new instance draws.
constexpr int kDefaultLook = lookIndex("Sablorne");
static_assert(kDefaultLook >= 0, "the default look is in the table");

// The table's row for a Style index, clamped as the control clamps.
constexpr const Look& lookOf(int index) { return kLooks[index < 0 ? 0 : index >= kLookCount ? kLookCount - 1 : index]; }

// Whether any look has the pre pass.
constexpr bool anyLookHasPrePass() {
    for (const Look& look : kLooks)
        if (look.prePass()) return true;
    return false;
}

std::vector<std::string> lookNames();

// The #defines of the numbers C++ and the looks shader share (MAXF and the like).
std::string looksConstants();

// Everything after the face slots: declarations, the looks, the dispatch and main.
std::string faceLooksSource(TileCulling culling = {});
// The same declarations and looks with the tile table pass (fxPre) in place of main: for the look
// of table index `look` only, or (negative) for the look Style chooses.
std::string tileTableSource(int look = -1);

}  // namespace face
