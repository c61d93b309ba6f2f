// A face panning back and forth through ffgl-host, detected as a user's run detects it (on the
// worker, while the frames go on, not in lock-step): Sablorne's one card follows it in every frame
// once it is found, turns included, instead of leaving cards with new names behind.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using hosttest::kBin;
using hosttest::kOut;
using hosttest::runCommand;

const std::string kModule = kBin + "/OrvSablorne.so";
const std::string kClips = kOut + "/tracking";
constexpr int kFrames = 120;  // 4 s at 30 frames a second
constexpr int kRate = 30;

// Where the card is drawn in one frame: the box around every pixel of alpha above one half (the
// look on a cleared background draws nothing else).
struct Extent {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
    bool empty() const { return x1 < x0; }
};

Extent opaqueExtent(const std::string& png) {
    int w = 0, h = 0, n = 0;
    unsigned char* rgba = stbi_load(png.c_str(), &w, &h, &n, 4);
    Extent e{w, h, -1, -1};
    if (!rgba) return e;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (rgba[(y * w + x) * 4 + 3] > 128) {
                e.x0 = std::min(e.x0, x);
                e.y0 = std::min(e.y0, y);
                e.x1 = std::max(e.x1, x);
                e.y1 = std::max(e.y1, y);
            }
    stbi_image_free(rgba);
    return e;
}

std::string frameName(const std::string& folder, int frame) {
    char name[16];
    std::snprintf(name, sizeof name, "/%05d.png", frame);
    return folder + name;
}

// The clip: one face about 45 pixels wide (cut from a group photograph with its hair and
// shoulders) over a plain 640 x 360 background, sweeping from the left edge to the right and back
// at `speed` pixels a frame.
std::string makeClip(int speed) {
    mkdir((kBin + "/test-out").c_str(), 0755);
    mkdir(kOut.c_str(), 0755);
    mkdir(kClips.c_str(), 0755);
    const std::string patch = kClips + "/face.png", clip = kClips + "/pan" + std::to_string(speed) + ".mp4";
    auto made = runCommand({"ffmpeg", "-v", "error", "-y", "-i", ORV_FACE_API_DEMO "/sample2.jpg", "-vf",
                            "crop=392:392:787:168,scale=90:90", patch});
    EXPECT_EQ(made.status, 0) << made.err;
    const std::string sweep = "550-abs(mod(" + std::to_string(speed) + "*n\\,1100)-550)";
    made = runCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                       "color=c=0x404850:s=640x360:r=" + std::to_string(kRate) + ":d=" + std::to_string(kFrames / kRate),
                       "-i", patch, "-filter_complex", "[0][1]overlay=x='" + sweep + "':y=135", "-c:v", "libx264",
                       "-pix_fmt", "yuv420p", clip});
    EXPECT_EQ(made.status, 0) << made.err;
    return clip;
}

// Renders the clip with Sablorne's cards on a cleared background into a folder of frames.
std::string render(const std::string& clip, const std::string& name, bool lockStep) {
    const std::string out = kClips + "/" + name;
    const std::vector<std::string> args{kModule, "--input", clip, "--set", "Style=Sablorne", "--set", "Background=0",
                                        "--out", out};
    std::vector<std::string> command{kBin + "/ffgl-host"};
    command.insert(command.end(), args.begin(), args.end());
    auto run = runCommand(command, lockStep ? std::vector<std::string>{"FX_FACE_SYNC=1"} : std::vector<std::string>{},
                          600);
    EXPECT_EQ(run.status, 0) << run.err;
    return out;
}

TEST(TrackingClip, OneCardFollowsAPanningFaceInEveryFrameAfterTheFirstSecond) {
    // One list a frame, over the slowest clip: the card of a single track, the size every frame's
    // card must keep (the smallest extent of all, and the others within a fifth of it).
    const std::string lockStep = render(makeClip(8), "sync8", true);
    std::vector<Extent> cards;
    for (int f = kRate + 1; f <= kFrames; ++f) {
        cards.push_back(opaqueExtent(frameName(lockStep, f)));
        ASSERT_FALSE(cards.back().empty()) << "no card in lock-step frame " << f;
    }
    const auto least = [&](int (Extent::*size)() const) {
        int smallest = (cards[0].*size)();
        for (const auto& c : cards) smallest = std::min(smallest, (c.*size)());
        return smallest;
    };
    const int cardW = least(&Extent::width), cardH = least(&Extent::height);
    const auto oneCard = [&](const Extent& e) { return e.width() <= cardW * 1.2 && e.height() <= cardH * 1.2; };
    for (size_t i = 0; i < cards.size(); ++i)
        ASSERT_TRUE(oneCard(cards[i])) << "more than one card in lock-step frame " << kRate + 1 + i;

    // Detection on the worker: lists come every few frames, and the face moves on between them.
    for (const int speed : {8, 16, 32}) {
        const std::string live = render(makeClip(speed), "live" + std::to_string(speed), false);
        std::vector<int> moreThanOne, none;
        for (int f = kRate + 1; f <= kFrames; ++f) {
            const Extent e = opaqueExtent(frameName(live, f));
            if (e.empty())
                none.push_back(f);
            else if (!oneCard(e))
                moreThanOne.push_back(f);
        }
        EXPECT_TRUE(none.empty()) << none.size() << " frames without a card at " << speed << " px a frame, first "
                                  << (none.empty() ? 0 : none[0]);
        EXPECT_TRUE(moreThanOne.empty()) << moreThanOne.size() << " frames with more than one card at " << speed
                                         << " px a frame, first " << (moreThanOne.empty() ? 0 : moreThanOne[0])
                                         << " (card " << cardW << " x " << cardH << ")";
    }
}

}  // namespace
