/*
 * Turns the arguments into a HostOptions, or throws UsageError at the first one it cannot accept.
 * One pass looks for a help request, then a second takes the options in order, fetching values
 * through need() and rejecting them through refuse(). Numbers go through two strict parsers that
 * write their result only on success. A repeated option replaces its earlier value, except --set,
 * which collects. Each option is checked alone, not against the others.
 */
#include "host/HostOptions.h"

#include "host/FrameSink.h"

#include <cmath>
#include <cstdlib>

namespace host {

// A namespace-level const is private to its source file unless already declared extern, which the
// included header does; without that declaration other files could not link to this text. The
// options and extensions are spelled out by hand, so a change to the parser or to the accepted
// file types has to be repeated here.
const char* const kHostUsage =
    "usage: ffgl-host MODULE [--list] [--input PATH] [--size WxH] [--frames N] [--fps F] [--bpm B]\n"
    "                 [--set Name=Value]... [--out PATH] [--timing] [--fit stretch|letterbox] [--window]\n"
    "\n"
    "  --list     the module's identity and its parameters, then ends\n"
    "  --input    a picture (.png .jpg .jpeg .bmp .tga .gif), a folder of pictures, a video clip (all\n"
    "             its frames at its own rate) or a camera (/dev/video0)\n"
    "  --size     the frame size in pixels, as 1280x720 (default: the input's, 640x360 for a source)\n"
    "  --frames   how many frames to render, a whole number (default: a clip's all, else 1)\n"
    "  --fps      the host clock's frames a second (default: a clip's own rate, else 60)\n"
    "  --bpm      the tempo sent to the module, beats a minute\n"
    "  --set      a parameter by name or display name: a number in its own units, an option by\n"
    "             its name, a boolean as on or off (repeatable)\n"
    "  --out      FOLDER or FOLDER/    one PNG a frame, 00001.png on (straight alpha)\n"
    "             NAME.png NAME.jpg    one picture: the last frame\n"
    "             NAME.mp4 .mov .mkv   a video at the clip's rate, with the clip's sound: AAC and\n"
    "                                  MP3 are copied, .mov also keeps PCM and ALAC, .mkv keeps\n"
    "                                  any; other sound (AC3, DTS, PCM in .mp4) is encoded to AAC\n"
    "             Missing folders on the way are made. Without --out the frames are rendered (for\n"
    "             --timing) and one line says that nothing was written.\n"
    "  --timing   each frame's time, then the mean, median and largest\n"
    "  --fit      a picture of another aspect than --size: stretch (default) or letterbox\n"
    "  --window   shows the frames live in a window fitted to the screen, in real time; a clip\n"
    "             loops. Keys: left/right step through Style, f full screen, space pauses (the\n"
    "             clock stops, the effect stands still), Esc or closing the window ends.\n"
    "             With --out the video holds what was shown, at the clip's rate (or --fps), a\n"
    "             frame drawn late held for the frames it missed, with the clip's sound looped\n"
    "             along: it lasts as long as the window played (paused time is left out).\n"
    "\n"
    "At the end one line on standard output says what was written: the frames, the file, a video's\n"
    "length and sound. Failures are one line on standard error.\n"
    "A clip that ends before the frames it announced ends the run with \"N of M frames\" and status 1;\n"
    "its video or picture is then named NAME.incomplete.EXT, and a frame folder gets INCOMPLETE.txt.\n"
    "Exit status: 0 done, 1 the run failed (a module, input or output that cannot be loaded, read\n"
    "or written; a GL state fault; a clip that ended early), 2 the command line is wrong.\n";

namespace {

// Only quoted in the message for an unknown option; adding a name here does not make the parser
// accept it.
const char* const kOptionNames =
    "--list --input --size --frames --fps --bpm --set --out --timing --fit --window --help";

// A whole number written with digits alone, within [least, most].
bool wholeNumber(const std::string& text, long least, long most, int& value) {
    // Nine digits reach at most 999999999, which fits a 32-bit int, so strtol cannot overflow.
    // Leading zeros count towards the nine.
    if (text.empty() || text.size() > 9) return false;
    // strtol alone would also take " 5", "+5" and the front of "5x".
    for (char c : text)
        if (c < '0' || c > '9') return false;
    const long v = std::strtol(text.c_str(), nullptr, 10);
    if (v < least || v > most) return false;
    value = static_cast<int>(v);
    return true;
}

// A plain decimal number (digits, one point), above 0 and at most `most` (below when `open`).
bool positiveNumber(const std::string& text, double most, bool open, double& value) {
    // Counting lets ".5" and "5." through while "." (no digit) and "1.2.3" (two points) fail.
    // Signs, exponents and words such as "inf" fail on their first other character.
    size_t digits = 0, points = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') ++digits;
        else if (c == '.') ++points;
        else return false;
    }
    if (digits == 0 || points > 1) return false;
    const double v = std::strtod(text.c_str(), nullptr);
    // Digits alone can still spell zero, or a number so long that it becomes infinite. The limit
    // itself passes only when `open` is false: 1000 is accepted for --fps and refused for --bpm.
    if (!(v > 0.0) || !std::isfinite(v) || (open ? v >= most : v > most)) return false;
    value = v;
    return true;
}

}  // namespace

HostOptions parseHostOptions(int argc, char** argv) {
    HostOptions o;
    // Done before any checking, so that help is given even when another argument is wrong. It
    // looks at values too: "--out --help" asks for help.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
            return o;
        }
    }
    // Takes the loop's own index by reference and moves it onto the value, so that the loop does
    // not read the value as an option next. Whatever follows is taken, dash or not: "--input
    // --list" sets the input to "--list".
    auto need = [&](int& i) -> std::string {
        if (i + 1 >= argc) throw UsageError(std::string("missing value after ") + argv[i]);
        return argv[++i];
    };
    // Does not return, so the lines after a refused check run only with an accepted value.
    auto refuse = [](const std::string& option, const std::string& takes, const std::string& value) {
        throw UsageError(option + " takes " + takes + ", not '" + value + "'");
    };
    for (int i = 1; i < argc; ++i) {
        // Known options are matched first, any other argument with a leading dash is an error, and
        // what remains is the module, which may stand anywhere among the options.
        std::string a = argv[i];
        if (a == "--list") o.list = true;
        else if (a == "--input") o.input = need(i);
        else if (a == "--size") {
            const std::string v = need(i);
            // Split at the first x: "1280x720" gives 1280 and 720, while "1280x720x3" leaves
            // "720x3", which wholeNumber refuses.
            const size_t x = v.find('x');
            if (x == std::string::npos || !wholeNumber(v.substr(0, x), 1, 16384, o.width) ||
                !wholeNumber(v.substr(x + 1), 1, 16384, o.height))
                refuse("--size", "WIDTHxHEIGHT in pixels, each 1 to 16384 (as 1280x720)", v);
        } else if (a == "--frames") {
            const std::string v = need(i);
            if (!wholeNumber(v, 1, 100000000, o.frames)) refuse("--frames", "a whole number of frames, at least 1", v);
            // Kept beside the number because "--frames 1" equals the default and could not be told
            // from it otherwise.
            o.framesGiven = true;
        } else if (a == "--fps") {
            const std::string v = need(i);
            if (!positiveNumber(v, 1000.0, false, o.fps)) refuse("--fps", "frames a second, above 0 and at most 1000", v);
            o.fpsGiven = true;
        } else if (a == "--bpm") {
            const std::string v = need(i);
            double bpm = 0;
            if (!positiveNumber(v, 1000.0, true, bpm)) refuse("--bpm", "beats a minute, above 0 and below 1000", v);
            o.bpm = static_cast<float>(bpm);
            o.haveBpm = true;
        } else if (a == "--set") {
            const std::string v = need(i);
            // Split at the first equals sign, so a value may hold more of them: "A=b=c" sets A to
            // "b=c". "A=" passes with an empty value; "=5" has no name and is refused.
            const size_t eq = v.find('=');
            if (eq == std::string::npos || eq == 0) refuse("--set", "Name=Value", v);
            o.sets.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (a == "--out") {
            o.out = need(i);
            // An empty name is refused here because an empty `out` stands for no --out at all.
            if (o.out.empty() || outputKind(o.out) == OutputKind::Unknown)
                refuse("--out",
                       "a folder, a picture (" + outputExtensions(OutputKind::Picture) + ") or a video (" +
                           outputExtensions(OutputKind::Video) + ")",
                       o.out);
        } else if (a == "--timing") o.timing = true;
        else if (a == "--window") o.window = true;
        else if (a == "--fit") {
            const std::string v = need(i);
            if (v != "stretch" && v != "letterbox") refuse("--fit", "stretch or letterbox", v);
            o.letterbox = v == "letterbox";
        } else if (!a.empty() && a[0] == '-')
            throw UsageError("unknown option " + a + " (options: " + kOptionNames + ")");
        else if (o.module.empty()) o.module = a;
        else throw UsageError("unexpected argument " + a + " (give one module)");
    }
    // An empty argument has no dash and leaves the module empty, so it ends here too unless a
    // later argument names one.
    if (o.module.empty()) throw UsageError("no module given (ffgl-host --help shows how to use it)");
    return o;
}

}  // namespace host
