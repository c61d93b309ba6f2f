// ffgl-host run as a user runs it, on small modules of our own that speak plugMain directly (an
// effect, a source and a mixer: tests/host/probe_plugin.cpp) and on the built module.
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "ProgramRun.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using hosttest::count;
using hosttest::kBin;
using hosttest::kOut;
using hosttest::runHost;
using hosttest::runProgram;
using HostRun = hosttest::ProgramRun;

// These strings are built from kBin at start-up. That works because kBin is a constant of this
// same translation unit, defined earlier through the header, and such constants are initialised in
// order.
const std::string kEffect = kBin + "/probes/probe_effect.so";
const std::string kSource = kBin + "/probes/probe_source.so";
const std::string kModule = kBin + "/OrvSablorne.so";
const std::string kPicture = "/usr/share/doc/facedetect/examples/grace_hopper_512x512.jpg";

// The first pixel of a written PNG frame, as stored (straight alpha).
std::array<int, 4> firstPixel(const std::string& path) {
    int w = 0, h = 0, channels = 0;
    // Asking for four channels gives a picture without alpha, such as a JPEG, an alpha of 255.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) {
        // The failure is recorded here, and the impossible values returned cannot match an
        // expected alpha, which is at least 128.
        ADD_FAILURE() << "cannot read " << path;
        return {-1, -1, -1, -1};
    }
    // The values are copied before the buffer is freed.
    std::array<int, 4> px{data[0], data[1], data[2], data[3]};
    stbi_image_free(data);
    return px;
}

TEST(FfglHost, ListsAPluginsParametersInItsOwnTermsAskingNamesWithAnInstance) {
    HostRun run = runHost({kEffect, "--list"});
    ASSERT_EQ(run.status, 0) << run.err;
    const char* lines[] = {
        "type:    effect",
        "Amount               \"Amount Shown\"  range  1..7  default 2.5  group \"Probe\"",
        "Style                \"Style\"  option  default \"High\"  options: \"Low\" \"Mid\" \"High\"",
        "Tint                 \"Tint\"  colour  default 0.25",
        "Leak_Once            \"Leak Once\"  boolean  default off",
    };
    // The complete listing goes into the message, because a missing line alone would not show how
    // the output differs.
    for (const char* line : lines) EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
    EXPECT_NE(runHost({kSource, "--list"}).out.find("type:    source"), std::string::npos);
}

TEST(FfglHost, ListsTheModulesRangesInTheirOwnUnits) {
    HostRun run = runHost({kModule, "--list"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The searched text begins at the quoted display name, so the width of the name column before
    // it does not matter.
    for (const char* line : {"\"Logo Size\"  range  0.1..4  default 1  group \"Logo\"", "\"Inertia\"  range  0..2  default 1"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
}

// Worked out for the defaults: 2.5 / 7 x 255 = 91, High = 1 gives 255, 0.25 x 255 = 64, and alpha
// 0.5 gives 128. The third case sets a parameter by its display name and an option in lower case,
// where Amount 1 gives 36 and Mid gives 128.
TEST(FfglHost, SendsValuesInThePluginsOwnUnitsAndWritesStraightAlpha) {
    // The probe clears to (Amount / 7, Style, Tint) premultiplied by alpha 0.5; the PNG holds the
    // straight colour, so the received values read back directly.
    struct Case { std::string module; std::vector<std::string> sets; std::array<int, 4> straight; } cases[] = {
        {kEffect, {}, {91, 255, 64, 128}},  // defaults: 2.5, High (element value 1), 0.25
        {kEffect, {"Amount=7", "Style=Low"}, {255, 0, 64, 128}},
        {kEffect, {"Amount Shown=1", "style=mid", "Tint=1"}, {36, 128, 255, 128}},
        {kEffect, {"Amount=4.5", "Style=1"}, {164, 128, 64, 128}},  // an option by its index
        {kSource, {"Amount=7"}, {255, 255, 64, 128}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{c.module, "--size", "8x4", "--frames", "2", "--out", kOut + "/frames"};
        // The source is run without an input picture, which just the effect gets.
        if (c.module == kEffect) args.insert(args.end(), {"--input", kPicture});
        for (const auto& s : c.sets) args.insert(args.end(), {"--set", s});
        // The cases write to the same folder. Removing the frame first means that a run which
        // writes nothing cannot pass on the picture of the case before.
        std::remove((kOut + "/frames/00002.png").c_str());
        HostRun run = runHost(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");  // nothing held other than what was sent, no GL fault
        auto px = firstPixel(kOut + "/frames/00002.png");
        // Undoing an alpha of 0.5 doubles a rounding error of one step, hence the tolerance of 2.
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(px[i], c.straight[i], 2) << c.module << " channel " << i << " " << c.sets.size();
    }
}

TEST(FfglHost, TheModuleKeepsWhatItIsSentInItsOwnUnits) {
    // All three values lie outside 0 to 1, so a clamp to that range anywhere on the way would
    // change what the module holds.
    HostRun run = runHost({kModule, "--input", kPicture, "--size", "32x18", "--set", "Logo_Size=2", "--set", "Inertia=2",
                       "--set", "Logo_X=-0.25"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("note:"), std::string::npos) << run.err;  // it would name a value held otherwise
}

TEST(FfglHost, TheLastLineSaysWhatWasWrittenAndWhere) {
    // Folders on the way are made; a picture output is the last frame (straight alpha in PNG,
    // the colour over black in JPEG).
    const std::string base = kOut + "/written";
    // Expected colours in PNG are the straight 255, 128, 64. In JPEG they are multiplied by alpha
    // 0.5 over black, giving 128, 64, 32. The slash at the end makes "frames.v2/" a folder despite
    // its dot, and the upper case .JPG is still taken as a picture.
    struct Case { std::string out, line, file; std::array<int, 4> px; } cases[] = {
        {"", "wrote nothing (no --out given): 3 frames rendered", "", {}},
        {base + "/a/b/frames", "wrote 3 frames to " + base + "/a/b/frames (00001.png to 00003.png)",
         base + "/a/b/frames/00003.png", {255, 128, 64, 128}},
        {base + "/frames.v2/", "wrote 3 frames to " + base + "/frames.v2/ (00001.png to 00003.png)",
         base + "/frames.v2/00003.png", {255, 128, 64, 128}},
        {base + "/c/last.png", "wrote " + base + "/c/last.png: the last of 3 frames", base + "/c/last.png",
         {255, 128, 64, 128}},
        {base + "/d/last.JPG", "wrote " + base + "/d/last.JPG: the last of 3 frames", base + "/d/last.JPG",
         {128, 64, 32, 255}},
    };
    for (const auto& c : cases) {
        // Removing the base folder before each case forces the host to make the folders on the way
        // again.
        hosttest::runCommand({"rm", "-rf", base});
        // Amount 7, Style Mid, Tint 0.25 at alpha 0.5.
        std::vector<std::string> args{kEffect, "--input", kPicture, "--size", "8x4", "--frames", "3", "--set", "Amount=7",
                                      "--set", "Style=Mid"};
        if (!c.out.empty()) args.insert(args.end(), {"--out", c.out});
        HostRun run = runHost(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        // The comparison covers the complete standard output, so any additional line fails as
        // well.
        EXPECT_EQ(run.out, c.line + "\n");
        if (c.file.empty()) continue;
        const auto px = firstPixel(c.file);
        // The tolerance is one wider than for the PNG frames above because JPEG does not store
        // colours exactly.
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(px[i], c.px[i], 3) << c.file << " channel " << i;
        // access returns 0 for a file that exists, so this demands that no ".partial" file is left
        // beside the finished output.
        EXPECT_NE(access((c.file + ".partial").c_str(), F_OK), 0) << c.file;
    }
}

TEST(FfglHost, TheHostProgramsAnswerHelpAndRefuseAnUnknownOptionInOneLine) {
    // In the second case help is answered although the input picture does not exist, so it must be
    // handled before any input is opened. An unknown option ends with status 2.
    struct Case { std::string program; std::vector<std::string> args; int status; std::string out, err; } cases[] = {
        {"ffgl-host", {"--help"}, 0, "usage: ffgl-host MODULE", ""},
        {"ffgl-host", {kModule, "--input", "missing.png", "--help"}, 0, "usage: ffgl-host MODULE", ""},
        {"ffgl-host", {kModule, "--colour", "red"}, 2, "", "ffgl-host: unknown option --colour (options: --list --input"},
        {"module-answers", {"--help"}, 0, "usage: module-answers MODULE", ""},
        {"module-answers", {"--colour"}, 2, "", "module-answers: unknown option --colour"},
    };
    for (const auto& c : cases) {
        HostRun run = runProgram(c.program, c.args);
        EXPECT_EQ(run.status, c.status) << c.program << " " << c.args.back();
        // rfind with position 0 tests whether the text starts with the expected part. An empty
        // expectation matches any text, so for the error stream the line count below demands
        // silence or exactly one line.
        EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << run.out;
        EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << run.err;
        EXPECT_EQ(count(run.err, "\n"), c.err.empty() ? 0u : 1u) << run.err;
    }
}

TEST(FfglHost, AGLStateFaultIsReportedOnceAfterTheCallThatMadeIt) {
    // The probe leaves a texture bound on unit 3 after its first frame only.
    HostRun run = runHost({kEffect, "--input", kPicture, "--size", "8x4", "--frames", "3", "--set", "Leak_Once=on"});
    EXPECT_EQ(run.status, 1);
    // Frames 2 and 3 start with the texture still bound. A count of one shows that the host
    // compares with the state before each call and not with the state at the start of the run.
    EXPECT_EQ(count(run.err, "left GL state changed"), 1u) << run.err;
    // The message is checked in two pieces because the texture's number between them depends on
    // the driver.
    EXPECT_NE(run.err.find("after process the module left GL state changed: texture "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(" bound on unit 3\n"), std::string::npos) << run.err;
    // The closing tally agrees with the single report, and the fault turns the exit status into 1
    // although the frames were rendered.
    EXPECT_NE(run.err.find("1 GL state fault(s)"), std::string::npos) << run.err;
}

}  // namespace
