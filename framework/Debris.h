// Debris: up to 96 pieces that break off the moving outline, one texel each in four state
// textures, simulated and drawn on the GPU. Owns its programs, state and atlas; GL objects are
// made on first use and deleted only by `release` (context current), never by the destructor.
#pragma once

#include "ffgl/GlProgram.h"
#include "ffgl/RenderTarget.h"
#include "ffgl/ScreenQuad.h"
#include "framework/DebrisMaterial.h"

#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace fx {

// The bodies of the fragment programs (each follows the shared debris head; the draw and tile
// passes follow the pieces' shared reach as well, the draw and final passes the tile listing),
// and the mark pass's complete vertex shader.
struct DebrisSources {
    std::string_view simulate, atlas, draw, tiles, reach, listing, mark, markVertex, final;
};
DebrisSources builtInDebrisSources();

// The complete fragment texts the programs compile: the draw pass, one per shape, with its tile
// culling or (`culled` false) the plain loop over every piece.
struct DebrisTexts {
    std::string simulate, atlas;
    std::array<std::string, kDebrisShapes> draw;
    std::string tiles, mark, markVertex, final;
};
DebrisTexts debrisTexts(const DebrisSources& sources, bool culled);

// What one debris frame reads besides the pieces' own state.
struct DebrisFrame {
    GLuint capture = 0;          // the effect capture: this frame's main-pass picture
    int width = 0, height = 0;   // its size
    GLuint field = 0;            // smoothed field (r mask, g small blur, b large blur)
    GLuint physics = 0;          // physics texture (rg body velocity)
    GLuint motion = 0;           // motion history; 0 when the effect has no motion analysis
    float dt = 1.0f / 60.0f;     // frame interval, seconds
    float amount = 0.0f;         // Debris
    float inertia = 1.0f;        // Inertia
    float collide = 1.0f;        // Collide
    float ground = 1.0f;         // Ground
    int material = 0;            // material row 0..9
};

class Debris {
public:
    static constexpr int kPieces = 96;
    static constexpr int kAtlasWidth = 384, kAtlasHeight = 256;
    // The side, in pixels, of the screen tiles the draw pass lists its pieces by.
    static constexpr int kTileSize = 16;
    // Tiles across one coarse tile of the tile pass's first step.
    static constexpr int kCoarseRatio = 4;

    explicit Debris(DebrisSources sources = builtInDebrisSources()) : sources_(sources) {}
    Debris(const Debris&) = delete;
    Debris& operator=(const Debris&) = delete;

    // The draw pass visits per pixel the pieces listed for its screen tile (on, as shipped) or
    // (off) every piece in a plain loop; from the next compile on.
    void useTileCulling(bool on) { culled_ = on; }

    // Compiles the programs and creates the cleared state and atlas the first time. False when
    // debris cannot run: a program did not compile (then all are released and nothing is tried
    // again until `release`) or a texture could not be made (tried again next time).
    bool prepare();
    bool failed() const { return failed_; }

    // One debris frame before the draw: counts it, advances the particle clock, runs the four
    // simulation passes and the atlas pass and makes their results the newest.
    void simulate(const DebrisFrame& frame, const ffgl::ScreenQuad& quad);
    // Composites the capture and the pieces into the bound framebuffer at the current viewport,
    // after the tile pass has listed per screen tile of that viewport the pieces that can touch
    // it: the draw runs into a layer only where tiles list pieces, and a last pass writes the
    // layer there and the capture alone elsewhere (without a table, the draw visits every piece
    // at every pixel of the framebuffer itself).
    void draw(const DebrisFrame& frame, const ffgl::ScreenQuad& quad);

    // Deletes every program, texture and framebuffer and forgets a compile failure; the pieces
    // start again from nothing on the next use.
    void release();

    // Newest state texture s0..s3 (kPieces x 1, RGBA 32-bit float) and piece atlas.
    GLuint stateTexture(int k) const { return state_[k][index_].texture(); }
    GLuint atlasTexture() const { return atlas_[index_].texture(); }
    // The last draw's tile table (0 when it had none): one RGBA 32-bit float texel per screen tile,
    // piece 24k + b listed as bit b of channel k, where its coverage can reach the tile; and the
    // table of the pieces whose floor shadow can.
    GLuint tileTable() const { return tiles_.bodies.texture(); }
    GLuint tileShadowTable() const { return tiles_.shadows.texture(); }
    int tilesAcross() const { return tiles_.bodies.width(); }
    int tilesUp() const { return tiles_.bodies.height(); }
    std::uint64_t frames() const { return frames_; }
    double clock() const { return clock_; }
    // Overwrites the newest state texture k with kPieces RGBA texels (for tests and benchmarks).
    void writeState(int k, const float* texels);
    // Overwrites the newest piece atlas with kAtlasWidth x kAtlasHeight RGBA8 texels, bottom row
    // first (for tests and benchmarks: pieces placed by writeState have no picture of their own).
    void writeAtlas(const std::uint8_t* texels);

private:
    bool compile();
    void releaseTextures();
    // Writes the tile table for a draw viewport of width x height; false when there is none.
    bool writeTiles(const DebrisFrame& frame, const ffgl::ScreenQuad& quad, int width, int height);
    // The layer at width x height, with its depth; false when it cannot be made.
    bool layerSized(int width, int height);
    void setDrawUniforms(const DebrisFrame& frame, bool listed, const GLint viewport[4]);

    DebrisSources sources_;
    // Every program; the draw programs by shape.
    std::array<ffgl::GlProgram*, 5 + kDebrisShapes> programs();
    ffgl::GlProgram simulateProgram_, atlasProgram_, tilesProgram_, markProgram_, finalProgram_;
    std::array<ffgl::GlProgram, kDebrisShapes> drawPrograms_;
    bool failed_ = false;
    bool culled_ = true;
    // One texel per tile: the bits of the pieces whose coverage can reach it and of those whose
    // floor shadow can, written by the tile pass at once.
    struct TileLists {
        ffgl::RenderTarget bodies, shadows;
        ffgl::GlFramebuffer both;
        bool sized(int across, int up);
        void release();
    };
    TileLists tiles_;   // the draw's screen tiles
    TileLists coarse_;  // coarse tiles
    // The draw's output where tiles list pieces (the viewport's window coordinates), and its depth:
    // 1 there, 0 elsewhere, so that the draw runs only there.
    ffgl::RenderTarget layer_;
    ffgl::GlTexture layerDepth_;
    ffgl::RenderTarget state_[4][2];
    ffgl::RenderTarget atlas_[2];
    int index_ = 0;              // which texture of every pair is newest
    std::uint64_t frames_ = 0;   // debris frames so far
    double clock_ = 0.0;         // particle clock, seconds, wraps at 4096
};

}  // namespace fx
