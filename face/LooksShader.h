// The face effect's looks: the one table that names them, and the GLSL code handed to SetupFX
// (the numbers the shader shares with C++, the face slots, the declarations and per-pixel set-up,
// every look, and the main that dispatches between them).
#pragma once

#include "face/FaceSlots.h"
#include "face/FaceTypes.h"
#include "face_shaders.h"

#include <array>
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

// One look: its name in the Style list, and the stem of its GLSL functions: look<stem>() draws a
// pixel of it. `code` is its GLSL file, null when it shares the file of the look before it.
// A look that draws each face as several parts spread apart (Eye Clone's clones, Measure's crops)
// has `parts`: parts<stem>( i, lo, hi ) gives the bits of face slot i's parts that can show in
// the rectangle lo..hi, the screen-tile table lists them per tile and face (tilePartsAt), and the
// look draws only the parts listed for its pixel's tile.
// A look that can cover a whole tile opaquely has `hides`: it gives reachHides<stem>( i, lo, hi,
// out hides ) in place of reach<stem>, which also tells whether face slot i's drawing covers all of
// lo..hi; the table then drops the slots drawn before it.
struct Look {
    std::string_view name;
    std::string_view stem;
    std::string_view (*code)();
    bool parts = false;
    bool hides = false;
};

// In the order of the Style list.
inline constexpr std::array<Look, 11> kLooks{{
    {"Surveillance", "Surveillance", face_shaders::look_surveillance_glsl},
    {"Crowd Color", "CrowdColor", nullptr},
    {"Eye Clone", "EyeClone", face_shaders::look_eye_clone_glsl, true, true},
    {"Circuit", "Circuit", face_shaders::look_circuit_glsl},
    {"Panels", "Panels", face_shaders::look_panels_glsl},
    {"Eye Band", "EyeBand", face_shaders::look_eye_band_glsl},
    {"Measure", "Measure", face_shaders::look_measure_glsl, true},
    {"Mesh", "Mesh", face_shaders::look_mesh_glsl},
    {"Feature Hack", "FeatureHack", face_shaders::look_feature_hack_glsl, true},
    {"Flower Veil", "FlowerVeil", face_shaders::look_flower_veil_glsl},
    {"Sablorne", "Sablorne", face_shaders::look_sablorne_glsl},
}};
static_assert(kLooks[kStyleSablorne].name == "Sablorne", "the card layout's style index names Sablorne");
constexpr int kStyleEyeClone = 2;
static_assert(kLooks[kStyleEyeClone].name == "Eye Clone", "the culling test's style index names Eye Clone");

std::vector<std::string> lookNames();

// The #defines of the numbers C++ and the looks shader share (MAXF and the like).
std::string looksConstants();

// Everything after the face slots: declarations, the looks, the dispatch and main.
std::string faceLooksSource(TileCulling culling = {});
// The same declarations and looks with the tile table pass (fxPre) in place of main: for the look
// of table index `look` only, or (negative) for the look Style chooses.
std::string tileTableSource(int look = -1);

}  // namespace face
