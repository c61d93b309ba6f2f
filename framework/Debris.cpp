#include "framework/Debris.h"

#include "ffgl/ScopedBindings.h"
#include "framework/DebrisMaterial.h"
#include "framework/PassDrawing.h"
#include "fx_debris.h"
#include "fx_passes.h"

#include <cmath>
#include <string>

namespace fx {

namespace {

float aspectOf(const DebrisFrame& frame) {
    return frame.height < 1 ? 1.7778f : static_cast<float>(frame.width) / static_cast<float>(frame.height);
}

}  // namespace

DebrisSources builtInDebrisSources() {
    return {fx_debris::debris_simulate_glsl(), fx_debris::debris_atlas_glsl(), fx_debris::debris_draw_glsl(),
            fx_debris::debris_tiles_glsl(), fx_debris::debris_reach_glsl()};
}

DebrisTexts debrisTexts(const DebrisSources& sources, bool culled) {
    const std::string head(fx_debris::debris_head_glsl());
    const std::string reach = head + "#define DEBRIS_TILE " + std::to_string(Debris::kTileSize) + "\n" +
                              (culled ? "" : "#define DEBRIS_UNCULLED 1\n") + std::string(sources.reach);
    return {head + std::string(sources.simulate), head + std::string(sources.atlas), reach + std::string(sources.draw),
            reach + std::string(sources.tiles)};
}

bool Debris::compile() {
    const std::string_view vs = fx_passes::analysis_vert_glsl();
    const DebrisTexts texts = debrisTexts(sources_, culled_);
    const bool ok = simulateProgram_.compile(vs, texts.simulate, "debris simulation") &&
                    atlasProgram_.compile(vs, texts.atlas, "debris atlas") &&
                    drawProgram_.compile(vs, texts.draw, "debris draw") &&
                    tilesProgram_.compile(vs, texts.tiles, "debris tiles");
    if (!ok) {
        simulateProgram_.release();
        atlasProgram_.release();
        drawProgram_.release();
        tilesProgram_.release();
        failed_ = true;
    }
    return ok;
}

bool Debris::prepare() {
    if (failed_) return false;
    if (!(simulateProgram_.ready() && atlasProgram_.ready() && drawProgram_.ready() && tilesProgram_.ready()) &&
        !compile())
        return false;
    if (atlas_[1].ready()) return true;
    releaseTextures();
    bool ok = true;
    for (auto& pair : state_)
        for (auto& target : pair) ok = ok && target.create(kPieces, 1, GL_RGBA32F);
    for (auto& target : atlas_) ok = ok && target.create(kAtlasWidth, kAtlasHeight, GL_RGBA8);
    if (!ok) {
        releaseTextures();
        return false;
    }
    for (auto& pair : state_)
        for (auto& target : pair) target.clear();
    for (auto& target : atlas_) target.clear();
    index_ = 0;
    return true;
}

namespace {

// The material row's uniforms of the simulation program, with the frame's Collide and Ground.
void setMaterialUniforms(ffgl::GlProgram& sim, const DebrisMaterial& m, const DebrisFrame& frame) {
    sim.set("mG", m.g);
    sim.set("mTau", m.tau);
    sim.set("mInherit", m.inherit);
    sim.set("mPop", m.pop);
    sim.set("mSpin", m.spin);
    sim.set("mLife", m.life);
    sim.set("mSizeMin", m.sizeMin);
    sim.set("mSizeMax", m.sizeMax);
    sim.set("mSpawn", m.spawn);
    sim.set("mDrip", m.drip);
    sim.set("mTurb", m.turb);
    sim.set("mSizeBy", m.sizeBy);
    sim.set("mRest", m.rest);
    sim.set("mFric", m.fric);
    sim.set("mCollide", frame.collide * m.collideScale);
    sim.set("mFloor", frame.ground);
}

}  // namespace

void Debris::simulate(const DebrisFrame& frame, const ffgl::ScreenQuad& quad) {
    ++frames_;
    clock_ = std::fmod(clock_ + frame.dt, 4096.0);
    const float aspect = aspectOf(frame);
    const int next = index_ ^ 1;

    ffgl::GlProgram& sim = simulateProgram_;
    glUseProgram(sim.id());
    bindUnit(0, frame.capture);
    bindUnit(1, state_[0][index_].texture());
    bindUnit(2, state_[1][index_].texture());
    bindUnit(3, state_[2][index_].texture());
    bindUnit(7, state_[3][index_].texture());
    bindUnit(4, frame.physics);
    bindUnit(5, frame.field);
    bindUnit(6, frame.motion ? frame.motion : frame.field);
    const char* samplers[] = {"fxTex", "s0Tex", "s1Tex", "s2Tex", "physTex", "fieldTex", "motionTex", "s3Tex"};
    for (int unit = 0; unit < 8; ++unit) sim.set(samplers[unit], unit);
    sim.set("useMotion", frame.motion ? 1.0f : 0.0f);
    sim.set("dt", frame.dt);
    sim.set("amount", frame.amount);
    sim.set("inertia", frame.inertia);
    sim.set("seed", debrisSeed(frames_));
    sim.set("aspect", aspect);
    setMaterialUniforms(sim, debrisMaterial(frame.material), frame);
    for (int stage = 0; stage < 4; ++stage) {
        sim.set("stage", static_cast<float>(stage));
        drawInto(state_[stage][next], quad);
    }

    ffgl::GlProgram& atlas = atlasProgram_;
    glUseProgram(atlas.id());
    bindUnit(1, atlas_[index_].texture());
    bindUnit(2, state_[0][next].texture());
    bindUnit(3, state_[2][next].texture());
    atlas.set("fxTex", 0);
    atlas.set("prevAtlas", 1);
    atlas.set("s0Tex", 2);
    atlas.set("s2Tex", 3);
    atlas.set("aspect", aspect);
    drawInto(atlas_[next], quad);

    index_ = next;
    unbindUnits({0, 1, 2, 3, 4, 5, 6, 7});
}

namespace {

// What the draw and tile passes both read of a piece: its state on units 2..5 and the frame's
// placement uniforms.
void setReachUniforms(ffgl::GlProgram& program, const DebrisMaterial& m, const DebrisFrame& frame) {
    const char* samplers[] = {"s0Tex", "s1Tex", "s2Tex", "s3Tex"};
    for (int k = 0; k < 4; ++k) program.set(samplers[k], 2 + k);
    program.set("lastDt", frame.dt);
    program.set("aspect", aspectOf(frame));
    program.set("mStretch", m.stretch);
    program.set("mExpand", m.expand);
    program.set("mFlutA", m.flutA);
}

}  // namespace

namespace {

// The target at `across` x `up` texels, made again when its size differs.
bool sized(ffgl::RenderTarget& target, int across, int up) {
    if (target.width() == across && target.height() == up) return true;
    target.release();
    return target.create(across, up, GL_RGBA32F);
}

}  // namespace

bool Debris::writeTiles(const DebrisFrame& frame, const ffgl::ScreenQuad& quad, int width, int height) {
    if (!culled_ || width < 1 || height < 1) return false;
    const int coarseSide = kTileSize * kCoarseRatio;
    if (!sized(tiles_, (width + kTileSize - 1) / kTileSize, (height + kTileSize - 1) / kTileSize) ||
        !sized(coarse_, (width + coarseSide - 1) / coarseSide, (height + coarseSide - 1) / coarseSide))
        return false;
    ffgl::GlProgram& tiles = tilesProgram_;
    glUseProgram(tiles.id());
    setReachUniforms(tiles, debrisMaterial(frame.material), frame);
    tiles.set("drawSize", static_cast<float>(width), static_cast<float>(height));
    tiles.set("coarseTex", 6);
    tiles.set("tileSide", coarseSide);
    tiles.set("coarseRatio", 0);
    drawInto(coarse_, quad);
    bindUnit(6, coarse_.texture());
    tiles.set("tileSide", kTileSize);
    tiles.set("coarseRatio", kCoarseRatio);
    drawInto(tiles_, quad);
    return true;
}

void Debris::draw(const DebrisFrame& frame, const ffgl::ScreenQuad& quad) {
    const DebrisMaterial& m = debrisMaterial(frame.material);
    for (int k = 0; k < 4; ++k) bindUnit(2 + k, state_[k][index_].texture());
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const bool listed = writeTiles(frame, quad, viewport[2], viewport[3]);

    ffgl::GlProgram& draw = drawProgram_;
    glUseProgram(draw.id());
    bindUnit(0, frame.capture);
    bindUnit(1, atlas_[index_].texture());
    bindUnit(6, listed ? tiles_.texture() : 0);
    draw.set("fxTex", 0);
    draw.set("atlasTex", 1);
    draw.set("tileTex", 6);
    setReachUniforms(draw, m, frame);
    if (listed)
        draw.set("tileGrid", tiles_.width(), tiles_.height());
    else
        draw.set("tileGrid", 0, 0);
    draw.set("drawOrigin", viewport[0], viewport[1]);
    draw.set("ptime", static_cast<float>(clock_));
    draw.set("mLife", m.life);
    draw.set("mTwinkle", m.twinkle);
    draw.set("mAdditive", m.additive);
    draw.set("mQuant", m.quant);
    draw.set("mFlutW", m.flutW);
    draw.set("mShape", m.shape);
    quad.draw();
    unbindUnits({0, 1, 2, 3, 4, 5, 6});
}

void Debris::writeState(int k, const float* texels) {
    if (k < 0 || k > 3 || !state_[k][index_].ready()) return;
    ffgl::ScopedTextureUnit bind(0, state_[k][index_].texture());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kPieces, 1, GL_RGBA, GL_FLOAT, texels);
}

void Debris::writeAtlas(const std::uint8_t* texels) {
    if (!atlas_[index_].ready()) return;
    ffgl::ScopedTextureUnit bind(0, atlas_[index_].texture());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kAtlasWidth, kAtlasHeight, GL_RGBA, GL_UNSIGNED_BYTE, texels);
}

void Debris::releaseTextures() {
    for (auto& pair : state_)
        for (auto& target : pair) target.release();
    for (auto& target : atlas_) target.release();
    tiles_.release();
    coarse_.release();
    index_ = 0;
}

void Debris::release() {
    simulateProgram_.release();
    atlasProgram_.release();
    drawProgram_.release();
    tilesProgram_.release();
    releaseTextures();
    failed_ = false;
    frames_ = 0;
    clock_ = 0.0;
}

}  // namespace fx
