// Turns an effect's one GLSL text into the complete fragment texts of its main, pre and state
// programs: the effect's code wrapped with the assembly flags, the wrapper's declarations, the
// safe-math library, the shared header and a main() of the framework's own. Pure text work; the
// kit puts its preamble and the control uniforms in front of each result when it compiles it.
#pragma once

#include <string>
#include <string_view>

namespace fx {

// The preprocessor switches written into the main program (each as 0 or 1).
struct AssemblyFlags {
    bool genericInertia = false;  // FX_GENERIC_INERTIA
    bool make3D = false;          // FX_MAKE_3D
    bool motionReveal = false;    // FX_MOTION_REVEAL
    bool brand = false;           // FX_BRAND
};

// True when the effect code mentions neither "bodyVel" nor "inertia" anywhere (comments included):
// then the wrapper main displaces the effect by the body's spring field.
bool wantsGenericInertia(std::string_view effectCode);

// Replaces the first "void main()" (exactly that spelling) by "void <newName>()".
std::string renameFirstMain(std::string code, std::string_view newName);

// Replaces every occurrence of `from`, scanning left to right behind each replacement.
std::string replaceAll(std::string text, std::string_view from, std::string_view to);

// Routes calls of smoothstep, normalize, sqrt, pow, atan, log2 and log to their fx-prefixed safe
// versions: a name counts as a call when it does not continue an identifier or member access
// and the next character after blanks and tabs is "(".
std::string substituteSafeMath(std::string_view text);

// The complete texts (without the kit's preamble and declarations).
std::string assembleMainText(std::string_view effectCode, const AssemblyFlags& flags);
std::string assemblePreText(std::string_view effectCode);
std::string assembleStateText(std::string_view effectCode);

}  // namespace fx
