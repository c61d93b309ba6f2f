#include "host/ModuleAnswers.h"

#include <string>

namespace host {
namespace {

bool failed(FFMixed m) { return m.UIntValue == ffgl::kFailure; }

std::string stringQuery(PlugMainFunction plugMain, uint32_t code, uint32_t index) {
    char buffer[256] = {};
    GetStringStruct request{index, {buffer, sizeof buffer - 1}};
    if (failed(plugMain(code, ffMixedPointer(&request), nullptr))) return "(refused)";
    return buffer;
}

const char* text(FFMixed m) {
    return !failed(m) && m.PointerValue ? static_cast<const char*>(m.PointerValue) : "(none)";
}

}  // namespace

void printModuleAnswers(PlugMainFunction plugMain, std::FILE* out) {
    auto call = [&](uint32_t code, FFMixed input) { return plugMain(code, input, nullptr); };
    FFMixed info = call(ffgl::kGetInfo, ffMixedUInt(0));
    if (failed(info) || !info.PointerValue) throw Failure("the module gave no plugin info");
    const auto* pi = static_cast<const PluginInfoStruct*>(info.PointerValue);
    std::fprintf(out, "identity\t%.4s\t%.16s\tapi %u.%u\ttype %u\n", pi->PluginUniqueID, pi->PluginName,
                 pi->APIMajorVersion, pi->APIMinorVersion, pi->PluginType);
    FFMixed ext = call(ffgl::kGetExtendedInfo, ffMixedUInt(0));
    if (const auto* pe = failed(ext) ? nullptr : static_cast<const PluginExtendedInfoStruct*>(ext.PointerValue)) {
        std::fprintf(out, "version\t%u.%u\tdescription \"%s\"\tabout \"%s\"\n", pe->PluginMajorVersion,
                     pe->PluginMinorVersion, pe->Description ? pe->Description : "",
                     pe->About ? pe->About : "");
    }
    FFMixed count = call(ffgl::kGetNumParameters, ffMixedUInt(0));
    if (failed(count)) throw Failure("the module failed to report its parameter count");
    std::fprintf(out, "parameters\t%u\n", count.UIntValue);
    for (uint32_t i = 0; i < count.UIntValue; ++i) {
        FFMixed name = call(ffgl::kGetParameterName, ffMixedUInt(i));
        if (failed(name) || !name.PointerValue) throw Failure("parameter " + std::to_string(i) + " has no name");
        const uint32_t type = call(ffgl::kGetParameterType, ffMixedUInt(i)).UIntValue;
        GetRangeStruct range{i, {0.0f, 1.0f}};
        const bool ranged = !failed(call(ffgl::kGetRange, ffMixedPointer(&range)));
        FFMixed def = call(ffgl::kGetParameterDefault, ffMixedUInt(i));
        std::fprintf(out, "%u\t%s\t\"%s\"\tgroup \"%s\"\ttype %u", i, static_cast<const char*>(name.PointerValue),
                     stringQuery(plugMain, ffgl::kGetParameterDisplayName, i).c_str(),
                     stringQuery(plugMain, ffgl::kGetParameterGroup, i).c_str(), type);
        if (ranged) std::fprintf(out, "\trange %.9g..%.9g", range.range.min, range.range.max);
        if (type == ffgl::kTypeText || type == ffgl::kTypeFile)
            std::fprintf(out, "\tdefault \"%s\"", text(def));
        else
            std::fprintf(out, "\tdefault %.9g", ffMixedToFloat(def));
        if (type == ffgl::kTypeOption) {
            const uint32_t n = call(ffgl::kGetNumParameterElements, ffMixedUInt(i)).UIntValue;
            std::fprintf(out, "\toptions %u:", n);
            for (uint32_t e = 0; e < n && e < 4096; ++e) {
                GetParameterElementStruct request{i, e};
                const char* label = text(call(ffgl::kGetParameterElementName, ffMixedPointer(&request)));
                std::fprintf(out, " \"%s\"=%.9g", label,
                             ffMixedToFloat(call(ffgl::kGetParameterElementValue, ffMixedPointer(&request))));
            }
        }
        std::fprintf(out, "\n");
    }
}

}  // namespace host
