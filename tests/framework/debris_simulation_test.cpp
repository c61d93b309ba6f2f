// The debris simulation on pictures made for each case: spawning, materials, the body, the
// floor and the frame sides, read back from the state textures.
#include "DebrisScene.h"
#include "GLTest.h"
#include "ffgl/Log.h"
#include "framework/DebrisMaterial.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using orvtest::Piece;
using orvtest::Rgba;

// These values go into scene.frame.material and fx::debrisMaterial as plain ints, so their order
// has to match the order of the material table. A new material inserted in the middle of that
// table shifts every name after it.
enum Row { Fragment, Solid, LeafPaper, Water, Viscous, GasFire, Light, Sparks, SandDust, Digital };

using DebrisSimulation = orvtest::GLTest;

// Everywhere an outline that moves fast to the right: every candidate point passes.
void everywhereAMovingOutline(orvtest::DebrisScene& scene) {
    // Both pictures ignore their coordinates, so a spawn cannot depend on where a candidate point
    // lands. Only material, amount and chance are left to decide it.
    scene.field([](float, float) { return Rgba{0, 0, 0.5f, 0}; });
    scene.physics([](float, float) { return Rgba{0.5f, 0, 0, 0}; });
}

// The size of 0.02 is part of the floor tests: half of it plus the floor at 0.03 gives their
// resting height of 0.04. Fields not set here, such as tilt and z, keep the defaults of Piece.
Piece livePiece(float x, float y, float vx, float vy, float gravity) {
    Piece p;
    p.x = x;
    p.y = y;
    p.vx = vx;
    p.vy = vy;
    p.life = 1.0f;
    p.gravity = gravity;
    p.size = 0.02f;
    p.span = 1.0f;
    return p;
}

// Every other piece dead.
std::vector<Piece> only(const Piece& p) {
    // The simulation's state always holds kPieces entries, so the list has full length and the
    // rest stay default pieces with no life. The tests find their piece again at index 0.
    std::vector<Piece> all(fx::Debris::kPieces);
    all[0] = p;
    return all;
}

// The chance is measured, not read: 25 frames with all kPieces slots dead give 25 * kPieces
// independent tries, and the share that spawned is compared with the expected chance. Sand Dust
// shows the cap, 1.8 coming out as 0.95.
TEST_F(DebrisSimulation, ADeadPieceSpawnsWithTheMaterialsChanceCappedAt95Percent) {
    struct Case {
        const char* name;
        int material;
        float amount, chance;
    } cases[] = {
        {"Sand Dust at 1 (1.8 uncapped)", SandDust, 1.0f, 0.95f},
        {"Gas Fire at 1", GasFire, 1.0f, 0.72f},
        {"Water at 0.5", Water, 0.5f, 0.66f},
        {"Fragment at 0.5", Fragment, 0.5f, 0.3f},
        {"Fragment at 0", Fragment, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orvtest::DebrisScene scene;
        everywhereAMovingOutline(scene);
        scene.frame.material = c.material;
        scene.frame.amount = c.amount;
        int spawned = 0, tries = 0;
        for (int f = 0; f < 25; ++f) {
            // Every frame starts from dead pieces again. Without this the pieces born earlier
            // would still be alive, could not spawn, and would pull the measured share down.
            scene.setPieces(std::vector<Piece>(fx::Debris::kPieces));
            scene.step();
            for (const Piece& p : scene.pieces()) {
                spawned += p.spawned > 0.5f;
                // The spawned mark and a life of exactly 1 must come together: a newborn does not
                // age in the step that makes it, and no piece that failed to spawn may look new.
                EXPECT_EQ(p.spawned > 0.5f, p.life == 1.0f);
                ++tries;
            }
        }
        EXPECT_NEAR(static_cast<double>(spawned) / tries, c.chance, 0.04);
    }
}

// The three strong gravities are a middle value give or take 20 percent: Solid is 4.9, so 4.9 *
// 0.8 = 3.92 to 4.9 * 1.2 = 5.88, Gas Fire is -0.9 and Sparks 2.2. Negative means upwards.
TEST_F(DebrisSimulation, NewbornPiecesTakeTheirMaterialsGravityLifeSpanAndSize) {
    struct Case {
        const char* name;
        int material;
        float gravityMin, gravityMax;
    } cases[] = {
        {"Light drifts", Light, 0.02f, 0.14f},
        {"Fragment drifts", Fragment, 0.02f, 0.14f},
        {"Gas Fire rises", GasFire, -1.08f, -0.72f},
        {"Solid falls", Solid, 3.92f, 5.88f},
        {"Sparks fall", Sparks, 1.76f, 2.64f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orvtest::DebrisScene scene;
        everywhereAMovingOutline(scene);
        scene.frame.material = c.material;
        scene.frame.amount = 1.0f;
        // Several steps give each slot more than one chance to be born, which helps to pass the
        // minimum of 40 below.
        scene.step(3);
        const fx::DebrisMaterial& m = fx::debrisMaterial(c.material);
        float lowest = 1e9f, highest = -1e9f;
        int born = 0;
        for (const Piece& p : scene.pieces()) {
            if (p.life <= 0.0f) continue;
            ++born;
            lowest = std::min(lowest, p.gravity);
            highest = std::max(highest, p.gravity);
            EXPECT_GE(p.span, 0.6f);
            EXPECT_LE(p.span, 1.4f);
            // The limits are wider than the material's own sizes, from 0.4 times the smallest to
            // twice the largest. The 1e-6 only absorbs float rounding.
            EXPECT_GE(p.size, 0.4f * m.sizeMin - 1e-6f);
            EXPECT_LE(p.size, 2.0f * m.sizeMax + 1e-6f);
            EXPECT_GE(p.phase, 0.0f);
            EXPECT_LE(p.phase, 97.0f);
        }
        // This has to stop the case before the range checks: with nothing born, lowest and highest
        // would still hold their starting values of 1e9 and -1e9.
        ASSERT_GT(born, 40);
        EXPECT_GE(lowest, c.gravityMin);
        EXPECT_LE(highest, c.gravityMax);
        // For Solid the range is 1.96 wide, so the newborn pieces must differ by more than 0.49.
        EXPECT_GT(highest - lowest, 0.25f * (c.gravityMax - c.gravityMin));  // random, not one value
    }
}

// The piece starts at rest, so the sign of its speed after ten steps comes from gravity alone.
// Positive gravity lowers y and negative gravity raises it; position and speed must agree.
TEST_F(DebrisSimulation, GravityPullsDownAndNegativeGravityLifts) {
    struct Case {
        const char* name;
        int material;
        float gravity;
        bool rises;
    } cases[] = {{"Gas Fire", GasFire, -0.9f, true}, {"Solid", Solid, 4.9f, false}, {"Light", Light, 0.08f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orvtest::DebrisScene scene;
        scene.frame.material = c.material;
        scene.setPieces(only(livePiece(0.5f, 0.5f, 0, 0, c.gravity)));
        scene.step(10);
        const Piece p = scene.pieces()[0];
        // A dead piece's position would say nothing about gravity, so it must have survived the
        // ten steps.
        EXPECT_GT(p.life, 0.0f);
        EXPECT_EQ(p.y > 0.5f, c.rises) << p.y;
        EXPECT_EQ(p.vy > 0.0f, c.rises) << p.vy;
    }
}

// A resting piece turns to the nearest multiple of pi, not always to 0: 2.5 / pi is about 0.8 and
// rounds to 1, giving pi, while -2.0 / pi is about -0.64 and rounds to -1, giving -pi. A tilt of
// 1.0 goes back to 0.
TEST_F(DebrisSimulation, OnTheFloorAPieceBouncesSettlesAndLiesDownFlat) {
    // A Solid piece of size 0.02 rests at y = 0.03 + 0.01.
    const float floorY = 0.04f;
    struct Case {
        const char* name;
        float y, vy, tilt;
        int bouncing;       // frames before it rests
        float restingTilt;  // the nearest multiple of pi
    } cases[] = {
        {"lands slowly", 0.0401f, -0.02f, 1.0f, 0, 0.0f},
        {"lands tilted past a quarter turn", 0.0401f, -0.02f, 2.5f, 0, 3.14159f},
        {"lying on its back", 0.04f, 0.0f, -2.0f, 0, -3.14159f},
        {"bounces first", 0.06f, -0.5f, 1.0f, 20, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orvtest::DebrisScene scene;
        scene.frame.material = Solid;
        Piece p = livePiece(0.5f, c.y, 0.2f, c.vy, 4.9f);
        p.tilt = c.tilt;
        scene.setPieces(only(p));
        // Each case runs 40 frames beyond its bouncing time and checks all of them, so a piece
        // that settles and then starts to jitter or sink fails too.
        for (int f = 0; f < c.bouncing + 40; ++f) {
            scene.step();
            const Piece now = scene.pieces()[0];
            if (f < c.bouncing) continue;
            EXPECT_NEAR(now.y, floorY, 1e-5) << "frame " << f;
            EXPECT_EQ(now.vy, 0.0f) << "frame " << f;  // below 0.06 after the bounce: settled
        }
        const Piece rest = scene.pieces()[0];
        EXPECT_NEAR(rest.tilt, c.restingTilt, 1e-3);
        // It started with a sideways speed of 0.2, which has to be nearly used up by now.
        EXPECT_LT(std::abs(rest.vx), 0.01f);  // sliding friction
    }
}

// The piece starts 0.01 above its resting height and is fast enough to reach it within one step.
// It must be put back at 0.04 and leave upwards with 3.0 * 0.45 = 1.35; the tolerance leaves room
// for the speed change before contact.
TEST_F(DebrisSimulation, AFastPieceBouncesOffTheFloorWithTheMaterialsRestitution) {
    orvtest::DebrisScene scene;
    scene.frame.material = Solid;
    scene.setPieces(only(livePiece(0.5f, 0.05f, 0, -3.0f, 4.9f)));
    scene.step();
    const Piece p = scene.pieces()[0];
    EXPECT_NEAR(p.y, 0.04f, 1e-5);
    EXPECT_NEAR(p.vy, 3.0f * 0.45f, 0.1f);
}

// Ground and Collide must both be on, and the material must be one that collides, for the floor to
// hold. Ground acts as a switch that needs more than 0.5.
TEST_F(DebrisSimulation, WithoutGroundOrCollisionPiecesFallOutAndDieBelowTheFrame) {
    struct Case {
        const char* name;
        int material;
        float ground, collide;
        bool fallsOut;
    } cases[] = {
        {"Ground on", Solid, 1.0f, 1.0f, false},
        {"Ground off", Solid, 0.0f, 1.0f, true},
        {"Ground at half counts as off", Solid, 0.5f, 1.0f, true},
        {"Collide off", Solid, 1.0f, 0.0f, true},
        {"Light never collides", Light, 1.0f, 1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orvtest::DebrisScene scene;
        scene.frame.material = c.material;
        scene.frame.ground = c.ground;
        scene.frame.collide = c.collide;
        Piece p = livePiece(0.5f, 0.3f, 0, -2.0f, 4.9f);
        // This is the longest span a newborn can get. With a short one the piece could die of age
        // before it has left the frame, and the check of where it died would fail.
        p.span = 1.4f;
        scene.setPieces(only(p));
        float lowestAlive = 1.0f;
        Piece now;
        for (int f = 0; f < 40; ++f) {
            scene.step();
            now = scene.pieces()[0];
            // The loop ends at the first dead frame because a dead slot may be used for a new
            // piece, which would overwrite the position checked below.
            if (now.life <= 0.0f) break;
            lowestAlive = std::min(lowestAlive, now.y);
        }
        if (c.fallsOut) {
            EXPECT_EQ(now.life, 0.0f);
            // The two position checks close in on the limit from both sides: no living piece was
            // seen below -0.2, and the dead one kept the position beyond it where it died.
            EXPECT_LT(now.y, -0.2f);
            EXPECT_GE(lowestAlive, -0.2f);
        } else {
            EXPECT_GT(now.life, 0.0f);
            EXPECT_GE(now.y, 0.04f - 1e-5f);
        }
    }
}

// One step from 0.005 inside the edge is enough to cross it. A colliding piece is put exactly on
// the edge and turned round with 2.0 * 0.45 = 0.9 of speed; Light keeps flying.
TEST_F(DebrisSimulation, TheFrameSidesBounceCollidingPieces) {
    struct Case {
        const char* name;
        int material;
        float x, vx;
        float wallX;    // where it ends, when it bounces
        bool bounces;
    } cases[] = {
        {"left side", Solid, 0.005f, -2.0f, 0.0f, true},
        {"right side", Solid, 0.995f, 2.0f, 1.0f, true},
        {"Light passes the left side", Light, 0.005f, -2.0f, 0.0f, false},
        {"Light passes the right side", Light, 0.995f, 2.0f, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orvtest::DebrisScene scene;
        scene.frame.material = c.material;
        scene.setPieces(only(livePiece(c.x, 0.5f, c.vx, 0, 0.0f)));
        scene.step();
        const Piece p = scene.pieces()[0];
        if (c.bounces) {
            EXPECT_EQ(p.x, c.wallX);
            EXPECT_LT(p.vx * c.vx, 0.0f);  // turned back
            EXPECT_NEAR(std::abs(p.vx), 2.0f * 0.45f, 0.05f);
        } else {
            // More than 0.5 from the middle means outside the frame, on whichever side the piece
            // left.
            EXPECT_GT(std::abs(p.x - 0.5f), 0.5f);
            EXPECT_GT(p.vx * c.vx, 0.0f);
        }
    }
}

// The piece flies left, deeper into the body, so a positive speed after one step can only come
// from being pushed out along the falling blur. Collide, depth and material are each changed alone
// to show that any one of them prevents it.
TEST_F(DebrisSimulation, APieceFlyingIntoTheBodyAtItsDepthIsThrownBackOut) {
    // The body fills the left half; its wide blur falls from 1 to 0 across x = 0.5.
    struct Case {
        const char* name;
        int material;
        float collide, z;
        bool thrownBack;
    } cases[] = {
        {"Solid at the body's depth", Solid, 1.0f, 0.0f, true},
        {"Collide off", Solid, 0.0f, 0.0f, false},
        {"in front of the body", Solid, 1.0f, -0.5f, false},
        {"Light", Light, 1.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orvtest::DebrisScene scene;
        scene.field([](float u, float) {
            // The ramp is 1 up to u = 0.375 and 0 from u = 0.625. At the piece's start of 0.45 it
            // is 0.5 + 0.05 * 4 = 0.7, on the slope, where the blur has a direction to push in.
            const float b = std::clamp(0.5f + (0.5f - u) * 4.0f, 0.0f, 1.0f);
            return Rgba{u < 0.5f ? 1.0f : 0.0f, b, b, 0};
        });
        scene.frame.material = c.material;
        scene.frame.collide = c.collide;
        Piece p = livePiece(0.45f, 0.5f, -1.0f, 0, 0.0f);
        p.life = 0.5f;  // old enough to collide
        p.z = c.z;
        scene.setPieces(only(p));
        scene.step();
        const Piece now = scene.pieces()[0];
        EXPECT_EQ(now.vx > 0.0f, c.thrownBack) << now.vx;
    }
}

// Four steps of 0.05 make 0.2; five more of 1000 make 5000.2, which wraps to 904.2. The second
// comparison is looser because the numbers are larger.
TEST_F(DebrisSimulation, CountsFramesAndAdvancesTheParticleClockWhichWraps) {
    orvtest::DebrisScene scene;
    scene.frame.dt = 0.05f;
    scene.step(4);
    EXPECT_EQ(scene.debris.frames(), 4u);
    EXPECT_NEAR(scene.debris.clock(), 0.2, 1e-6);
    scene.frame.dt = 1000.0f;  // the clock wraps at 4096 s whatever the frame interval
    scene.step(5);
    EXPECT_NEAR(scene.debris.clock(), std::fmod(5000.2, 4096.0), 1e-3);
}

TEST_F(DebrisSimulation, AProgramThatDoesNotCompileSwitchesDebrisOffUntilReleased) {
    // The counter is static because the callback is a lambda without captures, and it is set to 0
    // again because it would keep its value if the test ran twice in one process.
    static int compileLogs = 0;
    compileLogs = 0;
    ffgl::setLogCallback([](const char*) { ++compileLogs; });
    fx::DebrisSources broken = fx::builtInDebrisSources();
    // Only the draw program is broken. One bad program out of the set is enough to switch the
    // whole simulation off.
    broken.draw = "void main() { fragColor = undefinedThing; }\n";
    fx::Debris debris(broken);
    EXPECT_FALSE(debris.prepare());
    EXPECT_TRUE(debris.failed());
    EXPECT_EQ(compileLogs, 1);
    EXPECT_EQ(debris.stateTexture(0), 0u);
    EXPECT_FALSE(debris.prepare());  // not tried again
    EXPECT_EQ(compileLogs, 1);
    debris.release();
    EXPECT_FALSE(debris.failed());
    EXPECT_FALSE(debris.prepare());  // tried again after a release
    EXPECT_EQ(compileLogs, 2);
    // The callback is global, so it is removed before other tests log anything.
    ffgl::setLogCallback(nullptr);
    debris.release();
}

// Running with pieces alive first is what gives the last check its meaning: life 0 in every slot
// after the new prepare shows that nothing was carried over.
TEST_F(DebrisSimulation, ReleaseDeletesEveryTextureAndFramebufferAndStartsAgainFromNothing) {
    orvtest::DebrisScene scene;
    everywhereAMovingOutline(scene);
    scene.frame.material = Fragment;
    scene.frame.amount = 1.0f;
    scene.step(2);
    std::vector<GLuint> names;
    // The names are collected before the release, while the object still has them, and tested
    // before the next prepare, since GL may hand the same names out again.
    for (int k = 0; k < 4; ++k) names.push_back(scene.debris.stateTexture(k));
    names.push_back(scene.debris.atlasTexture());
    scene.debris.release();
    for (GLuint name : names) EXPECT_FALSE(glIsTexture(name)) << name;
    EXPECT_EQ(scene.debris.frames(), 0u);
    ASSERT_TRUE(scene.debris.prepare());
    for (const Piece& p : scene.pieces()) EXPECT_EQ(p.life, 0.0f);
}

}  // namespace
