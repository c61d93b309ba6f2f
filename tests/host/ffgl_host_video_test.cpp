// ffgl-host with video: clips in and out with their sound, the failures a clip or an output can
// bring, and the live window under a virtual display (Xvfb), driven with keys as a user drives it.
// The clips are made by ffmpeg here; the effect is the probe module, whose frames show the values
// it received (tests/host/probe_plugin.cpp).
#include "ProgramRun.h"

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <functional>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

namespace {

using hosttest::kBin;
using hosttest::kOut;
using hosttest::runCommand;
using hosttest::runHost;

const std::string kEffect = kBin + "/probes/probe_effect.so";
const std::string kPicture = "/usr/share/doc/facedetect/examples/grace_hopper_512x512.jpg";
const std::string kClips = kOut + "/clips";

bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// What ffprobe says of each stream of a file: "video" and "audio" to their fields.
std::map<std::string, std::map<std::string, std::string>> streams(const std::string& path) {
    auto run = runCommand({"ffprobe", "-v", "error", "-show_entries",
                           "stream=codec_type,codec_name,avg_frame_rate,nb_frames,duration", "-count_frames",
                           "-show_entries", "stream=nb_read_frames", "-of", "compact=p=0", "file:" + path});
    EXPECT_EQ(run.status, 0) << run.err;
    std::map<std::string, std::map<std::string, std::string>> out;
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) {
        std::map<std::string, std::string> f;
        std::istringstream pairs(line);
        std::string pair;
        while (std::getline(pairs, pair, '|'))
            if (pair.find('=') != std::string::npos) f[pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1);
        out[f["codec_type"]] = f;
    }
    return out;
}

class FfglHostVideo : public ::testing::Test {
protected:
    // A 160 x 90 test pattern with a bright disc moving across, and a sine tone: 3 s at 25 frames
    // a second. Also a sound without picture and a file that is no video at all.
    static void SetUpTestSuite() {
        mkdir((kBin + "/test-out").c_str(), 0755);
        mkdir(kOut.c_str(), 0755);
        mkdir(kClips.c_str(), 0755);
        auto made = runCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                "testsrc2=size=160x90:rate=25:duration=3,"
                                "geq=lum='if(lt(hypot(X-20-40*T,Y-45),12),255,lum(X,Y))':cb='cb(X,Y)':cr='cr(X,Y)'",
                                "-f", "lavfi", "-i", "sine=frequency=440:duration=3", "-c:v", "libx264", "-pix_fmt",
                                "yuv420p", "-c:a", "aac", "-shortest", kClips + "/clip.mp4"});
        ASSERT_EQ(made.status, 0) << made.err;
        made = runCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=duration=1", kClips + "/sound.m4a"});
        ASSERT_EQ(made.status, 0) << made.err;
        // The same picture and sound in AC3, which players of .mp4 files seldom play.
        made = runCommand({"ffmpeg", "-v", "error", "-y", "-i", "file:" + kClips + "/clip.mp4", "-c:v", "copy", "-c:a",
                           "ac3", kClips + "/clip-ac3.mp4"});
        ASSERT_EQ(made.status, 0) << made.err;
        made = runCommand({"ffmpeg", "-v", "error", "-y", "-i", "file:" + kClips + "/clip.mp4", "-c:v", "copy", "-c:a",
                           "pcm_s16le", kClips + "/clip-pcm.mov"});
        ASSERT_EQ(made.status, 0) << made.err;
        // A clip cut off halfway that still decodes without an error: intra-only frames, its index
        // (which counts all 75) in front.
        made = runCommand({"ffmpeg", "-v", "error", "-y", "-i", "file:" + kClips + "/clip.mp4", "-c:v", "mjpeg", "-q:v",
                           "5", "-c:a", "copy", "-movflags", "+faststart", kClips + "/whole-mjpeg.mp4"});
        ASSERT_EQ(made.status, 0) << made.err;
        const std::string whole = hosttest::readFile(kClips + "/whole-mjpeg.mp4");
        write(kClips + "/damaged.mp4", whole.substr(0, whole.size() / 2));
        damagedFrames = std::atoi(streams(kClips + "/damaged.mp4")["video"]["nb_read_frames"].c_str());
        ASSERT_GT(damagedFrames, 10);
        ASSERT_LT(damagedFrames, 65);
        write(kClips + "/broken.mp4", "this is not a video, whatever its name says");
        write(kClips + "/notes.txt", "neither a picture nor a video\n");
    }
    static int damagedFrames;  // what ffmpeg decodes of the clip cut off halfway
    static void write(const std::string& path, const std::string& bytes) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
};

int FfglHostVideo::damagedFrames = 0;

TEST_F(FfglHostVideo, AClipGoesThroughWithAllItsFramesAtItsOwnRateAndItsSound) {
    struct Case {
        std::string input;
        std::vector<std::string> extra;
        std::string out, rate;
        int frames;
        double seconds;
        std::string sound, said;  // the sound's codec in the output, and how the last line tells it
    } cases[] = {
        {"clip.mp4", {}, "whole.mp4", "25/1", 75, 3.0, "aac", "3.00 s at 25 frames a second, with the clip's sound (aac)"},
        {"clip.mp4", {"--frames", "10"}, "sub/folder/first-ten.mp4", "25/1", 10, 0.4, "aac",
         "0.40 s at 25 frames a second, with the clip's sound (aac)"},
        {"clip.mp4", {"--fps", "50"}, "faster.mkv", "50/1", 75, 1.5, "aac",
         "1.50 s at 50 frames a second, with the clip's sound (aac)"},
        // AC3 travels in .mp4 but many players cannot play it there; Matroska players can.
        {"clip-ac3.mp4", {}, "from-ac3.mp4", "25/1", 75, 3.0, "aac",
         "3.00 s at 25 frames a second, with the clip's sound (ac3 encoded to aac)"},
        {"clip-ac3.mp4", {}, "from-ac3.mkv", "25/1", 75, 3.0, "ac3",
         "3.00 s at 25 frames a second, with the clip's sound (ac3)"},
        // PCM plays in .mov, not in .mp4.
        {"clip-pcm.mov", {}, "from-pcm.mp4", "25/1", 75, 3.0, "aac",
         "3.00 s at 25 frames a second, with the clip's sound (pcm_s16le encoded to aac)"},
        {"clip-pcm.mov", {}, "from-pcm.mov", "25/1", 75, 3.0, "pcm_s16le",
         "3.00 s at 25 frames a second, with the clip's sound (pcm_s16le)"},
    };
    runCommand({"rm", "-rf", kClips + "/sub"});
    for (const auto& c : cases) {
        const std::string out = kClips + "/" + c.out;
        std::remove(out.c_str());
        std::vector<std::string> args{kEffect, "--input", kClips + "/" + c.input, "--out", out};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        auto run = runHost(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, "wrote " + std::to_string(c.frames) + " frames to " + out + ": " + c.said + "\n");
        EXPECT_FALSE(exists(out + ".partial"));
        EXPECT_FALSE(exists(out + ".log"));
        auto s = streams(out);
        EXPECT_EQ(s["video"]["nb_read_frames"], std::to_string(c.frames)) << c.out;
        EXPECT_EQ(s["video"]["avg_frame_rate"], c.rate) << c.out;
        ASSERT_EQ(s.count("audio"), 1u) << c.out;
        EXPECT_EQ(s["audio"]["codec_name"], c.sound) << c.out;
        // The sound is the clip's: as long as the picture, or the clip's own 3 s when the
        // picture runs faster (a container without stream durations is not asked).
        if (c.out.find(".mp4") != std::string::npos) {
            EXPECT_NEAR(std::atof(s["video"]["duration"].c_str()), c.seconds, 0.05) << c.out;
            EXPECT_NEAR(std::atof(s["audio"]["duration"].c_str()), c.seconds, 0.1) << c.out;
        }
    }
}

TEST_F(FfglHostVideo, AClipIntoAFolderGivesOnePictureAFrame) {
    const std::string folder = kClips + "/frames";
    runCommand({"rm", "-rf", folder});
    auto run = runHost({kEffect, "--input", kClips + "/clip.mp4", "--out", folder});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(exists(folder + "/00075.png"));
    EXPECT_FALSE(exists(folder + "/00076.png"));
}

TEST_F(FfglHostVideo, EachBadInputEndsTheRunWithOneClearLineItsStatusAndNoOutputThatLooksWhole) {
    // Status 2: the command line is wrong; 1: the run failed. Each run's error output is one line,
    // beginning "ffgl-host: " and the message given here.
    const std::string effect = kEffect, source = kBin + "/probes/probe_source.so", mixer = kBin + "/probes/probe_mixer.so";
    const std::string clip = kClips + "/clip.mp4", out = kClips + "/bad/out.mp4", frames = kClips + "/bad/frames";
    const std::string picture = kClips + "/bad/last.png";
    const std::string frames25 = "--frames takes a whole number of frames, at least 1, not ";
    const std::string size = "--size takes WIDTHxHEIGHT in pixels, each 1 to 16384 (as 1280x720), not ";
    const std::string got = std::to_string(damagedFrames);
    const std::string shortOf = got + " of 75 frames: " + kClips + "/damaged.mp4 ended early (damaged past that point?)";
    char seconds[16], lastFrame[16], next[16];
    std::snprintf(seconds, sizeof seconds, "%.2f", damagedFrames / 25.0);
    std::snprintf(lastFrame, sizeof lastFrame, "%05d", damagedFrames);
    std::snprintf(next, sizeof next, "%05d", damagedFrames + 1);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
        std::vector<std::string> absent = {}, present = {};  // files the run must not leave, and must
    } cases[] = {
        // Numbers taken only whole and as written.
        {{effect, "--input", kPicture, "--frames", "2.5"}, 2, frames25 + "'2.5'"},
        {{effect, "--input", kPicture, "--frames", "3x"}, 2, frames25 + "'3x'"},
        {{effect, "--input", kPicture, "--frames", "abc"}, 2, frames25 + "'abc'"},
        {{effect, "--input", kPicture, "--frames", "0"}, 2, frames25 + "'0'"},
        {{effect, "--input", kPicture, "--frames", "-3"}, 2, frames25 + "'-3'"},
        {{effect, "--input", kPicture, "--size", "640x360junk"}, 2, size + "'640x360junk'"},
        {{effect, "--input", kPicture, "--size", "640"}, 2, size + "'640'"},
        {{effect, "--input", kPicture, "--size", "0x10"}, 2, size + "'0x10'"},
        {{effect, "--input", kPicture, "--size", "20000x10"}, 2, size + "'20000x10'"},
        {{effect, "--input", kPicture, "--size", "+64x36"}, 2, size + "'+64x36'"},
        {{effect, "--input", kPicture, "--fps", "abc"}, 2, "--fps takes frames a second, above 0 and at most 1000, not 'abc'"},
        {{effect, "--input", kPicture, "--fps", "0"}, 2, "--fps takes frames a second, above 0 and at most 1000, not '0'"},
        {{effect, "--input", kPicture, "--fps", "1e3"}, 2, "--fps takes frames a second, above 0 and at most 1000, not '1e3'"},
        {{effect, "--input", kPicture, "--bpm", "1000"}, 2, "--bpm takes beats a minute, above 0 and below 1000, not '1000'"},
        {{effect, "--input", kPicture, "--bpm", "nan"}, 2, "--bpm takes beats a minute, above 0 and below 1000, not 'nan'"},
        // Other options and their values.
        {{effect, "--input", kPicture, "--out", kClips + "/bad/x.gif"}, 2,
         "--out takes a folder, a picture (.png .jpg .jpeg) or a video (.mp4 .mov .mkv), not '" + kClips + "/bad/x.gif'",
         {kClips + "/bad/x.gif"}},
        {{effect, "--input", kPicture, "--fit", "squash"}, 2, "--fit takes stretch or letterbox, not 'squash'"},
        {{effect, "--input", kPicture, "--set", "Amount"}, 2, "--set takes Name=Value, not 'Amount'"},
        {{effect, "--input", kPicture, "--colour", "red"}, 2, "unknown option --colour (options: --list --input"},
        {{effect, "--input"}, 2, "missing value after --input"},
        {{}, 2, "no module given (ffgl-host --help shows how to use it)"},
        {{effect, effect}, 2, "unexpected argument " + effect + " (give one module)"},
        {{effect}, 2, "no --input given (a picture, a folder of pictures or a video)"},
        {{source, "--input", kPicture}, 2, "the module is a source and takes no --input (give --size)"},
        // Parameters the module does not have, or values that do not fit them.
        {{effect, "--input", kPicture, "--set", "Nope=1"}, 2,
         "the module has no parameter named 'Nope'; it has: Amount, Style, Tint, Leak_Once, Show_Time"},
        {{effect, "--input", kPicture, "--set", "Amount=9"}, 2, "Amount takes 1..7, not 9"},
        {{effect, "--input", kPicture, "--set", "Amount=2x"}, 2, "'2x' is not a number for Amount"},
        {{effect, "--input", kPicture, "--set", "Style=Huge"}, 2, "'Huge' is not an option of Style: \"Low\" \"Mid\" \"High\""},
        {{effect, "--input", kPicture, "--set", "Leak_Once=maybe"}, 2, "'maybe' is not a boolean for Leak_Once (on/off)"},
        // Modules, inputs and outputs that cannot be used.
        {{mixer, "--input", kPicture}, 1, "the module is a mixer; ffgl-host renders effects and sources only"},
        {{kClips + "/notes.txt", "--input", kPicture}, 1, "cannot load"},
        {{effect, "--input", kClips + "/missing.png", "--out", out}, 1, "input " + kClips + "/missing.png does not exist", {out}},
        {{effect, "--input", "/dev/video63", "--out", out}, 1, "no camera at /dev/video63 (the device does not exist)", {out}},
        {{effect, "--input", kClips + "/notes.txt", "--out", out}, 1,
         "cannot read " + kClips + "/notes.txt: it is neither a picture nor a video ffmpeg can open", {out}},
        {{effect, "--input", kClips + "/broken.mp4", "--out", out}, 1,
         "cannot read " + kClips + "/broken.mp4: it is neither a picture nor a video ffmpeg can open", {out}},
        {{effect, "--input", kClips + "/sound.m4a", "--out", out}, 1,
         "cannot read " + kClips + "/sound.m4a: it holds no video stream", {out}},
        {{effect, "--input", clip, "--out", clip + "/out.mp4"}, 1, "cannot write " + clip + "/out.mp4: Not a directory",
         {clip + "/out.mp4"}},
        // A name ffmpeg would read as an instruction stays a file name.
        {{effect, "--input", "pipe:0", "--out", out}, 1, "input pipe:0 does not exist", {out}},
        // A clip that ends before the frames it announced: nothing under the name of a whole output.
        {{effect, "--input", kClips + "/damaged.mp4", "--out", out}, 1,
         shortOf + "; wrote " + got + " frames to " + kClips + "/bad/out.incomplete.mp4: " + seconds +
             " s at 25 frames a second, with the clip's sound (aac)",
         {out}, {kClips + "/bad/out.incomplete.mp4"}},
        {{effect, "--input", kClips + "/damaged.mp4", "--out", picture}, 1,
         shortOf + "; wrote " + kClips + "/bad/last.incomplete.png: the last of " + got + " frames",
         {picture}, {kClips + "/bad/last.incomplete.png"}},
        {{effect, "--input", kClips + "/damaged.mp4", "--out", frames}, 1,
         shortOf + "; wrote " + got + " frames to " + frames + " (00001.png to " + lastFrame + ".png)",
         {frames + "/" + next + ".png"}, {frames + "/" + lastFrame + ".png", frames + "/INCOMPLETE.txt"}},
    };
    for (const auto& c : cases) {
        runCommand({"rm", "-rf", kClips + "/bad"});
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), kBin + "/ffgl-host");
        auto run = runCommand(args);
        const std::string line = "ffgl-host: " + c.message;
        EXPECT_EQ(run.status, c.status) << line;
        EXPECT_EQ(run.err.rfind(line, 0), 0u) << run.err;
        EXPECT_EQ(hosttest::count(run.err, "\n"), 1u) << run.err;
        EXPECT_EQ(run.out, "") << line;
        for (const auto& path : c.absent) {
            EXPECT_FALSE(exists(path)) << path;
            EXPECT_FALSE(exists(path + ".partial")) << path;
            EXPECT_FALSE(exists(path + ".log")) << path;
        }
        for (const auto& path : c.present) EXPECT_TRUE(exists(path)) << path;
    }
}

// ---- the live window ---------------------------------------------------------------------------

// Waits at most `seconds` for `done` to hold, looking again every tenth of a second. The
// window tests wait on what they look for, as long as a fully loaded machine may need.
bool waitUntil(const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// A virtual display of our own for one test, and the commands that look at it.
class VirtualDisplay {
public:
    // A screen of `size` ("WIDTHxHEIGHT").
    explicit VirtualDisplay(const std::string& size = "320x240") {
        int fds[2];
        if (pipe(fds) != 0) return;
        server_ = std::make_unique<hosttest::Background>(
            std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", size + "x24",
                                     "-nolisten", "tcp"},
            std::vector<std::string>{}, "xvfb");
        close(fds[1]);
        // Xvfb writes its display number when it is ready.
        char number[16] = {};
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        size_t got = 0;
        while (std::chrono::steady_clock::now() < deadline && (got == 0 || number[got - 1] != '\n')) {
            const ssize_t n = read(fds[0], number + got, sizeof number - 1 - got);
            if (n > 0) got += static_cast<size_t>(n);
            else std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        close(fds[0]);
        if (got > 0) display_ = ":" + std::to_string(std::atoi(number));
    }
    bool ready() const { return !display_.empty(); }
    std::vector<std::string> environment() const { return {"DISPLAY=" + display_}; }

    // The first window whose title starts with `title`, waiting for it at most 90 s.
    std::string findWindow(const std::string& title) const {
        std::string found;
        waitUntil([&] {
            auto run = runCommand({"xdotool", "search", "--name", "^" + title}, environment(), 30);
            if (run.status == 0 && !run.out.empty()) found = run.out.substr(0, run.out.find('\n'));
            return !found.empty();
        }, 90);
        return found;
    }
    std::string title(const std::string& window) const {
        auto run = runCommand({"xdotool", "getwindowname", window}, environment(), 10);
        return run.out.substr(0, run.out.find('\n'));
    }
    // The window's size on the screen.
    std::pair<int, int> size(const std::string& window) const {
        auto run = runCommand({"xdotool", "getwindowgeometry", "--shell", window}, environment(), 10);
        int w = 0, h = 0;
        std::istringstream lines(run.out);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.rfind("WIDTH=", 0) == 0) w = std::atoi(line.c_str() + 6);
            if (line.rfind("HEIGHT=", 0) == 0) h = std::atoi(line.c_str() + 7);
        }
        return {w, h};
    }
    // Waits at most 60 s for the window's title to hold `text`.
    bool waitForTitle(const std::string& window, const std::string& text) const {
        return waitUntil([&] { return title(window).find(text) != std::string::npos; }, 60);
    }
    void key(const std::string& window, const std::string& key) const {
        // The host acts on the press; the release may find the window gone (Esc closes it).
        const auto run = runCommand({"xdotool", "keydown", "--window", window, key}, environment(), 10);
        EXPECT_EQ(run.status, 0) << key << ": " << run.err;
        runCommand({"xdotool", "keyup", "--window", window, key}, environment(), 10);
    }
    // What the window shows, as ffmpeg grabs it from the display: RGB, top row first.
    std::vector<unsigned char> screenshot(const std::string& window, const std::string& name, int& w, int& h) const {
        const std::string path = kOut + "/" + name + ".png";
        std::remove(path.c_str());
        auto run = runCommand({"ffmpeg", "-v", "error", "-y", "-f", "x11grab", "-draw_mouse", "0", "-window_id", window, "-i", display_,
                               "-frames:v", "1", path},
                              environment(), 20);
        EXPECT_EQ(run.status, 0) << run.err;
        return load(path, w, h);
    }

    static std::vector<unsigned char> load(const std::string& path, int& w, int& h) {
        int channels = 0;
        unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
        if (!data) return {};
        std::vector<unsigned char> rgba(data, data + static_cast<size_t>(w) * h * 4);
        stbi_image_free(data);
        return rgba;
    }

private:
    std::unique_ptr<hosttest::Background> server_;
    std::string display_;
};

// The largest difference in colour between a window's pixels and a frame written as PNG (straight
// alpha): the window shows the premultiplied colour, that is the frame over black.
int largestDifference(const std::vector<unsigned char>& shown, const std::vector<unsigned char>& written) {
    if (shown.size() != written.size() || shown.empty()) return 256;
    int largest = 0;
    for (size_t i = 0; i < shown.size(); i += 4)
        for (int c = 0; c < 3; ++c) {
            const int premultiplied = (written[i + c] * written[i + 3] + 127) / 255;
            largest = std::max(largest, std::abs(shown[i + c] - premultiplied));
        }
    return largest;
}

double secondsSince(std::chrono::steady_clock::time_point at) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - at).count();
}

// The environment of a windowed host: the display's, without leak checks under LeakSanitizer
// (the window system's libraries, unloaded when the window closes, leave allocations whose stacks
// cannot be attributed; the same frame loop without a window keeps them in the other tests).
std::vector<std::string> windowEnvironment(const VirtualDisplay& display) {
    auto environment = display.environment();
    const char* asan = std::getenv("ASAN_OPTIONS");
    environment.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0");
    return environment;
}

// A windowed ffgl-host with `args`, and its window once it has drawn (titled "ffgl-host: ...").
// A host that could not reach the display just started (seen once in many runs on a loaded
// machine) is started once more.
std::unique_ptr<hosttest::Background> startWindow(const VirtualDisplay& display, std::vector<std::string> args,
                                                  const std::string& name, std::string& window) {
    args.insert(args.begin(), kBin + "/ffgl-host");
    std::unique_ptr<hosttest::Background> host;
    window.clear();
    for (int attempt = 0; attempt < 2 && window.empty(); ++attempt) {
        host = std::make_unique<hosttest::Background>(args, windowEnvironment(display), name);
        window = display.findWindow("ffgl-host: ");
        if (window.empty() && host->err().find("needs a display") == std::string::npos) break;
    }
    return host;
}

TEST(FfglHostWindow, ShowsTheFramesItWritesAndTheKeysStepThroughTheLooks) {
    VirtualDisplay display;
    ASSERT_TRUE(display.ready()) << "no virtual display (Xvfb)";
    const std::string folder = kOut + "/window-reference";
    runCommand({"rm", "-rf", folder});
    struct Look { std::string name, key; } looks[] = {{"High", ""}, {"Low", "Right"}, {"Mid", "Right"}, {"Low", "Left"}};

    std::string window;
    auto host = startWindow(display, {kEffect, "--input", kPicture, "--size", "64x36", "--window", "--out",
                                      kOut + "/window.mp4"},
                            "window-host", window);
    ASSERT_FALSE(window.empty()) << host->err();
    for (const auto& look : looks) {
        if (!look.key.empty()) display.key(window, look.key);
        ASSERT_TRUE(display.waitForTitle(window, "ffgl-host: " + look.name + " ")) << display.title(window);

        // The same look written by a run without a window; the window shows it once it has been
        // drawn and put on the screen.
        const std::string out = folder + "-" + look.name;
        auto reference = runHost({kEffect, "--input", kPicture, "--size", "64x36", "--set", "Style=" + look.name,
                                  "--out", out});
        ASSERT_EQ(reference.status, 0) << reference.err;
        int w = 0, h = 0, rw = 0, rh = 0;
        const auto written = VirtualDisplay::load(out + "/00001.png", rw, rh);
        int difference = 256;
        EXPECT_TRUE(waitUntil([&] {
            difference = largestDifference(display.screenshot(window, "window-" + look.name, w, h), written);
            return difference <= 1;
        }, 60)) << look.name << ": " << difference;
        EXPECT_EQ(w, 64);
        EXPECT_EQ(h, 36);
    }
    display.key(window, "space");
    EXPECT_TRUE(display.waitForTitle(window, "(paused)")) << display.title(window);
    display.key(window, "space");
    EXPECT_TRUE(display.waitForTitle(window, "fps")) << display.title(window);

    // Esc ends the run cleanly: the module let go, the video finished.
    display.key(window, "Escape");
    EXPECT_EQ(host->wait(30), 0) << host->err();
    EXPECT_TRUE(exists(kOut + "/window.mp4"));
    EXPECT_FALSE(exists(kOut + "/window.mp4.partial"));
}

// The centre pixel of what a window shows.
std::array<int, 3> centre(const VirtualDisplay& display, const std::string& window, const std::string& name) {
    int w = 0, h = 0;
    const auto shown = display.screenshot(window, name, w, h);
    if (shown.empty()) return {-1, -1, -1};
    const size_t at = (static_cast<size_t>(h / 2) * w + w / 2) * 4;
    return {shown[at], shown[at + 1], shown[at + 2]};
}

TEST(FfglHostWindow, OpensInsideTheScreenGoesFullScreenWithFAndPauseStopsTheClock) {
    VirtualDisplay display("1280x800");
    ASSERT_TRUE(display.ready()) << "no virtual display (Xvfb)";
    // Frames taller than the screen; the probe's green shows the host clock.
    std::string window;
    auto host = startWindow(display, {kEffect, "--input", kPicture, "--size", "1920x1398", "--set", "Show_Time=on",
                                      "--window"},
                            "fit-host", window);
    ASSERT_FALSE(window.empty()) << host->err();

    const auto [w, h] = display.size(window);
    EXPECT_LE(w, 1280);
    EXPECT_LE(h, 800);
    EXPECT_GE(h, 600);  // as large as fits, with a margin
    EXPECT_NEAR(w, h * 1920.0 / 1398.0, 1.0);

    // Full screen: the whole screen, the frames in its middle with black bars at the sides.
    display.key(window, "f");
    EXPECT_TRUE(waitUntil([&] { return display.size(window) == std::make_pair(1280, 800); }, 60))
        << display.size(window).first << "x" << display.size(window).second;
    int sw = 0, sh = 0;
    EXPECT_TRUE(waitUntil([&] {
        const auto shot = display.screenshot(window, "full-screen", sw, sh);
        if (shot.size() != 1280u * 800 * 4) return false;
        const size_t bar = (400u * 1280 + 40) * 4, middle = (400u * 1280 + 640) * 4;
        // Red shows Amount: 2.5 / 7 at alpha 0.5, over black.
        return shot[bar] == 0 && shot[bar + 1] == 0 && shot[bar + 2] == 0 && std::abs(shot[middle] - 46) <= 2;
    }, 60)) << sw << "x" << sh;
    display.key(window, "f");
    EXPECT_TRUE(waitUntil([&] { return display.size(window) == std::make_pair(w, h); }, 60))
        << display.size(window).first << "x" << display.size(window).second;

    // Paused, the clock stands and so does the effect; running again, it moves on.
    display.key(window, "space");
    ASSERT_TRUE(display.waitForTitle(window, "(paused)")) << display.title(window);
    const auto still = centre(display, window, "paused-1");
    ASSERT_GE(still[1], 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // a tenth of the probe's green cycle and more
    EXPECT_EQ(centre(display, window, "paused-2"), still);
    display.key(window, "space");
    EXPECT_TRUE(waitUntil([&] { return centre(display, window, "running") != still; }, 60)) << display.title(window);

    display.key(window, "Escape");
    EXPECT_EQ(host->wait(60), 0) << host->err();
}

TEST_F(FfglHostVideo, TheWindowWritesWhatItShowedForAsLongAsItPlayedWithTheSound) {
    VirtualDisplay display;
    ASSERT_TRUE(display.ready()) << "no virtual display (Xvfb)";
    const std::string out = kClips + "/played.mp4";
    std::remove(out.c_str());
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    std::string window;
    auto host = startWindow(display, {kEffect, "--input", kClips + "/clip.mp4", "--window", "--out", out},
                            "played-host", window);
    ASSERT_FALSE(window.empty()) << host->err();
    const auto shown = Clock::now();  // the first frame was drawn

    // Played past the 3 s clip's end (it loops), with a pause that the video leaves out.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const auto pauseSent = Clock::now();
    display.key(window, "space");
    ASSERT_TRUE(display.waitForTitle(window, "(paused)")) << display.title(window);
    const auto pauseSeen = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto resumeSent = Clock::now();
    display.key(window, "space");
    ASSERT_TRUE(waitUntil([&] { return display.title(window).find("(paused)") == std::string::npos; }, 60));
    const auto resumeSeen = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double playedAtLeast = secondsSince(shown) - std::chrono::duration<double>(resumeSeen - pauseSent).count();
    display.key(window, "Escape");
    ASSERT_EQ(host->wait(120), 0) << host->err();
    const double playedAtMost = secondsSince(started) - std::chrono::duration<double>(resumeSent - pauseSeen).count();

    auto s = streams(out);
    const double video = std::atof(s["video"]["duration"].c_str());
    EXPECT_GE(video, playedAtLeast - 0.1);
    EXPECT_LE(video, playedAtMost + 0.1);
    EXPECT_EQ(s["video"]["avg_frame_rate"], "25/1");
    EXPECT_NEAR(std::atoi(s["video"]["nb_read_frames"].c_str()), video * 25, 1.0);
    ASSERT_EQ(s.count("audio"), 1u);
    EXPECT_EQ(s["audio"]["codec_name"], "aac");
    EXPECT_NEAR(std::atof(s["audio"]["duration"].c_str()), video, 0.15);  // the clip's sound, looped with it
    const std::string said = hosttest::readFile(kOut + "/played-host.stdout.txt");
    EXPECT_EQ(said.rfind("wrote " + s["video"]["nb_read_frames"] + " frames to " + out + ": ", 0), 0u) << said;
    EXPECT_NE(said.find("with the clip's sound (aac)"), std::string::npos) << said;
}

TEST(FfglHostWindow, WithoutADisplayTheRunEndsWithOneLine) {
    auto run = runCommand({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", kBin + "/ffgl-host", kEffect, "--input",
                           kPicture, "--window"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("ffgl-host: --window needs a display", 0), 0u) << run.err;
    EXPECT_EQ(hosttest::count(run.err, "\n"), 1u) << run.err;
}

}  // namespace
