// ffgl-host: a command-line FreeFrame GL 2.x host. Loads any effect or source module, lists its
// parameters, or renders frames (from pictures, a folder of pictures or a video for an effect)
// into PNG files or a video, on a headless OpenGL 4.1 core context. It knows the module only
// through plugMain.
#include "ffgl/FFGLTypes.h"
#include "host/DefaultGLState.h"
#include "host/HeadlessContext.h"
#include "host/HostTextures.h"
#include "host/Letterbox.h"
#include "host/ModuleAnswers.h"
#include "host/ProgressLine.h"
#include "host/StraightAlpha.h"
#include "host/StageTimes.h"

#include <GL/glew.h>
#include <dirent.h>
#include <dlfcn.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

using host::Failure;
using host::HostTarget;
using host::InputTexture;
using host::Picture;
using host::flippedRows;
using host::makeHostTarget;

// A mistake on the command line: the usage text follows the message.
struct UsageError : Failure {
    using Failure::Failure;
};

// A number as people write it: 1, 0.1, 2.5 (not 1.000000).
std::string number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

// ---- options -------------------------------------------------------------------------------

struct Options {
    std::string module;
    bool list = false;
    std::string input;
    int width = 0, height = 0;
    int frames = 1;
    double fps = 60.0;
    bool haveBpm = false;
    float bpm = 120.0f;
    std::vector<std::pair<std::string, std::string>> sets;
    std::string out;
    bool timing = false;
    bool letterbox = false;
};

const char* kUsage =
    "usage: ffgl-host MODULE [--list] [--input PATH] [--size WxH] [--frames N] [--fps F] [--bpm B]\n"
    "                 [--set Name=Value]... [--out FOLDER|FILE.mp4] [--timing] [--fit stretch|letterbox]\n";

Options parseOptions(int argc, char** argv) {
    Options o;
    auto need = [&](int& i) -> std::string {
        if (i + 1 >= argc) throw UsageError(std::string("missing value after ") + argv[i]);
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--list") o.list = true;
        else if (a == "--input") o.input = need(i);
        else if (a == "--size") {
            std::string v = need(i);
            if (std::sscanf(v.c_str(), "%dx%d", &o.width, &o.height) != 2 || o.width <= 0 || o.height <= 0 ||
                o.width > 16384 || o.height > 16384)
                throw UsageError("bad --size '" + v + "' (expected WxH, 1..16384)");
        } else if (a == "--frames") {
            o.frames = std::atoi(need(i).c_str());
            if (o.frames < 1) throw UsageError("--frames must be at least 1");
        } else if (a == "--fps") {
            o.fps = std::atof(need(i).c_str());
            if (!(o.fps > 0.0 && o.fps <= 1000.0)) throw UsageError("--fps must be in (0, 1000]");
        } else if (a == "--bpm") {
            o.bpm = static_cast<float>(std::atof(need(i).c_str()));
            o.haveBpm = true;
            if (!(o.bpm > 0.0f && o.bpm < 1000.0f)) throw UsageError("--bpm must be in (0, 1000)");
        } else if (a == "--set") {
            std::string v = need(i);
            size_t eq = v.find('=');
            if (eq == std::string::npos || eq == 0) throw UsageError("bad --set '" + v + "' (expected Name=Value)");
            o.sets.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (a == "--out") o.out = need(i);
        else if (a == "--timing") o.timing = true;
        else if (a == "--fit") {
            const std::string v = need(i);
            if (v != "stretch" && v != "letterbox") throw Failure("bad --fit '" + v + "' (expected stretch or letterbox)");
            o.letterbox = v == "letterbox";
        }
        else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (!a.empty() && a[0] == '-') throw UsageError("unknown option " + a);
        else if (o.module.empty()) o.module = a;
        else throw UsageError("unexpected argument " + a);
    }
    if (o.module.empty()) throw UsageError("no module given");
    return o;
}

// ---- processes without a shell ---------------------------------------------------------------

bool commandExists(const char* name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Runs a program with arguments (no shell); one end of a pipe becomes its stdin or stdout.
struct Child {
    pid_t pid = -1;
    FILE* stream = nullptr;
};

Child spawnPiped(const std::vector<std::string>& args, bool readFromChild) {
    int fds[2];
    if (pipe(fds) != 0) throw Failure("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (readFromChild) {
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    }
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Child child;
    int rc = posix_spawnp(&child.pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        close(fds[0]);
        close(fds[1]);
        throw Failure("cannot start " + args[0]);
    }
    if (readFromChild) {
        close(fds[1]);
        child.stream = fdopen(fds[0], "rb");
    } else {
        close(fds[0]);
        child.stream = fdopen(fds[1], "wb");
    }
    return child;
}

int finish(Child& child) {
    if (child.stream) std::fclose(child.stream);
    child.stream = nullptr;
    int status = 0;
    if (child.pid > 0) waitpid(child.pid, &status, 0);
    child.pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string captureOutput(const std::vector<std::string>& args) {
    Child child = spawnPiped(args, true);
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, child.stream)) > 0) text.append(buffer, n);
    if (finish(child) != 0) throw Failure(args[0] + " failed");
    return text;
}

// ---- input frames ----------------------------------------------------------------------------

bool endsWith(std::string s, const std::string& suffix) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool isPictureName(const std::string& name) {
    for (const char* ext : {".png", ".jpg", ".jpeg", ".bmp", ".tga", ".gif"})
        if (endsWith(name, ext)) return true;
    return false;
}

Picture loadPicture(const std::string& path) {
    Picture p;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 4);
    if (!data) throw Failure("cannot read picture " + path + ": " + stbi_failure_reason());
    if (p.width <= 0 || p.height <= 0) {
        stbi_image_free(data);
        throw Failure("picture " + path + " has no pixels");
    }
    p.rgba.assign(data, data + static_cast<size_t>(p.width) * p.height * 4);
    stbi_image_free(data);
    return p;
}

class FrameSource {
public:
    explicit FrameSource(const std::string& path) {
        struct stat st {};
        if (stat(path.c_str(), &st) != 0) throw Failure("input " + path + " does not exist");
        if (S_ISDIR(st.st_mode)) {
            DIR* dir = opendir(path.c_str());
            if (!dir) throw Failure("cannot open folder " + path);
            while (dirent* e = readdir(dir))
                if (isPictureName(e->d_name)) files_.push_back(path + "/" + e->d_name);
            closedir(dir);
            std::sort(files_.begin(), files_.end());
            if (files_.empty()) throw Failure("folder " + path + " holds no pictures");
        } else if (isPictureName(path)) {
            still_ = loadPicture(path);
        } else {
            openVideo(path);
        }
    }
    ~FrameSource() {
        if (video_.pid > 0) {
            kill(video_.pid, SIGTERM);
            finish(video_);
        }
    }

    // The next frame; stills repeat, folders cycle, a finished video repeats its last frame.
    const Picture& next() {
        if (!files_.empty()) {
            current_ = loadPicture(files_[index_++ % files_.size()]);
            return current_;
        }
        if (video_.pid > 0) {
            Picture frame;
            frame.width = videoWidth_;
            frame.height = videoHeight_;
            frame.rgba.resize(static_cast<size_t>(videoWidth_) * videoHeight_ * 4);
            if (std::fread(frame.rgba.data(), 1, frame.rgba.size(), video_.stream) == frame.rgba.size()) {
                current_ = std::move(frame);
            } else if (current_.rgba.empty()) {
                throw Failure("the video gave no frame");
            }
            return current_;
        }
        return still_;
    }

private:
    void openVideo(const std::string& path) {
        if (!commandExists("ffmpeg") || !commandExists("ffprobe"))
            throw Failure("input " + path + " is not a picture, and reading videos needs ffmpeg and ffprobe");
        std::string size = captureOutput({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                          "stream=width,height", "-of", "csv=p=0:s=x", "--", path});
        if (std::sscanf(size.c_str(), "%dx%d", &videoWidth_, &videoHeight_) != 2 || videoWidth_ <= 0 ||
            videoHeight_ <= 0)
            throw Failure("cannot read the size of video " + path);
        video_ = spawnPiped({"ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgba", "-"}, true);
    }

    std::vector<std::string> files_;
    size_t index_ = 0;
    Picture still_, current_;
    Child video_;
    int videoWidth_ = 0, videoHeight_ = 0;
};

// ---- the module ------------------------------------------------------------------------------

void FFGL_CALL printLog(const char* text) { std::fprintf(stderr, "[module] %s\n", text ? text : "(null)"); }

FFMixed uintArg(uint32_t v) { return ffMixedUInt(v); }
FFMixed ptrArg(const void* p) { return ffMixedPointer(p); }
float asFloat(FFMixed m) { return ffMixedToFloat(m); }
bool failed(FFMixed m) { return m.UIntValue == 0xFFFFFFFFu; }

class Module {
public:
    explicit Module(const std::string& path) {
        handle_ = dlopen(path.find('/') == std::string::npos ? ("./" + path).c_str() : path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_) throw Failure("cannot load module " + path + ": " + dlerror());
        main_ = reinterpret_cast<PlugMainFunction>(dlsym(handle_, "plugMain"));
        if (!main_) throw Failure("module " + path + " has no plugMain: it is not an FFGL plugin");
        if (auto setLog = reinterpret_cast<SetLogCallbackFunction>(dlsym(handle_, "SetLogCallback"))) setLog(&printLog);
    }
    ~Module() {
        if (main_) main_(ffgl::kDeinitialise, uintArg(0), nullptr);
        if (handle_) dlclose(handle_);
    }
    FFMixed call(uint32_t code, FFMixed input, void* instance = nullptr) const { return main_(code, input, instance); }

    struct Param {
        std::string name, displayName, group;
        uint32_t type = 0;
        float min = 0, max = 1;
        float defaultValue = 0;  // in the parameter's own units; an option's element value
        std::string defaultText;
        std::vector<std::string> options;
        std::vector<float> optionValues;  // what each option sends (its element value)
        bool namesRefused = false;        // display name or group refused without an instance

        bool textual() const { return type == ffgl::kTypeText || type == ffgl::kTypeFile; }
        // The option whose element value is nearest `value`, or -1 when there are none.
        int optionAt(float value) const {
            int best = -1;
            for (size_t e = 0; e < optionValues.size(); ++e)
                if (best < 0 || std::fabs(optionValues[e] - value) < std::fabs(optionValues[best] - value))
                    best = static_cast<int>(e);
            return best;
        }
    };
    // Every parameter as the module describes it. Display names and groups are asked with
    // `instance` when one is given (some modules answer them only then).
    std::vector<Param> params(void* instance = nullptr) const {
        std::vector<Param> list;
        FFMixed count = call(ffgl::kGetNumParameters, uintArg(0));
        if (failed(count)) throw Failure("the module failed to report its parameter count");
        for (uint32_t i = 0; i < count.UIntValue; ++i) {
            Param p;
            FFMixed name = call(ffgl::kGetParameterName, uintArg(i));
            if (failed(name) || !name.PointerValue) throw Failure("parameter " + std::to_string(i) + " has no name");
            p.name = static_cast<const char*>(name.PointerValue);
            p.type = call(ffgl::kGetParameterType, uintArg(i)).UIntValue;
            const bool named = stringQuery(ffgl::kGetParameterDisplayName, i, instance, p.displayName);
            const bool grouped = stringQuery(ffgl::kGetParameterGroup, i, instance, p.group);
            p.namesRefused = !named || !grouped;
            if (p.displayName.empty()) p.displayName = p.name;
            GetRangeStruct range{i, {0.0f, 1.0f}};
            if (failed(call(ffgl::kGetRange, ptrArg(&range)))) range.range = {0.0f, 1.0f};
            p.min = range.range.min;
            p.max = range.range.max;
            FFMixed def = call(ffgl::kGetParameterDefault, uintArg(i));
            if (p.textual()) {
                if (!failed(def) && def.PointerValue) p.defaultText = static_cast<const char*>(def.PointerValue);
            } else {
                p.defaultValue = asFloat(def);
            }
            if (p.type == ffgl::kTypeOption) {
                uint32_t n = call(ffgl::kGetNumParameterElements, uintArg(i)).UIntValue;
                for (uint32_t e = 0; e < n && e < 4096; ++e) {
                    GetParameterElementStruct request{i, e};
                    FFMixed label = call(ffgl::kGetParameterElementName, ptrArg(&request));
                    p.options.push_back(!failed(label) && label.PointerValue ? static_cast<const char*>(label.PointerValue) : "");
                    FFMixed value = call(ffgl::kGetParameterElementValue, ptrArg(&request));
                    p.optionValues.push_back(failed(value) ? static_cast<float>(e) : asFloat(value));
                }
            }
            list.push_back(std::move(p));
        }
        return list;
    }

private:
    bool stringQuery(uint32_t code, uint32_t index, void* instance, std::string& text) const {
        char buffer[256] = {};
        GetStringStruct request{index, {buffer, sizeof buffer - 1}};
        if (failed(call(code, ptrArg(&request), instance))) return false;
        text = buffer;
        return true;
    }

    void* handle_ = nullptr;
    PlugMainFunction main_ = nullptr;
};

const char* kindName(uint32_t type) {
    switch (type) {
        case ffgl::kTypeBoolean: return "boolean";
        case ffgl::kTypeEvent: return "event";
        case ffgl::kTypeStandard: return "range";
        case ffgl::kTypeOption: return "option";
        case ffgl::kTypeBuffer: return "buffer";
        case ffgl::kTypeInteger: return "integer";
        case ffgl::kTypeFile: return "file";
        case ffgl::kTypeText: return "text";
        case ffgl::kTypeRed: case ffgl::kTypeGreen: case ffgl::kTypeBlue: return "colour";
        case ffgl::kTypeHue: case ffgl::kTypeSaturation: case ffgl::kTypeBrightness: case ffgl::kTypeAlpha: return "colour";
        case ffgl::kTypeXPos: case ffgl::kTypeYPos: return "position";
        default: return "other";
    }
}

void listModule(const Module& module, const std::vector<Module::Param>& params) {
    FFMixed info = module.call(ffgl::kGetInfo, uintArg(0));
    if (failed(info) || !info.PointerValue) throw Failure("the module gave no plugin info");
    const auto* pi = static_cast<const PluginInfoStruct*>(info.PointerValue);
    FFMixed ext = module.call(ffgl::kGetExtendedInfo, uintArg(0));
    const auto* pe = failed(ext) ? nullptr : static_cast<const PluginExtendedInfoStruct*>(ext.PointerValue);
    static const char* kTypes[] = {"effect", "source", "mixer"};
    std::printf("id:      %.4s\n", pi->PluginUniqueID);
    std::printf("name:    %.16s\n", pi->PluginName);
    std::printf("api:     %u.%u\n", pi->APIMajorVersion, pi->APIMinorVersion);
    if (pe) std::printf("version: %u.%u\n", pe->PluginMajorVersion, pe->PluginMinorVersion);
    std::printf("type:    %s\n", pi->PluginType < 3 ? kTypes[pi->PluginType] : "unknown");
    if (pe && pe->Description && *pe->Description) std::printf("about:   %s\n", pe->Description);
    std::printf("parameters: %zu\n", params.size());
    for (size_t i = 0; i < params.size(); ++i) {
        const auto& p = params[i];
        std::printf("%3zu  %-20s \"%s\"  %s", i, p.name.c_str(), p.displayName.c_str(), kindName(p.type));
        switch (p.type) {
            case ffgl::kTypeStandard:
            case ffgl::kTypeInteger:
                std::printf("  %s..%s  default %s", number(p.min).c_str(), number(p.max).c_str(),
                            number(p.defaultValue).c_str());
                break;
            case ffgl::kTypeOption: {
                int d = p.optionAt(p.defaultValue);
                std::printf("  default \"%s\"  options:", d >= 0 ? p.options[d].c_str() : "?");
                for (const auto& o : p.options) std::printf(" \"%s\"", o.c_str());
                break;
            }
            case ffgl::kTypeBoolean:
            case ffgl::kTypeEvent:
                std::printf("  default %s", p.defaultValue > 0.5f ? "on" : "off");
                break;
            case ffgl::kTypeText:
            case ffgl::kTypeFile:
                std::printf("  default \"%s\"", p.defaultText.c_str());
                break;
            case ffgl::kTypeBuffer:
                break;
            default:  // colour and position kinds travel as 0..1
                std::printf("  default %s", number(p.defaultValue).c_str());
                break;
        }
        if (!p.group.empty()) std::printf("  group \"%s\"", p.group.c_str());
        std::printf("\n");
    }
}

// ---- parameters by name ----------------------------------------------------------------------

bool sameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

bool parseNumber(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && std::isfinite(value);
}

void setParameter(const Module& module, void* instance, const std::vector<Module::Param>& params,
                  const std::string& name, const std::string& text) {
    size_t index = params.size();
    for (size_t i = 0; i < params.size(); ++i)
        if (params[i].name == name || sameText(params[i].displayName, name)) index = i;
    if (index == params.size()) {
        std::string known;
        for (const auto& p : params) known += (known.empty() ? "" : ", ") + p.name;
        throw Failure("the module has no parameter named '" + name + "'; it has: " + (known.empty() ? "none" : known));
    }
    const auto& p = params[index];
    SetParameterStruct request{static_cast<uint32_t>(index), uintArg(0)};
    float value = 0.0f;  // in the parameter's own units, as FFGL 2 hosts send it
    double parsed = 0.0;
    switch (p.type) {
        case ffgl::kTypeText:
        case ffgl::kTypeFile:
            request.NewParameterValue = ptrArg(text.c_str());
            break;
        case ffgl::kTypeOption: {
            auto found = std::find_if(p.options.begin(), p.options.end(), [&](const std::string& o) { return sameText(o, text); });
            if (found != p.options.end()) value = p.optionValues[found - p.options.begin()];
            else if (parseNumber(text, parsed) && parsed >= 0 && parsed < p.options.size() && parsed == std::floor(parsed))
                value = p.optionValues[static_cast<size_t>(parsed)];
            else {
                std::string all;
                for (const auto& o : p.options) all += " \"" + o + "\"";
                throw Failure("'" + text + "' is not an option of " + name + ":" + all);
            }
            break;
        }
        case ffgl::kTypeBoolean:
        case ffgl::kTypeEvent:
            if (sameText(text, "on") || sameText(text, "true") || text == "1") value = 1.0f;
            else if (sameText(text, "off") || sameText(text, "false") || text == "0") value = 0.0f;
            else throw Failure("'" + text + "' is not a boolean for " + name + " (on/off)");
            break;
        default:
            if (!parseNumber(text, parsed)) throw Failure("'" + text + "' is not a number for " + name);
            if (parsed < std::min(p.min, p.max) || parsed > std::max(p.min, p.max))
                throw Failure(name + " takes " + number(p.min) + ".." + number(p.max) + ", not " + text);
            value = static_cast<float>(parsed);
            break;
    }
    if (!p.textual()) request.NewParameterValue = ffMixedFloat(value);
    if (failed(module.call(ffgl::kSetParameter, ptrArg(&request), instance)))
        throw Failure("the module refused the value of " + name);
    if (p.textual()) return;
    // A module that keeps something else (other units, its own steps) is worth a word.
    FFMixed held = module.call(ffgl::kGetParameter, uintArg(static_cast<uint32_t>(index)), instance);
    if (!failed(held) && !(std::fabs(asFloat(held) - value) <= 1e-5f * std::max(1.0f, std::fabs(value))))
        std::fprintf(stderr, "ffgl-host: note: %s holds %s after --set %s\n", p.name.c_str(),
                     number(asFloat(held)).c_str(), text.c_str());
}

// ---- rendering -------------------------------------------------------------------------------

class FrameSink {
public:
    FrameSink(const std::string& out, int width, int height, double fps) : width_(width), height_(height) {
        if (out.empty()) return;
        if (endsWith(out, ".mp4") || endsWith(out, ".mov") || endsWith(out, ".mkv")) {
            if (!commandExists("ffmpeg")) throw Failure("writing a video needs ffmpeg");
            char rate[32], size[32];
            std::snprintf(rate, sizeof rate, "%g", fps);
            std::snprintf(size, sizeof size, "%dx%d", width, height);
            video_ = spawnPiped({"ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgba", "-s", size, "-r",
                                 rate, "-i", "-", "-pix_fmt", "yuv420p", "--", out},
                                false);
        } else {
            folder_ = out;
            for (size_t slash = out.find('/', 1); slash != std::string::npos; slash = out.find('/', slash + 1))
                mkdir(out.substr(0, slash).c_str(), 0755);
            mkdir(out.c_str(), 0755);
            struct stat st {};
            if (stat(out.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) throw Failure("cannot make output folder " + out);
        }
    }
    ~FrameSink() { close(); }
    bool active() const { return !folder_.empty() || video_.pid > 0; }

    void write(int frameNumber, const std::vector<unsigned char>& bottomUp) {
        std::vector<unsigned char> topDown = flippedRows(bottomUp, width_, height_);
        const size_t row = static_cast<size_t>(width_) * 4;
        if (!folder_.empty()) {
            // PNG stores straight alpha; the module draws premultiplied colour.
            headless::unpremultiply(topDown.data(), topDown.size() / 4);
            char name[32];
            std::snprintf(name, sizeof name, "/%05d.png", frameNumber);
            if (!stbi_write_png((folder_ + name).c_str(), width_, height_, 4, topDown.data(), static_cast<int>(row)))
                throw Failure("cannot write " + folder_ + name);
        } else if (video_.pid > 0) {
            // The video has no alpha: premultiplied colour is the picture over black.
            if (std::fwrite(topDown.data(), 1, topDown.size(), video_.stream) != topDown.size())
                throw Failure("ffmpeg stopped taking frames");
        }
    }
    void close() {
        if (video_.pid > 0 && finish(video_) != 0) std::fprintf(stderr, "ffgl-host: ffmpeg reported an error\n");
    }

private:
    int width_, height_;
    std::string folder_;
    Child video_;
};

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

uint32_t pluginType(const Module& module) {
    FFMixed info = module.call(ffgl::kGetInfo, uintArg(0));
    if (failed(info) || !info.PointerValue) throw Failure("the module gave no plugin info");
    return static_cast<const PluginInfoStruct*>(info.PointerValue)->PluginType;
}

// The parameters for --list. A module that gives display names or groups only to an instance is
// asked again with one, on a small headless framebuffer; without GL the names it gave stand.
std::vector<Module::Param> paramsForList(const Module& module) {
    auto params = module.params();
    if (std::none_of(params.begin(), params.end(), [](const Module::Param& p) { return p.namesRefused; })) return params;
    headless::Context context;
    if (!context.create()) return params;
    makeHostTarget(64, 64);  // left bound: the framebuffer the instance is made on
    glViewport(0, 0, 64, 64);
    FFGLViewportStruct vp{0, 0, 64, 64};
    FFMixed created = module.call(ffgl::kInstantiateGL, ptrArg(&vp));
    if (failed(created) || !created.PointerValue) return params;
    params = module.params(created.PointerValue);
    module.call(ffgl::kDeinstantiateGL, uintArg(0), created.PointerValue);
    return params;
}

int run(const Options& o) {
    Module module(o.module);
    if (failed(module.call(ffgl::kInitialise, uintArg(0)))) throw Failure("the module failed to initialise");
    if (o.list) {
        listModule(module, paramsForList(module));
        return 0;
    }
    const uint32_t type = pluginType(module);
    if (type == ffgl::kMixer) throw Failure("the module is a mixer; ffgl-host renders effects and sources only");
    if (type != ffgl::kEffect && type != ffgl::kSource) throw Failure("the module has unknown plugin type " + std::to_string(type));
    const bool isSource = type == ffgl::kSource;
    if (isSource && !o.input.empty()) throw Failure("the module is a source and takes no --input (give --size)");
    if (!isSource && o.input.empty()) throw UsageError("no --input given (a picture, a folder of pictures or a video)");

    std::unique_ptr<FrameSource> source;
    const Picture* first = nullptr;
    if (!isSource) {
        source = std::make_unique<FrameSource>(o.input);
        first = &source->next();
    }
    const int width = o.width ? o.width : first ? first->width : 640;
    const int height = o.height ? o.height : first ? first->height : 360;

    headless::Context context;
    if (!context.create()) throw Failure("headless OpenGL: " + context.error());

    HostTarget target = makeHostTarget(width, height);
    InputTexture input;
    // Pictures of another aspect than the viewport: stretched by the module, or padded first.
    Picture padded;
    auto fitted = [&](const Picture& p) -> const Picture& {
        if (!o.letterbox) return p;
        padded = p;
        if (!host::letterbox(padded.width, padded.height, padded.rgba, width, height))
            throw Failure("cannot letterbox a " + std::to_string(p.width) + "x" + std::to_string(p.height) +
                          " picture into " + std::to_string(width) + "x" + std::to_string(height));
        return padded;
    };
    if (first) input.upload(fitted(*first));
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, width, height);
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    const GLint viewport[4] = {0, 0, width, height};

    int violations = 0;
    // The host's own clear colour, set between its clears: a module must leave it as it was.
    const GLfloat hostClear[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    glClearColor(hostClear[0], hostClear[1], hostClear[2], hostClear[3]);
    auto check = [&](const char* call) {
        for (const auto& s : headless::stateLeftChanged(target.framebuffer, viewport, depthMask)) {
            std::fprintf(stderr, "ffgl-host: after %s the module left GL state changed: %s\n", call, s.c_str());
            ++violations;
        }
        GLfloat clear[4] = {0, 0, 0, 0};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        if (std::memcmp(clear, hostClear, sizeof clear) != 0) {
            std::fprintf(stderr, "ffgl-host: after %s the module left GL state changed: clear colour\n", call);
            ++violations;
        }
        headless::restoreDefaultState(target.framebuffer, viewport, depthMask);
        glClearColor(hostClear[0], hostClear[1], hostClear[2], hostClear[3]);
    };

    FFGLViewportStruct vp{0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
    FFMixed created = module.call(ffgl::kInstantiateGL, ptrArg(&vp));
    check("instantiate");
    if (failed(created) || !created.PointerValue) throw Failure("the module failed to instantiate (GL set-up)");
    void* instance = created.PointerValue;
    struct Instance {
        const Module& m;
        void* id;
        ~Instance() {
            if (id) m.call(ffgl::kDeinstantiateGL, uintArg(0), id);
        }
    } guard{module, instance};

    const auto params = module.params(instance);
    for (const auto& [name, value] : o.sets) setParameter(module, instance, params, name, value);
    SetHostinfoStruct hostInfo{"ffgl-host", "1.0"};
    module.call(ffgl::kSetHostInfo, ptrArg(&hostInfo), instance);

    FrameSink sink(o.out, width, height, o.fps);
    std::vector<double> times;
    headless::StderrCatch stageLines(o.timing && std::getenv("FX_PASS_TIMES"));
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    host::ProgressLine progress(o.frames, isatty(STDERR_FILENO) != 0);
    for (int f = 0; f < o.frames; ++f) {
        if (source && f > 0) input.upload(fitted(source->next()));
        double t = f / o.fps;
        module.call(ffgl::kSetTime, ptrArg(&t), instance);
        if (o.haveBpm) {
            double beats = t * o.bpm / 60.0;
            SetBeatinfoStruct beat{o.bpm, static_cast<float>(std::fmod(beats / 4.0, 1.0))};
            module.call(ffgl::kSetBeatInfo, ptrArg(&beat), instance);
        }
        FFGLTextureStruct* inputs[] = {input.record()};
        ProcessOpenGLStruct frame{isSource ? 0u : 1u, isSource ? nullptr : inputs, target.framebuffer};
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(hostClear[0], hostClear[1], hostClear[2], hostClear[3]);
        auto start = std::chrono::steady_clock::now();
        FFMixed r = module.call(ffgl::kProcessOpenGL, ptrArg(&frame), instance);
        glFinish();
        double ms = seconds(std::chrono::steady_clock::now() - start) * 1000.0;
        check("process");
        if (failed(r)) throw Failure("the module failed to process frame " + std::to_string(f + 1));
        times.push_back(ms);
        if (o.timing) std::printf("frame %d %.3f ms\n", f + 1, ms);
        if (sink.active()) {
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            sink.write(f + 1, pixels);
        }
        progress.frameDone(f + 1);
    }
    progress.finish();
    sink.close();
    int stageLineCount = 0;
    const auto stages = headless::averageStageTimes(stageLines.finish(), stageLineCount);
    if (o.timing && !stages.empty()) {
        std::printf("stages (GPU, mean of %d lines of 30 frames):", stageLineCount);
        for (const auto& [name, ms] : stages) std::printf("  %s %.3f ms", name.c_str(), ms);
        std::printf("\n");
    }
    if (o.timing && !times.empty()) {
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        double sum = 0;
        for (double t : times) sum += t;
        std::printf("frames %zu  mean %.3f ms  median %.3f ms  max %.3f ms\n", times.size(), sum / times.size(),
                    sorted[sorted.size() / 2], sorted.back());
    }
    FFMixed gone = module.call(ffgl::kDeinstantiateGL, uintArg(0), instance);
    guard.id = nullptr;
    check("de-instantiate");
    if (failed(gone)) throw Failure("the module failed to de-instantiate");
    if (violations) {
        std::fprintf(stderr, "ffgl-host: %d GL state fault(s)\n", violations);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        Options o = parseOptions(argc, argv);
        return run(o);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "ffgl-host: %s\n%s", e.what(), kUsage);
        return 1;
    } catch (const Failure& e) {
        std::fprintf(stderr, "ffgl-host: %s\n", e.what());
        return 1;
    }
}
