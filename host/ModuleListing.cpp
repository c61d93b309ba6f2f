/*
 * Reads a module's parameters through a bare plugMain pointer and prints them as a listing for
 * people. It neither loads nor initialises the module, so the caller must hand over a pointer
 * whose library stays loaded. moduleParams() copies the texts into strings, and
 * printModuleListing() calls it after printing the identity, so a Failure about a parameter can
 * follow lines already written. Instance-free calls are used throughout.
 */
#include "host/ModuleListing.h"

#include <cmath>

namespace host {
namespace {

FFMixed call(PlugMainFunction plugMain, uint32_t code, FFMixed input) { return plugMain(code, input, nullptr); }
FFMixed uintArg(uint32_t v) { return ffMixedUInt(v); }
FFMixed ptrArg(const void* p) { return ffMixedPointer(p); }

// A refusal and an empty text both come back as an empty string. The size passed on is one less
// than the buffer, which keeps a closing zero after a text of the full 255 bytes.
std::string stringQuery(PlugMainFunction plugMain, uint32_t code, uint32_t index) {
    char buffer[256] = {};
    GetStringStruct request{index, {buffer, sizeof buffer - 1}};
    if (failed(call(plugMain, code, ptrArg(&request)))) return {};
    return buffer;
}

// Several types share a word: the seven colour components all read "colour", and both axes read
// "position". A type not listed here still gets a line, as "other".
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

}  // namespace

std::vector<ModuleParam> moduleParams(PlugMainFunction plugMain) {
    std::vector<ModuleParam> list;
    FFMixed count = call(plugMain, ffgl::kGetNumParameters, uintArg(0));
    if (failed(count)) throw Failure("the module failed to report its parameter count");
    for (uint32_t i = 0; i < count.UIntValue; ++i) {
        ModuleParam p;
        FFMixed name = call(plugMain, ffgl::kGetParameterName, uintArg(i));
        // The name is the one text a parameter must have; without it the whole listing is given up
        // rather than the entry skipped, so positions in the list match the module's indices.
        if (failed(name) || !name.PointerValue) throw Failure("parameter " + std::to_string(i) + " has no name");
        p.name = static_cast<const char*>(name.PointerValue);
        p.type = call(plugMain, ffgl::kGetParameterType, uintArg(i)).UIntValue;
        p.displayName = stringQuery(plugMain, ffgl::kGetParameterDisplayName, i);
        p.group = stringQuery(plugMain, ffgl::kGetParameterGroup, i);
        GetRangeStruct range{i, {0.0f, 1.0f}};
        // Puts 0..1 back after a refusal, since the module may have written to the struct before
        // refusing.
        if (failed(call(plugMain, ffgl::kGetRange, ptrArg(&range)))) range.range = {0.0f, 1.0f};
        p.min = range.range.min;
        p.max = range.range.max;
        FFMixed def = call(plugMain, ffgl::kGetParameterDefault, uintArg(i));
        // Text and file defaults arrive as a pointer, the other kinds as a number; a missing text
        // leaves defaultText empty.
        if (p.type == ffgl::kTypeText || p.type == ffgl::kTypeFile) {
            if (!failed(def) && def.PointerValue) p.defaultText = static_cast<const char*>(def.PointerValue);
        } else {
            p.defaultValue = ffMixedToFloat(def);
        }
        if (p.type == ffgl::kTypeOption) {
            uint32_t n = call(plugMain, ffgl::kGetNumParameterElements, uintArg(i)).UIntValue;
            // Stops after 4096 options even if the module answers a larger count.
            for (uint32_t e = 0; e < n && e < 4096; ++e) {
                GetParameterElementStruct request{i, e};
                FFMixed label = call(plugMain, ffgl::kGetParameterElementName, ptrArg(&request));
                // An option without a label is kept as an empty string, so that later options do
                // not shift: the printing below finds the default by its index.
                p.options.push_back(!failed(label) && label.PointerValue ? static_cast<const char*>(label.PointerValue) : "");
            }
        }
        list.push_back(std::move(p));
    }
    return list;
}

void printModuleListing(PlugMainFunction plugMain, std::FILE* out) {
    FFMixed info = call(plugMain, ffgl::kGetInfo, uintArg(0));
    if (failed(info) || !info.PointerValue) throw Failure("the module gave no plugin info");
    const auto* pi = static_cast<const PluginInfoStruct*>(info.PointerValue);
    FFMixed ext = call(plugMain, ffgl::kGetExtendedInfo, uintArg(0));
    const auto* pe = failed(ext) ? nullptr : static_cast<const PluginExtendedInfoStruct*>(ext.PointerValue);
    static const char* kTypes[] = {"effect", "source", "mixer"};
    // The id and name are fixed-size fields that may lack a closing zero, so the precision stops
    // the read at 4 and 16 characters.
    std::fprintf(out, "id:      %.4s\n", pi->PluginUniqueID);
    std::fprintf(out, "name:    %.16s\n", pi->PluginName);
    std::fprintf(out, "api:     %u.%u\n", pi->APIMajorVersion, pi->APIMinorVersion);
    if (pe) std::fprintf(out, "version: %u.%u\n", pe->PluginMajorVersion, pe->PluginMinorVersion);
    // The table covers types 0 to 2; the check keeps a higher number from reading past its end.
    std::fprintf(out, "type:    %s\n", pi->PluginType < 3 ? kTypes[pi->PluginType] : "unknown");
    if (pe && pe->Description && *pe->Description) std::fprintf(out, "about:   %s\n", pe->Description);
    auto params = moduleParams(plugMain);
    std::fprintf(out, "parameters: %zu\n", params.size());
    for (size_t i = 0; i < params.size(); ++i) {
        const auto& p = params[i];
        std::fprintf(out, "%3zu  %-20s \"%s\"  %s", i, p.name.c_str(), p.displayName.c_str(), kindName(p.type));
        // The default is read as a fraction of the range: with 2..10 and 0.25 the line shows 2 +
        // 0.25 * 8 = 4.
        if (p.type == ffgl::kTypeStandard)
            std::fprintf(out, "  %g..%g  default %g", p.min, p.max, p.min + p.defaultValue * (p.max - p.min));
        else if (p.type == ffgl::kTypeOption) {
            // The default is taken as an option index and rounded, so 1.6 selects the option at
            // index 2. An index outside the list, as with no options at all, prints "?".
            int d = static_cast<int>(std::lround(p.defaultValue));
            std::fprintf(out, "  default \"%s\"  options:",
                         d >= 0 && d < static_cast<int>(p.options.size()) ? p.options[d].c_str() : "?");
            for (const auto& o : p.options) std::fprintf(out, " \"%s\"", o.c_str());
        } else if (p.type == ffgl::kTypeBoolean)
            std::fprintf(out, "  default %s", p.defaultValue > 0.5f ? "on" : "off");
        else if (p.type == ffgl::kTypeText || p.type == ffgl::kTypeFile)
            std::fprintf(out, "  default \"%s\"", p.defaultText.c_str());
        if (!p.group.empty()) std::fprintf(out, "  group \"%s\"", p.group.c_str());
        std::fprintf(out, "\n");
    }
}

}  // namespace host
