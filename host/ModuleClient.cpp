/*
 * Loads an FFGL module and turns its raw plugMain answers into C++ values. Requests go through
 * call(), and failed() or textOf() sorts refusals from answers before a value is used. Some
 * refusals are fatal and throw (no plugin info, no parameter count, a nameless parameter), while
 * others fall back to a default. call() goes straight through main_, so nothing may be asked after
 * unload() has cleared it.
 */
#include "host/ModuleClient.h"

#include "platform/Platform.h"

#include <cmath>

namespace host {
namespace {

// A query that writes a text into the host's buffer; false when the module refuses.
bool stringQuery(const ModuleClient& module, uint32_t code, uint32_t index, void* instance, std::string& text) {
    char buffer[256] = {};
    // The module is told of one byte less than the buffer holds, so the last zero stays in place
    // and ends the text even when the module fills all 255 bytes. On a refusal `text` keeps what
    // it had.
    GetStringStruct request{index, {buffer, sizeof buffer - 1}};
    if (failed(module.call(code, &request, instance))) return false;
    text = buffer;
    return true;
}

const char* textOf(FFMixed m) { return !failed(m) && m.PointerValue ? static_cast<const char*>(m.PointerValue) : nullptr; }

}  // namespace

// Compares values, not positions. The strict comparison lets the earlier option win a tie: with
// values 0, 1 and 2, asking for 0.5 gives index 0 and 1.6 gives index 2.
int Parameter::optionAt(float value) const {
    int best = -1;
    for (size_t e = 0; e < options.size(); ++e)
        if (best < 0 || std::fabs(options[e].value - value) < std::fabs(options[best].value - value))
            best = static_cast<int>(e);
    return best;
}

ModuleClient::ModuleClient(const std::string& path, LogCallback log) {
    const bool bareName = path.find('/') == std::string::npos && path.find('\\') == std::string::npos;
    std::string error;
    // The system loader may search its library folders for a name without a slash, so wave.so is
    // passed as ./wave.so, while build/wave.so goes through unchanged.
    library_ = platform::loadLibrary(bareName ? "./" + path : path, error);
    if (!library_) throw Failure("cannot load module " + path + ": " + error);
    main_ = reinterpret_cast<PlugMainFunction>(platform::librarySymbol(library_, "plugMain"));
    setLog_ = reinterpret_cast<SetLogCallbackFunction>(platform::librarySymbol(library_, "SetLogCallback"));
    if (!main_) {
        // The destructor does not run after a throw from the constructor, so the library is
        // released here.
        platform::unloadLibrary(library_);
        library_ = nullptr;
        throw Failure("module " + path + " has no plugMain: it is not an FFGL plugin");
    }
    // Set before any plugMain call, so the callback is in place by the time the module
    // initialises.
    if (log && setLog_) setLog_(log);
}

ModuleClient::~ModuleClient() { unload(); }

// De-initialising comes first because it runs code inside the library. Clearing the pointers makes
// a second call, such as the destructor's, do nothing.
void ModuleClient::unload() {
    if (main_) main_(ffgl::kDeinitialise, ffMixedUInt(0), nullptr);
    main_ = nullptr;
    setLog_ = nullptr;
    if (library_) platform::unloadLibrary(library_);
    library_ = nullptr;
}

FFMixed ModuleClient::call(uint32_t code, FFMixed input, void* instance) const { return main_(code, input, instance); }

void ModuleClient::initialise() const {
    if (failed(call(ffgl::kInitialise, 0u))) throw Failure("the module failed to initialise");
}

const PluginInfoStruct& ModuleClient::info() const {
    FFMixed info = call(ffgl::kGetInfo, 0u);
    if (failed(info) || !info.PointerValue) throw Failure("the module gave no plugin info");
    // The record is reached through the module's own pointer, so the reference must not be used
    // after unload().
    return *static_cast<const PluginInfoStruct*>(info.PointerValue);
}

const PluginExtendedInfoStruct* ModuleClient::extendedInfo() const {
    FFMixed ext = call(ffgl::kGetExtendedInfo, 0u);
    return failed(ext) ? nullptr : static_cast<const PluginExtendedInfoStruct*>(ext.PointerValue);
}

std::vector<Parameter> ModuleClient::parameters(void* instance) const {
    std::vector<Parameter> list;
    FFMixed count = call(ffgl::kGetNumParameters, 0u);
    if (failed(count)) throw Failure("the module failed to report its parameter count");
    for (uint32_t i = 0; i < count.UIntValue; ++i) {
        Parameter p;
        const char* name = textOf(call(ffgl::kGetParameterName, i));
        if (!name) throw Failure("parameter " + std::to_string(i) + " has no name");
        p.name = name;
        p.type = call(ffgl::kGetParameterType, i).UIntValue;
        p.displayNameRefused = !stringQuery(*this, ffgl::kGetParameterDisplayName, i, instance, p.displayName);
        p.groupRefused = !stringQuery(*this, ffgl::kGetParameterGroup, i, instance, p.group);
        GetRangeStruct range{i, {0.0f, 1.0f}};
        p.ranged = !failed(call(ffgl::kGetRange, &range));
        // The range is copied only from an accepted answer; otherwise the parameter keeps its
        // 0..1, whatever the module left in the request.
        if (p.ranged) {
            p.min = range.range.min;
            p.max = range.range.max;
        }
        FFMixed def = call(ffgl::kGetParameterDefault, i);
        // The same answer holds a pointer for text and file parameters and a number for the
        // others, so the type decides how it is read.
        if (p.textual()) {
            const char* text = textOf(def);
            p.hasDefaultText = text != nullptr;
            if (text) p.defaultText = text;
        } else {
            p.defaultValue = ffMixedToFloat(def);
        }
        if (p.type == ffgl::kTypeOption) {
            const uint32_t n = call(ffgl::kGetNumParameterElements, i).UIntValue;
            // The cap ends the walk after 4096 options, whatever count the module answers.
            for (uint32_t e = 0; e < n && e < 4096; ++e) {
                GetParameterElementStruct request{i, e};
                ParameterOption option;
                if (const char* label = textOf(call(ffgl::kGetParameterElementName, &request))) option.label = label;
                FFMixed value = call(ffgl::kGetParameterElementValue, &request);
                // Without a value of its own an option sends its position, so the third one gets
                // 2.
                option.value = failed(value) ? static_cast<float>(e) : ffMixedToFloat(value);
                p.options.push_back(std::move(option));
            }
        }
        list.push_back(std::move(p));
    }
    return list;
}

// Matches the exact name, case included, and returns the first hit. A nameless parameter is passed
// over here, where parameters() would throw.
int ModuleClient::parameterIndex(const std::string& name) const {
    FFMixed count = call(ffgl::kGetNumParameters, 0u);
    if (failed(count)) return -1;
    for (uint32_t i = 0; i < count.UIntValue; ++i) {
        const char* p = textOf(call(ffgl::kGetParameterName, i));
        if (p && name == p) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace host
