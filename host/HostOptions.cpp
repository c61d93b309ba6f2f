/*
 * Turns the command line into a HostOptions in two passes: the first looks only for a help
 * request, the second reads the arguments from left to right. Each value is checked as it is read,
 * so the first mistake ends the parse with an exception. A repeated option replaces its earlier
 * value, except --set, whose pairs pile up in order. The first argument without a leading dash is
 * the module, and a second one is an error.
 */
#include "host/HostOptions.h"

#include <cstdio>
#include <cstdlib>

namespace host {

const char* const kHostUsage =
    "usage: ffgl-host MODULE [--list] [--input PATH] [--size WxH] [--frames N] [--fps F] [--bpm B]\n"
    "                 [--set Name=Value]... [--out FOLDER|FILE.mp4] [--timing] [--fit stretch|letterbox]\n"
    "                 [--window]\n"
    "  --input   a picture, a folder of pictures, a video clip (all its frames, at its own rate,\n"
    "            its sound copied into a video --out) or a camera (/dev/video0)\n"
    "  --window  shows the frames live: left/right step through Style, space pauses, Esc ends\n";

namespace {

// Shown only in the message for an unknown option. The list is kept by hand, so a new option has
// to be added here, in the usage text and in the chain of comparisons below.
const char* const kOptionNames =
    "--list --input --size --frames --fps --bpm --set --out --timing --fit --window --help";

}  // namespace

HostOptions parseHostOptions(int argc, char** argv) {
    HostOptions o;
    // Help wins wherever it stands: "--size abc --help" returns here before the bad size is looked
    // at.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
            return o;
        }
    }
    auto need = [&](int& i) -> std::string {
        // Takes the next argument as it is, even one starting with a dash, and moves the caller's
        // index past it so that the loop does not read it again.
        if (i + 1 >= argc) throw UsageError(std::string("missing value after ") + argv[i]);
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--list") o.list = true;
        else if (a == "--input") o.input = need(i);
        else if (a == "--size") {
            std::string v = need(i);
            // Both numbers must be read: "1920x1080" gives 2 conversions, while "1920" gives 1 and
            // is refused.
            if (std::sscanf(v.c_str(), "%dx%d", &o.width, &o.height) != 2 || o.width <= 0 || o.height <= 0 ||
                o.width > 16384 || o.height > 16384)
                throw UsageError("bad --size '" + v + "' (expected WxH, 1..16384)");
        } else if (a == "--frames") {
            // Text that is not a number becomes 0 here, and the check below refuses it.
            o.frames = std::atoi(need(i).c_str());
            o.framesGiven = true;
            if (o.frames < 1) throw UsageError("--frames must be at least 1");
        } else if (a == "--fps") {
            o.fps = std::atof(need(i).c_str());
            o.fpsGiven = true;
            // Put as a negated range so that NaN, for which every comparison is false, is refused
            // too.
            if (!(o.fps > 0.0 && o.fps <= 1000.0)) throw UsageError("--fps must be in (0, 1000]");
        } else if (a == "--bpm") {
            o.bpm = static_cast<float>(std::atof(need(i).c_str()));
            o.haveBpm = true;
            if (!(o.bpm > 0.0f && o.bpm < 1000.0f)) throw UsageError("--bpm must be in (0, 1000)");
        } else if (a == "--set") {
            std::string v = need(i);
            size_t eq = v.find('=');
            // The split is at the first equals sign, so "Text=a=b" gives the name Text and the
            // value "a=b". An empty value is accepted, an empty name is not.
            if (eq == std::string::npos || eq == 0) throw UsageError("bad --set '" + v + "' (expected Name=Value)");
            o.sets.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (a == "--out") o.out = need(i);
        else if (a == "--timing") o.timing = true;
        else if (a == "--window") o.window = true;
        else if (a == "--fit") {
            const std::string v = need(i);
            if (v != "stretch" && v != "letterbox") throw Failure("bad --fit '" + v + "' (expected stretch or letterbox)");
            o.letterbox = v == "letterbox";
        } else if (!a.empty() && a[0] == '-')
            throw UnknownOption("unknown option " + a + " (options: " + kOptionNames + ")");
        else if (o.module.empty()) o.module = a;
        else throw UsageError("unexpected argument " + a);
    }
    if (o.module.empty()) throw UsageError("no module given");
    return o;
}

}  // namespace host
