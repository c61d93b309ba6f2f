// Every assembled program, as the kit hands it to the driver, passes the reference GLSL compiler
// (glslangValidator): a broken shader fails here even before anything is drawn.
#include "TestEffects.h"
#include "framework/Debris.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, not an error, so a missing log just leaves
// the failure message below blank.
std::string readAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes a complete shader text (a fragment shader unless `stage` says "vert") to a file and runs
// the validator on it.
void expectValidText(const std::string& text, const std::string& name, const std::string& stage = "frag") {
    SCOPED_TRACE(name);
    const fs::path dir = fs::path(ORV_BINARY_DIR) / "test-out" / "glsl";
    fs::create_directories(dir);
    // Name and stage together keep the two debris_mark programs in separate files. Their log is
    // shared, which works because each run's log is read before the next run overwrites it.
    const fs::path file = dir / (name + "." + stage + ".txt");
    const fs::path log = dir / (name + ".log");
    {
        std::ofstream out(file, std::ios::binary);
        out << text;
        ASSERT_TRUE(out.good());
    }
    // The paths are quoted for the shell because the build folder may hold spaces. The order of
    // the redirections matters: 2>&1 after the file name sends both streams into the log.
    const std::string command = std::string(GLSLANG_VALIDATOR) + " -S " + stage + " \"" + file.string() + "\" > \"" +
                                log.string() + "\" 2>&1";
    int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << readAll(log);
}

void expectValid(const ffglqs::Plugin& plugin, const std::string& body, const std::string& name) {
    // Without this check an empty body would still be wrapped by BuildFragmentText and might
    // compile, hiding an effect that lost its text.
    ASSERT_FALSE(body.empty()) << name;
    expectValidText(plugin.BuildFragmentText(body), name);
}

TEST(GlslValidation, AssembledProgramsOfTestEffectsAndFace) {
    fxtest::FullEffect full;
    expectValid(full, full.FragmentShader(), "full_main");
    expectValid(full, full.preText(), "full_pre");
    expectValid(full, full.stateText(), "full_state");

    fxtest::FullEffect flat(fxtest::kFullEffectCode, false, 0, 2);
    expectValid(flat, flat.FragmentShader(), "no3d_main");

    fxtest::OwnMotionEffect own;
    expectValid(own, own.FragmentShader(), "own_motion_main");

    fxtest::FaceTexts face;
    expectValid(face, face.FragmentShader(), "face_main");
    expectValid(face, face.preText(), "face_pre");
}

TEST(GlslValidation, DebrisPrograms) {
    const fx::DebrisTexts texts = fx::debrisTexts(fx::builtInDebrisSources(), true);
    expectValidText(texts.simulate, "debris_simulate");
    expectValidText(texts.atlas, "debris_atlas");
    for (int shape = 0; shape < fx::kDebrisShapes; ++shape)
        expectValidText(texts.draw[shape], "debris_draw_shape_" + std::to_string(shape));
    expectValidText(texts.tiles, "debris_tiles");
    expectValidText(texts.mark, "debris_mark");
    expectValidText(texts.markVertex, "debris_mark", "vert");
    expectValidText(texts.final, "debris_final");
    // The loop binds to a member of the temporary, which keeps the whole temporary alive until the
    // loop ends. The draw programs share one name, so each overwrites the one before it after that
    // one has been validated.
    for (const std::string& draw : fx::debrisTexts(fx::builtInDebrisSources(), false).draw)
        expectValidText(draw, "debris_draw_unculled");
}

}  // namespace
