/*
 * Builds complete fragment shader texts for the main, pre and state passes from one piece of
 * effect code. The effect's main() is renamed to make room for another, the shared header and the
 * new main are joined around the code, and calls to certain math built-ins are redirected to fx
 * versions. Flags or a prelude and the safe math text go in front, after that redirection, so they
 * are not rewritten themselves.
 */
#include "framework/ShaderAssembly.h"

#include "fx_shaders.h"

#include <array>

namespace fx {
namespace {

// The fixed joining texts, byte for byte.
namespace joining {
constexpr std::string_view kGenericInertia = "#define FX_GENERIC_INERTIA ";
// Every flag after the first begins with a newline, which ends the line of the flag before it; a
// #define needs a line of its own.
constexpr std::string_view kMake3D = "\n#define FX_MAKE_3D ";
constexpr std::string_view kMotionReveal = "\n#define FX_MOTION_REVEAL ";
constexpr std::string_view kBrand = "\n#define FX_BRAND ";
constexpr std::string_view kMainDeclarations =
    "\n"
    "vec2 fxUV;\n"
    "vec2 fxUV0;\n"
    "uniform sampler2D revealField;\n"
    "uniform sampler2D inertiaField;\n"
    "uniform float fxInertiaPre;\n";
constexpr std::string_view kPrePrelude =
    "#define FX_PRE 1\n"
    "vec2 fxUV;\n"
    "vec2 fxUV0;\n"
    "uniform sampler2D revealField;\n";
constexpr std::string_view kStatePrelude =
    "#define FX_STATE 1\n"
    "vec2 fxUV;\n"
    "vec2 fxUV0;\n"
    "uniform sampler2D revealField;\n";
// The pre pass may output negative values down to -65000, while the state pass below cuts them off
// at 0.
constexpr std::string_view kPreMain =
    "\nvoid main() { fragColor = clamp( fxPre( i_uv / maxUV ), vec4( -65000.0 ), vec4( 65000.0 ) ); }\n";
constexpr std::string_view kStateMain =
    "\nvoid main() { fragColor = clamp( fxState( i_uv / maxUV ), vec4( 0.0 ), vec4( 65000.0 ) ); }\n";
constexpr std::string_view kMainSignature = "void main()";
constexpr std::string_view kWrappedMainName = "fxMainOrv";
constexpr std::string_view kUnusedMainName = "fxUnusedMainOrv";
}  // namespace joining

struct SafeMathRule {
    std::string_view name;
    std::string_view replacement;
};
// Applied one after the other in this order: "log2" before "log", and every replacement carries a
// capital letter so no later rule matches it again.
constexpr std::array<SafeMathRule, 7> kSafeMathRules{{
    {"smoothstep", "fxSmoothstep"},
    {"normalize", "fxNormalize"},
    {"sqrt", "fxSqrt"},
    {"pow", "fxPow"},
    {"atan", "fxAtan"},
    {"log2", "fxLog2"},
    {"log", "fxLog"},
}};

// The dot counts as well, so a name that follows one, as in "a.pow(", is not taken for the
// built-in.
bool continuesIdentifier(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

// Accepts "pow(" and "pow (", but not "mypow(", where a letter comes before, nor "power(", where
// one follows. Only spaces and tabs may stand before the bracket.
bool isCallAt(std::string_view text, size_t start, size_t length) {
    if (start > 0 && continuesIdentifier(text[start - 1])) return false;
    size_t i = start + length;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    return i < text.size() && text[i] == '(';
}

std::string applyRule(std::string_view text, const SafeMathRule& rule) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    // Everything before this position is already in the output. In "a=pow(b)" the match at 2
    // copies "a=", adds "fxPow" and moves on to 5, and the tail "(b)" is appended after the loop.
    size_t done = 0;
    for (size_t at = text.find(rule.name); at != std::string_view::npos; at = text.find(rule.name, at)) {
        if (isCallAt(text, at, rule.name.size())) {
            out.append(text, done, at - done);
            out += rule.replacement;
            at += rule.name.size();
            done = at;
        } else {
            // Not a call: the search moves on by one character, and the text stays uncopied until
            // the next match or the end.
            ++at;
        }
    }
    out.append(text, done, std::string_view::npos);
    return out;
}

std::string flagLines(const AssemblyFlags& flags) {
    auto digit = [](bool on) { return on ? '1' : '0'; };
    std::string text;
    text += joining::kGenericInertia;
    text += digit(flags.genericInertia);
    text += joining::kMake3D;
    text += digit(flags.make3D);
    text += joining::kMotionReveal;
    text += digit(flags.motionReveal);
    text += joining::kBrand;
    text += digit(flags.brand);
    return text;
}

// Pre and state programs: the effect's code as given, its main() out of the way, every i_uv kept.
std::string assembleSideText(std::string_view effectCode, std::string_view prelude, std::string_view sideMain) {
    // Renamed rather than cut out, so the code still compiles as an ordinary function beside the
    // main() appended below.
    std::string code = renameFirstMain(std::string(effectCode), joining::kUnusedMainName);
    std::string joined;
    joined += fx_shaders::header_glsl();
    joined += code;
    joined += sideMain;
    std::string text(prelude);
    text += fx_shaders::safe_math_glsl();
    // Only the joined part is rewritten. The safe math text stays outside, so a built-in called
    // within it remains the built-in.
    text += substituteSafeMath(joined);
    return text;
}

}  // namespace

// A plain text search: either word counts even inside a comment or a longer name, and then turns
// the generic inertia off.
bool wantsGenericInertia(std::string_view effectCode) {
    return effectCode.find("bodyVel") == std::string_view::npos &&
           effectCode.find("inertia") == std::string_view::npos;
}

std::string renameFirstMain(std::string code, std::string_view newName) {
    // Only this exact spelling is found, and only its first occurrence; code without it comes back
    // unchanged.
    size_t at = code.find(joining::kMainSignature);
    if (at == std::string::npos) return code;
    std::string signature = "void ";
    signature += newName;
    signature += "()";
    code.replace(at, joining::kMainSignature.size(), signature);
    return code;
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    // An empty search text would match at every position, and the loop would not end.
    if (from.empty()) return text;
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text is not replaced again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string substituteSafeMath(std::string_view text) {
    std::string out(text);
    // Each rule works on the result of the one before, which is why the order of the table
    // matters.
    for (const auto& rule : kSafeMathRules) out = applyRule(out, rule);
    return out;
}

std::string assembleMainText(std::string_view effectCode, const AssemblyFlags& flags) {
    std::string code = renameFirstMain(std::string(effectCode), joining::kWrappedMainName);
    // Done before the header and wrapper are joined, so an i_uv in those keeps its name. It is a
    // plain text replacement, so "i_uv2" becomes "fxUV2" too.
    code = replaceAll(std::move(code), "i_uv", "fxUV");
    std::string joined;
    joined += fx_shaders::header_glsl();
    joined += code;
    joined += fx_shaders::wrapper_main_glsl();
    // The flags come first so that the #if tests in all the text after them can see the values.
    std::string text = flagLines(flags);
    text += joining::kMainDeclarations;
    text += fx_shaders::safe_math_glsl();
    text += substituteSafeMath(joined);
    return text;
}

std::string assemblePreText(std::string_view effectCode) {
    return assembleSideText(effectCode, joining::kPrePrelude, joining::kPreMain);
}

std::string assembleStateText(std::string_view effectCode) {
    return assembleSideText(effectCode, joining::kStatePrelude, joining::kStateMain);
}

}  // namespace fx
