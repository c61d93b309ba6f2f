/*
 * Simulates a fixed number of pieces whose state lives in textures, and draws them into the
 * caller's framebuffer. A successful prepare has to come before simulate and draw, with the GL
 * context current throughout. simulate reads the half of each texture pair that index_ names,
 * writes the other half and then flips index_, so draw sees the newest state. With culling on,
 * draw lists the pieces per tile, marks pixels in a depth buffer, draws those into a layer and
 * finally transfers the layer; if the lists or the layer cannot be made, it draws directly.
 */
#include "framework/Debris.h"

#include "ffgl/ScopedBindings.h"
#include "framework/DebrisMaterial.h"
#include "framework/PassDrawing.h"
#include "fx_debris.h"
#include "fx_passes.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace fx {

namespace {

// A height below 1 would divide by zero, so it gives the ratio that 1920 by 1080 has, 1.7778.
float aspectOf(const DebrisFrame& frame) {
    return frame.height < 1 ? 1.7778f : static_cast<float>(frame.width) / static_cast<float>(frame.height);
}

}  // namespace

// The initialisers are positional: their order has to follow the members of DebrisSources. The
// shared head is not among them; debrisTexts adds it itself.
DebrisSources builtInDebrisSources() {
    return {fx_debris::debris_simulate_glsl(), fx_debris::debris_atlas_glsl(), fx_debris::debris_draw_glsl(),
            fx_debris::debris_tiles_glsl(), fx_debris::debris_reach_glsl(), fx_debris::debris_listing_glsl(),
            fx_debris::debris_mark_glsl(), fx_debris::debris_mark_vert_glsl(), fx_debris::debris_final_glsl()};
}

// Joins the shared head, the defines and the sources into one text per program. Only the texts
// built on defines (draw, tiles, final) see DEBRIS_TILE and DEBRIS_UNCULLED; simulate, atlas and
// mark get the head alone.
DebrisTexts debrisTexts(const DebrisSources& sources, bool culled) {
    const std::string head(fx_debris::debris_head_glsl());
    const std::string defines = head + "#define DEBRIS_TILE " + std::to_string(Debris::kTileSize) + "\n" +
                                (culled ? "" : "#define DEBRIS_UNCULLED 1\n");
    // Both strings already begin with the head and defines. The draw text therefore starts from
    // reach and appends the bare listing source, since using the listing string would repeat the
    // head.
    const std::string reach = defines + std::string(sources.reach), listing = defines + std::string(sources.listing);
    DebrisTexts texts;
    texts.simulate = head + std::string(sources.simulate);
    texts.atlas = head + std::string(sources.atlas);
    // One draw program per shape, told apart by a constant: index 2 gets "#define DEBRIS_SHAPE 2".
    for (int shape = 0; shape < kDebrisShapes; ++shape)
        texts.draw[shape] = reach + "#define DEBRIS_SHAPE " + std::to_string(shape) + "\n" + std::string(sources.listing) +
                            std::string(sources.draw);
    texts.tiles = reach + std::string(sources.tiles);
    texts.mark = head + std::string(sources.mark);
    texts.markVertex = std::string(sources.markVertex);
    texts.final = listing + std::string(sources.final);
    return texts;
}

// Gathers every program so that readiness checks and releases cannot miss one. A program added to
// the first five slots also has to change the 5 in the array size and in the shape offset below.
std::array<ffgl::GlProgram*, 5 + kDebrisShapes> Debris::programs() {
    std::array<ffgl::GlProgram*, 5 + kDebrisShapes> all{&simulateProgram_, &atlasProgram_, &tilesProgram_, &markProgram_,
                                                        &finalProgram_};
    for (int shape = 0; shape < kDebrisShapes; ++shape) all[5 + shape] = &drawPrograms_[shape];
    return all;
}

// Stops at the first program that fails. All of them are then released, so no partial set remains,
// and failed_ keeps prepare from compiling again on later calls until release clears it.
bool Debris::compile() {
    const std::string_view vs = fx_passes::analysis_vert_glsl();
    const DebrisTexts texts = debrisTexts(sources_, culled_);
    bool ok = simulateProgram_.compile(vs, texts.simulate, "debris simulation") &&
              atlasProgram_.compile(vs, texts.atlas, "debris atlas") &&
              tilesProgram_.compile(vs, texts.tiles, "debris tiles") &&
              markProgram_.compile(texts.markVertex, texts.mark, "debris mark") &&
              finalProgram_.compile(vs, texts.final, "debris final");
    for (int shape = 0; ok && shape < kDebrisShapes; ++shape)
        ok = drawPrograms_[shape].compile(vs, texts.draw[shape], "debris draw");
    if (!ok) {
        for (ffgl::GlProgram* program : programs()) program->release();
        failed_ = true;
    }
    return ok;
}

// Cheap to call repeatedly: with programs and textures in place it only checks them. A failed
// compile is remembered, whereas a failed texture allocation is tried again at the next call.
bool Debris::prepare() {
    if (failed_) return false;
    bool compiled = true;
    for (ffgl::GlProgram* program : programs()) compiled = compiled && program->ready();
    if (!compiled && !compile()) return false;
    // This is the last target created below, and a failure part-way releases everything, so its
    // presence vouches for the state textures too.
    if (atlas_[1].ready()) return true;
    // RenderTarget::create refuses to replace an existing target, so any leftovers go first.
    releaseTextures();
    bool ok = true;
    for (auto& pair : state_)
        for (auto& target : pair) ok = ok && target.create(kPieces, 1, GL_RGBA32F);
    for (auto& target : atlas_) ok = ok && target.create(kAtlasWidth, kAtlasHeight, GL_RGBA8);
    if (!ok) {
        releaseTextures();
        return false;
    }
    // The first simulate reads state and atlas before any pass has written them, so they have to
    // start at zero.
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
    // The control scales the material's own factor: Collide 0.5 with a factor of 0.8 gives 0.4.
    // Ground goes in unscaled.
    sim.set("mCollide", frame.collide * m.collideScale);
    sim.set("mFloor", frame.ground);
}

}  // namespace

// Advances the pieces by one frame in four state passes and one atlas pass. It leaves the atlas
// program in use and units 0 to 7 unbound.
void Debris::simulate(const DebrisFrame& frame, const ffgl::ScreenQuad& quad) {
    ++frames_;
    // Wrapping keeps the time small enough for draw to pass it as a float: just below 4096 a float
    // still resolves about 0.00024.
    clock_ = std::fmod(clock_ + frame.dt, 4096.0);
    const float aspect = aspectOf(frame);
    // The index alternates between 0 and 1. Writing the other half avoids sampling a texture while
    // rendering into it.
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
    // Without a motion texture the field fills this unit and useMotion is 0, so the sampler still
    // has a texture bound.
    bindUnit(6, frame.motion ? frame.motion : frame.field);
    // A name's position is its unit, which is why s3Tex comes last: it was bound to unit 7, after
    // the inputs on 4 to 6.
    const char* samplers[] = {"fxTex", "s0Tex", "s1Tex", "s2Tex", "physTex", "fieldTex", "motionTex", "s3Tex"};
    for (int unit = 0; unit < 8; ++unit) sim.set(samplers[unit], unit);
    sim.set("useMotion", frame.motion ? 1.0f : 0.0f);
    sim.set("dt", frame.dt);
    sim.set("amount", frame.amount);
    sim.set("inertia", frame.inertia);
    sim.set("seed", debrisSeed(frames_));
    sim.set("aspect", aspect);
    setMaterialUniforms(sim, debrisMaterial(frame.material), frame);
    // Each stage writes one state texture. All four read the old half, so no stage sees another's
    // result from this frame.
    for (int stage = 0; stage < 4; ++stage) {
        sim.set("stage", static_cast<float>(stage));
        drawInto(state_[stage][next], quad);
    }

    ffgl::GlProgram& atlas = atlasProgram_;
    glUseProgram(atlas.id());
    // The atlas pass combines the previous atlas with the state just written, hence index_ for the
    // one and next for the others. The capture is still on unit 0.
    bindUnit(1, atlas_[index_].texture());
    bindUnit(2, state_[0][next].texture());
    bindUnit(3, state_[2][next].texture());
    atlas.set("fxTex", 0);
    atlas.set("prevAtlas", 1);
    atlas.set("s0Tex", 2);
    atlas.set("s2Tex", 3);
    atlas.set("aspect", aspect);
    drawInto(atlas_[next], quad);

    // Flipped only now, because the passes above needed index_ to mean the old half.
    index_ = next;
    unbindUnits({0, 1, 2, 3, 4, 5, 6, 7});
}

namespace {

// What the draw and tile passes both read of a piece: its state on units 2..5 and the frame's
// placement uniforms.
void setReachUniforms(ffgl::GlProgram& program, const DebrisMaterial& m, const DebrisFrame& frame) {
    // Tile lists and drawing take these values from one place, so both work from the same piece
    // placement.
    const char* samplers[] = {"s0Tex", "s1Tex", "s2Tex", "s3Tex"};
    for (int k = 0; k < 4; ++k) program.set(samplers[k], 2 + k);
    program.set("lastDt", frame.dt);
    program.set("aspect", aspectOf(frame));
    program.set("mStretch", m.stretch);
    program.set("mExpand", m.expand);
    program.set("mFlutA", m.flutA);
    program.set("mFlutW", m.flutW);
    program.set("mQuant", m.quant);
    program.set("mLife", m.life);
    program.set("mShape", m.shape);
}

}  // namespace

// Keeps the targets while the grid size is unchanged and otherwise rebuilds them. The pair shares
// one framebuffer so that a single pass fills both; on failure nothing is kept.
bool Debris::TileLists::sized(int across, int up) {
    if (bodies.width() == across && bodies.height() == up && both.ready()) return true;
    release();
    if (bodies.create(across, up, GL_RGBA32F) && shadows.create(across, up, GL_RGBA32F) &&
        createTwoTargetFramebuffer(both, bodies.texture(), shadows.texture()))
        return true;
    release();
    return false;
}

void Debris::TileLists::release() {
    bodies.release();
    shadows.release();
    both.release();
}

// Fills the piece lists in two passes, coarse cells first and then tiles that consult the coarse
// result. Expects the state textures on units 2 to 5 already. False means there are no lists and
// the caller has to draw without them.
bool Debris::writeTiles(const DebrisFrame& frame, const ffgl::ScreenQuad& quad, int width, int height) {
    if (!culled_ || width < 1 || height < 1) return false;
    const int coarseSide = kTileSize * kCoarseRatio;
    // Rounds up so that a partial tile at the edge is covered: 100 pixels with a side of 32 give
    // (100 + 31) / 32 = 4 tiles.
    if (!tiles_.sized((width + kTileSize - 1) / kTileSize, (height + kTileSize - 1) / kTileSize) ||
        !coarse_.sized((width + coarseSide - 1) / coarseSide, (height + coarseSide - 1) / coarseSide))
        return false;
    ffgl::GlProgram& tiles = tilesProgram_;
    glUseProgram(tiles.id());
    setReachUniforms(tiles, debrisMaterial(frame.material), frame);
    tiles.set("drawSize", static_cast<float>(width), static_cast<float>(height));
    tiles.set("coarseTex", 6);
    tiles.set("coarseShadowsTex", 7);
    tiles.set("tileSide", coarseSide);
    // A ratio of 0 marks the coarse pass, which has no coarser lists to read; the second pass sets
    // the real ratio.
    tiles.set("coarseRatio", 0);
    drawInto(coarse_.both, coarse_.bodies.width(), coarse_.bodies.height(), quad);
    // Bound only after the coarse pass has finished rendering into these textures.
    bindUnit(6, coarse_.bodies.texture());
    bindUnit(7, coarse_.shadows.texture());
    tiles.set("tileSide", kTileSize);
    tiles.set("coarseRatio", kCoarseRatio);
    drawInto(tiles_.both, tiles_.bodies.width(), tiles_.bodies.height(), quad);
    // Unit 6 can stay bound because draw rebinds it straight away.
    bindUnit(7, 0);
    return true;
}

// Gives the layer a colour target and a depth texture of the same size, reusing them while the
// size holds. An incomplete framebuffer releases both, so the next call starts afresh.
bool Debris::layerSized(int width, int height) {
    if (layer_.width() == width && layer_.height() == height && layerDepth_.ready()) return true;
    layer_.release();
    layerDepth_.release();
    if (!layer_.create(width, height, GL_RGBA32F) || !layerDepth_.create()) {
        layer_.release();
        return false;
    }
    ffgl::ScopedTextureBinding keepTexture(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, layerDepth_.id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    ffgl::ScopedFramebuffer target(layer_.framebuffer());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, layerDepth_.id(), 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
    layer_.release();
    layerDepth_.release();
    return false;
}

namespace {

// The depth test, depth and colour writes, depth range, depth clear value and blending, put back
// as they were.
class KeptLayerState {
public:
    // Reads the state from GL, so it has to be constructed before the first change it is meant to
    // undo.
    KeptLayerState() {
        test_ = glIsEnabled(GL_DEPTH_TEST);
        blend_ = glIsEnabled(GL_BLEND);
        glGetIntegerv(GL_DEPTH_FUNC, &func_);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask_);
        glGetBooleanv(GL_COLOR_WRITEMASK, colour_);
        glGetFloatv(GL_DEPTH_RANGE, range_);
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth_);
    }
    ~KeptLayerState() {
        if (test_)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        // Enabling is enough here: the code under this guard only ever turns blending off.
        if (blend_) glEnable(GL_BLEND);
        glDepthFunc(static_cast<GLenum>(func_));
        glDepthMask(mask_);
        glColorMask(colour_[0], colour_[1], colour_[2], colour_[3]);
        glDepthRange(range_[0], range_[1]);
        glClearDepth(clearDepth_);
    }
    KeptLayerState(const KeptLayerState&) = delete;
    KeptLayerState& operator=(const KeptLayerState&) = delete;

private:
    GLboolean test_ = GL_FALSE, blend_ = GL_FALSE, mask_ = GL_TRUE, colour_[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLint func_ = GL_LESS;
    GLfloat range_[2] = {0.0f, 1.0f};
    GLfloat clearDepth_ = 1.0f;
};

// The capture and the tile tables of the draw, mark and final passes (without a table, every piece
// at every pixel).
void setListing(ffgl::GlProgram& program, bool listed, const ffgl::RenderTarget& tiles, const GLint viewport[4]) {
    // The shadow table sits on unit 8 because the final pass needs unit 7 for the layer.
    program.set("fxTex", 0);
    program.set("tileTex", 6);
    program.set("tileShadowsTex", 8);
    if (listed)
        program.set("tileGrid", tiles.width(), tiles.height());
    else
        program.set("tileGrid", 0, 0);
    // Window coordinates include the viewport's corner; passing it lets the shaders count tiles
    // from the corner.
    program.set("drawOrigin", viewport[0], viewport[1]);
}

}  // namespace

void Debris::setDrawUniforms(const DebrisFrame& frame, bool listed, const GLint viewport[4]) {
    const DebrisMaterial& m = debrisMaterial(frame.material);
    // A shape outside the range picks the nearest program instead of indexing past the array.
    ffgl::GlProgram& draw = drawPrograms_[std::clamp(m.shape, 0, kDebrisShapes - 1)];
    glUseProgram(draw.id());
    setListing(draw, listed, tiles_.bodies, viewport);
    draw.set("atlasTex", 1);
    setReachUniforms(draw, m, frame);
    draw.set("ptime", static_cast<float>(clock_));
    draw.set("mTwinkle", m.twinkle);
    draw.set("mAdditive", m.additive);
}

// Draws the current state into the framebuffer and viewport the caller has set. Changes the
// program in use and leaves units 0 to 8 unbound.
void Debris::draw(const DebrisFrame& frame, const ffgl::ScreenQuad& quad) {
    // Comes before writeTiles, which samples these textures.
    for (int k = 0; k < 4; ++k) bindUnit(2 + k, state_[k][index_].texture());
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const bool listed = writeTiles(frame, quad, viewport[2], viewport[3]);
    // Bound after writeTiles, since that uses units 6 and 7 for its own tables.
    bindUnit(0, frame.capture);
    bindUnit(1, atlas_[index_].texture());
    bindUnit(6, listed ? tiles_.bodies.texture() : 0);
    bindUnit(8, listed ? tiles_.shadows.texture() : 0);
    // The layer reaches from the window origin to the viewport's far corner: x 100 and width 800
    // need 900 columns. If only the layer fails, the direct draw still uses the lists.
    if (!listed || !layerSized(viewport[0] + viewport[2], viewport[1] + viewport[3])) {
        setDrawUniforms(frame, listed, viewport);
        quad.draw();
        unbindUnits({0, 1, 2, 3, 4, 5, 6, 8});
        return;
    }
    {
        // The layer has the viewport's window coordinates, so that the draw sees every pixel
        // at the place (and with the interpolated values) it would have in the framebuffer.
        ffgl::ScopedFramebuffer target(layer_.framebuffer());
        KeptLayerState keep;
        glDisable(GL_BLEND);  // the layer holds the draw's output, as the framebuffer would get it
        glEnable(GL_DEPTH_TEST);
        glDepthRange(0.0, 1.0);
        // Depth is written only while the test is enabled, and against a buffer cleared to 0
        // GL_LESS would reject every mark, so the test has to pass unconditionally here.
        glDepthFunc(GL_ALWAYS);
        // glClear obeys the depth mask, so writes have to be on before the clear.
        glDepthMask(GL_TRUE);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        // No depth is less than 0, so pixels the mark pass leaves alone fail the GL_LESS test of
        // the following draw. The layer's colour is not cleared and keeps older values there.
        glClearDepth(0.0);
        glClear(GL_DEPTH_BUFFER_BIT);
        glUseProgram(markProgram_.id());
        setListing(markProgram_, true, tiles_.bodies, viewport);
        markProgram_.set("tileSide", kTileSize);
        markProgram_.set("viewSize", static_cast<float>(viewport[2]), static_cast<float>(viewport[3]));
        // One quad instance per tile: a grid of 60 by 34 gives 2040.
        quad.drawInstanced(tilesAcross() * tilesUp());
        // From here the depth buffer only masks: the quad passes where a mark lies deeper than it
        // and writes no depth itself.
        glDepthFunc(GL_LESS);
        glDepthMask(GL_FALSE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        setDrawUniforms(frame, true, viewport);
        quad.draw();
    }
    // The block's end has restored the caller's framebuffer, blending and depth state, so this
    // pass is blended as the caller intends. Only now may the layer be sampled, as it is no longer
    // the render target.
    glUseProgram(finalProgram_.id());
    setListing(finalProgram_, true, tiles_.bodies, viewport);
    bindUnit(7, layer_.texture());
    finalProgram_.set("layerTex", 7);
    quad.draw();
    unbindUnits({0, 1, 2, 3, 4, 5, 6, 7, 8});
}

// Overwrites the current half, which the next simulate or draw reads. texels has to hold kPieces *
// 4 floats; a k outside 0 to 3 or a missing texture does nothing.
void Debris::writeState(int k, const float* texels) {
    if (k < 0 || k > 3 || !state_[k][index_].ready()) return;
    ffgl::ScopedTextureUnit bind(0, state_[k][index_].texture());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kPieces, 1, GL_RGBA, GL_FLOAT, texels);
}

// texels has to hold kAtlasWidth * kAtlasHeight * 4 bytes, for the current half only.
void Debris::writeAtlas(const std::uint8_t* texels) {
    if (!atlas_[index_].ready()) return;
    ffgl::ScopedTextureUnit bind(0, atlas_[index_].texture());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kAtlasWidth, kAtlasHeight, GL_RGBA, GL_UNSIGNED_BYTE, texels);
}

// Leaves the programs and failed_ alone, so prepare can rebuild just the textures.
void Debris::releaseTextures() {
    for (auto& pair : state_)
        for (auto& target : pair) target.release();
    for (auto& target : atlas_) target.release();
    tiles_.release();
    coarse_.release();
    layer_.release();
    layerDepth_.release();
    index_ = 0;
}

// Returns to the initial state, including failed_, so a later prepare may compile again.
void Debris::release() {
    for (ffgl::GlProgram* program : programs()) program->release();
    releaseTextures();
    failed_ = false;
    frames_ = 0;
    clock_ = 0.0;
}

}  // namespace fx
