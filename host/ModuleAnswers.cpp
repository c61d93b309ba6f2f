/*
 * Writes a module's description of itself as tab-separated text in which small differences stay
 * visible: refused and missing texts get a marker, and floats keep enough digits to be told apart.
 * ModuleClient does the asking. The identity lines are written before parameters() runs, so a
 * Failure thrown there leaves them in the output.
 */
#include "host/ModuleAnswers.h"

namespace host {
namespace {

// Keeps a refusal apart from an empty answer. The pointer belongs to `text`, which must outlive
// the print.
const char* answered(const std::string& text, bool refused) { return refused ? "(refused)" : text.c_str(); }

}  // namespace

void printModuleAnswers(const ModuleClient& module, std::FILE* out) {
    const PluginInfoStruct& pi = module.info();
    // The precisions limit how far the id and name are read, as these fixed-size fields need not
    // end in a zero.
    std::fprintf(out, "identity\t%.4s\t%.16s\tapi %u.%u\ttype %u\n", pi.PluginUniqueID, pi.PluginName,
                 pi.APIMajorVersion, pi.APIMinorVersion, pi.PluginType);
    if (const PluginExtendedInfoStruct* pe = module.extendedInfo()) {
        std::fprintf(out, "version\t%u.%u\tdescription \"%s\"\tabout \"%s\"\n", pe->PluginMajorVersion,
                     pe->PluginMinorVersion, pe->Description ? pe->Description : "",
                     pe->About ? pe->About : "");
    }
    const std::vector<Parameter> params = module.parameters();
    std::fprintf(out, "parameters\t%u\n", static_cast<unsigned>(params.size()));
    for (unsigned i = 0; i < params.size(); ++i) {
        const Parameter& p = params[i];
        std::fprintf(out, "%u\t%s\t\"%s\"\tgroup \"%s\"\ttype %u", i, p.name.c_str(),
                     answered(p.displayName, p.displayNameRefused), answered(p.group, p.groupRefused), p.type);
        // Nine significant digits are enough to tell any two floats apart: 0.1f prints as
        // 0.100000001.
        if (p.ranged) std::fprintf(out, "\trange %.9g..%.9g", p.min, p.max);
        if (p.textual())
            std::fprintf(out, "\tdefault \"%s\"", p.hasDefaultText ? p.defaultText.c_str() : "(none)");
        else
            std::fprintf(out, "\tdefault %.9g", p.defaultValue);
        if (p.type == ffgl::kTypeOption) {
            std::fprintf(out, "\toptions %u:", static_cast<unsigned>(p.options.size()));
            for (const ParameterOption& o : p.options)
                std::fprintf(out, " \"%s\"=%.9g", o.label.empty() ? "(none)" : o.label.c_str(), o.value);
        }
        std::fprintf(out, "\n");
    }
}

}  // namespace host
