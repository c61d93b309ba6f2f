/*
 * Turns a module's parameters into printed text, and typed text into parameter values. Both
 * directions work on a Parameter list supplied by the caller, and a parameter's position in that
 * list is the index sent through plugMain, so the list has to come from the same module and keep
 * its order. Setting goes in four steps: find the parameter, convert the text by the parameter's
 * type, send it, then read a numeric value back to compare. Text that does not fit throws before
 * anything is sent.
 */
#include "host/ParameterText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace host {
namespace {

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

// Compares byte by byte. The casts matter because std::tolower is undefined for negative values,
// which a plain char can hold for non-ASCII text.
bool sameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// The whole text has to be one finite number: "12px" fails because strtod stops at the p, and
// "inf", "nan" and "1e999" fail the isfinite test. Empty text needs its own test, since strtod
// would leave end on the terminator and it would pass as 0.
bool parseNumber(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && std::isfinite(value);
}

}  // namespace

// %g keeps six significant digits, so the float 0.1, which widens to 0.100000001490116, still
// prints as 0.1, while 1234567 prints as 1.23457e+06.
std::string number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

void listModule(const ModuleClient& module, const std::vector<Parameter>& params, const ControlNotes& notes) {
    const PluginInfoStruct& pi = module.info();
    const PluginExtendedInfoStruct* pe = module.extendedInfo();
    static const char* kTypes[] = {"effect", "source", "mixer"};
    // The precisions bound the reads, because these fixed-size fields carry no terminator when
    // they are full.
    std::printf("id:      %.4s\n", pi.PluginUniqueID);
    std::printf("name:    %.16s\n", pi.PluginName);
    std::printf("api:     %u.%u\n", pi.APIMajorVersion, pi.APIMinorVersion);
    if (pe) std::printf("version: %u.%u\n", pe->PluginMajorVersion, pe->PluginMinorVersion);
    std::printf("type:    %s\n", pi.PluginType < 3 ? kTypes[pi.PluginType] : "unknown");
    if (pe && pe->Description && *pe->Description) std::printf("about:   %s\n", pe->Description);
    std::printf("parameters: %zu\n", params.size());
    for (size_t i = 0; i < params.size(); ++i) {
        const auto& p = params[i];
        std::printf("%3zu  %-20s \"%s\"  %s", i, p.name.c_str(), p.shownName().c_str(), kindName(p.type));
        switch (p.type) {
            case ffgl::kTypeStandard:
            case ffgl::kTypeInteger:
                std::printf("  %s..%s  default %s", number(p.min).c_str(), number(p.max).c_str(),
                            number(p.defaultValue).c_str());
                break;
            case ffgl::kTypeOption: {
                // optionAt gives -1 for a parameter without options, which prints as "?" instead
                // of indexing the empty list.
                int d = p.optionAt(p.defaultValue);
                std::printf("  default \"%s\"  options:", d >= 0 ? p.options[d].label.c_str() : "?");
                for (const auto& o : p.options) std::printf(" \"%s\"", o.label.c_str());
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
        if (const ControlNote* note = notes.find(p.name)) std::printf("     %s\n", note->description.c_str());
    }
}

void setParameter(const ModuleClient& module, void* instance, const std::vector<Parameter>& params,
                  const std::string& name, const std::string& text) {
    size_t index = params.size();
    for (size_t i = 0; i < params.size(); ++i)
        if (params[i].name == name || sameText(params[i].shownName(), name)) index = i;
    if (index == params.size()) {
        std::string known;
        for (const auto& p : params) known += (known.empty() ? "" : ", ") + p.name;
        throw UsageError("the module has no parameter named '" + name + "'; it has: " + (known.empty() ? "none" : known));
    }
    const auto& p = params[index];
    SetParameterStruct request{static_cast<uint32_t>(index), ffMixedUInt(0)};
    float value = 0.0f;  // in the parameter's own units, as FFGL 2 hosts send it
    double parsed = 0.0;
    switch (p.type) {
        case ffgl::kTypeText:
        case ffgl::kTypeFile:
            // Only the pointer is sent; text belongs to the caller and stays alive through the
            // call below.
            request.NewParameterValue = ffMixedPointer(text.c_str());
            break;
        case ffgl::kTypeOption: {
            auto found = std::find_if(p.options.begin(), p.options.end(),
                                      [&](const ParameterOption& o) { return sameText(o.label, text); });
            // Labels win over positions: "2" picks an option labelled 2 if there is one, otherwise
            // the third option. What is sent is that option's element value, not its position, and
            // a fraction such as 1.5 is refused.
            if (found != p.options.end()) value = found->value;
            else if (parseNumber(text, parsed) && parsed >= 0 && parsed < p.options.size() && parsed == std::floor(parsed))
                value = p.options[static_cast<size_t>(parsed)].value;
            else {
                std::string all;
                for (const auto& o : p.options) all += " \"" + o.label + "\"";
                throw UsageError("'" + text + "' is not an option of " + name + ":" + all);
            }
            break;
        }
        case ffgl::kTypeBoolean:
        case ffgl::kTypeEvent:
            if (sameText(text, "on") || sameText(text, "true") || text == "1") value = 1.0f;
            else if (sameText(text, "off") || sameText(text, "false") || text == "0") value = 0.0f;
            else throw UsageError("'" + text + "' is not a boolean for " + name + " (on/off)");
            break;
        default:
            if (!parseNumber(text, parsed)) throw UsageError("'" + text + "' is not a number for " + name);
            // min and max are ordered here because a module may answer its range backwards: with
            // 1..0, the value 0.5 still passes.
            if (parsed < std::min(p.min, p.max) || parsed > std::max(p.min, p.max))
                throw UsageError(name + " takes " + number(p.min) + ".." + number(p.max) + ", not " + text);
            value = static_cast<float>(parsed);
            break;
    }
    // Textual parameters already hold their pointer in the request, and writing a float here would
    // overwrite it.
    if (!p.textual()) request.NewParameterValue = ffMixedFloat(value);
    if (failed(module.call(ffgl::kSetParameter, &request, instance)))
        throw Failure("the module refused the value of " + name);
    if (p.textual()) return;
    // A module that keeps something else (other units, its own steps) is worth a word.
    FFMixed held = module.call(ffgl::kGetParameter, static_cast<uint32_t>(index), instance);
    // The tolerance is relative above 1 and absolute below: 200 may come back up to 0.002 off, 0.5
    // up to 0.00001. Writing the test as a negated <= means a NaN from the module is reported too,
    // as every comparison with NaN is false.
    if (!failed(held) && !(std::fabs(ffMixedToFloat(held) - value) <= 1e-5f * std::max(1.0f, std::fabs(value))))
        std::fprintf(stderr, "ffgl-host: note: %s holds %s after --set %s\n", p.name.c_str(),
                     number(ffMixedToFloat(held)).c_str(), text.c_str());
}

}  // namespace host
