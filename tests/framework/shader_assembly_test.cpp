// The text transforms that turn an effect's GLSL into its main, pre and state programs.
#include "framework/ShaderAssembly.h"

#include "fx_shaders.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Counts occurrences that do not overlap, since each search resumes behind the last match. The
// part must not be empty: the search would then resume at the same place and never end.
size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// An input text and the exact text expected from substituteSafeMath. The same expected text also
// has to come out of a second pass.
struct SubstitutionCase {
    const char* in;
    const char* out;
};

// A name counts as a call only if it stands alone and an opening bracket follows. A letter,
// underscore or dot before it (inversesqrt, my_pow, v.pow) or more name characters behind it
// (powerCurve, pow2) leave it as it is.
TEST(SafeMathSubstitution, RoutesOnlyRealCallsOfTheBuiltIns) {
    // The log2 and log row guards the overlap of two names: log2 must become fxLog2, while log
    // followed by a bracket becomes fxLog. The nested rows show that arguments are substituted as
    // well as the outer call.
    const SubstitutionCase cases[] = {
        {"pow(a, b)", "fxPow(a, b)"},
        {"x = pow (a, b);", "x = fxPow (a, b);"},
        {"x = pow\t\t(a, b);", "x = fxPow\t\t(a, b);"},
        {"x = pow\n(a, b);", "x = pow\n(a, b);"},  // only blanks and tabs may stand before "("
        {"inversesqrt(x) + sqrt(x)", "inversesqrt(x) + fxSqrt(x)"},
        {"mySqrt(x) + powerCurve(x) + my_pow(x) + v.pow(x) + pow2(x)",
         "mySqrt(x) + powerCurve(x) + my_pow(x) + v.pow(x) + pow2(x)"},
        {"log2(x) + log(y) + log2 (z)", "fxLog2(x) + fxLog(y) + fxLog2 (z)"},
        {"smoothstep(0.0, 1.0, sqrt(normalize(v).x))", "fxSmoothstep(0.0, 1.0, fxSqrt(fxNormalize(v).x))"},
        {"atan(y, x)*atan(t)", "fxAtan(y, x)*fxAtan(t)"},
        {"sqrt(sqrt(x))", "fxSqrt(fxSqrt(x))"},
        {"float a = b * pow", "float a = b * pow"},      // a name at the very end of the text
        {"float a = b * pow  ", "float a = b * pow  "},  // blanks, then the end
        {"(pow(x,2.0))", "(fxPow(x,2.0))"},
        {"// a pow(er) word", "// a fxPow(er) word"},  // comments are text like any other
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        // The comparison covers the whole text, so lost blanks or tabs between name and bracket
        // would show up too.
        EXPECT_EQ(fx::substituteSafeMath(c.in), c.out);
        // Substituted names carry a capital letter: a second pass changes nothing.
        EXPECT_EQ(fx::substituteSafeMath(fx::substituteSafeMath(c.in)), c.out);
    }
}

// The search is for the literal text "void main()". A blank before or inside the brackets means no
// match, and a text without a match comes back unchanged.
TEST(MainRenaming, RenamesOnlyTheFirstExactSpelling) {
    EXPECT_EQ(fx::renameFirstMain("void main() {}\nvoid main() {}\n", "fxMainOrv"),
              "void fxMainOrv() {}\nvoid main() {}\n");
    EXPECT_EQ(fx::renameFirstMain("void main () {}", "fxMainOrv"), "void main () {}");
    EXPECT_EQ(fx::renameFirstMain("void main( ) {}", "fxMainOrv"), "void main( ) {}");
    EXPECT_EQ(fx::renameFirstMain("float f() { return 1.0; }", "fxMainOrv"), "float f() { return 1.0; }");
    EXPECT_EQ(fx::renameFirstMain("void main()", "fxUnusedMainOrv"), "void fxUnusedMainOrv()");
}

TEST(TextReplacement, ReplacesEveryOccurrenceAndContinuesBehindIt) {
    // Two adjacent matches are both replaced, so the search has to go on directly behind the first
    // one without skipping a character.
    EXPECT_EQ(fx::replaceAll("i_uvi_uv", "i_uv", "fxUV"), "fxUVfxUV");
    EXPECT_EQ(fx::replaceAll("ii_uv + my_i_uv_x", "i_uv", "fxUV"), "ifxUV + my_fxUV_x");
    EXPECT_EQ(fx::replaceAll("aaa", "a", "aa"), "aaaaaa");  // inserted text is not scanned again
    // An empty search text would match at every position, so it has to leave the text as it is.
    EXPECT_EQ(fx::replaceAll("abc", "", "x"), "abc");
}

// The decision is a plain text search, not a parse. The word inertia inside a comment is therefore
// enough to switch the generic inertia off.
TEST(GenericInertia, IsOnOnlyWhenTheCodeNamesNeitherTheBodyFieldNorInertia) {
    EXPECT_TRUE(fx::wantsGenericInertia("void main() { fragColor = vec4(1.0); }"));
    EXPECT_FALSE(fx::wantsGenericInertia("vec2 v = bodyVel(uv);"));
    EXPECT_FALSE(fx::wantsGenericInertia("// no inertia here\nvoid main() {}"));
    EXPECT_TRUE(fx::wantsGenericInertia("float k = Inertia;"));  // the search is case-sensitive
    EXPECT_TRUE(fx::wantsGenericInertia(""));
}

// Each piece exercises one transform: i_uv in a comment and in code, pow with a blank before its
// bracket, and a second main. With two mains it serves text comparison only and is not meant to be
// compiled.
const char* kEffect =
    "// reads i_uv\n"
    "void main() { fragColor = vec4(pow (texture(inputTexture, i_uv).rgb, vec3(2.0)), 1.0); }\n"
    "void main() {}\n";

// The offsets build on each other: the head is checked first, then the library right behind it,
// then the header one character after that. The early checks are ASSERTs because the later
// positions mean nothing if they fail.
TEST(MainProgramText, PutsThePiecesInOrderWithTheExactJoiningTexts) {
    fx::AssemblyFlags flags;
    flags.genericInertia = true;
    std::string text = fx::assembleMainText(kEffect, flags);

    const std::string head =
        "#define FX_GENERIC_INERTIA 1\n#define FX_MAKE_3D 0\n#define FX_MOTION_REVEAL 0\n#define FX_BRAND 0\n"
        "vec2 fxUV;\nvec2 fxUV0;\nuniform sampler2D revealField;\nuniform sampler2D inertiaField;\n"
        "uniform float fxInertiaPre;\n";
    ASSERT_EQ(text.compare(0, head.size(), head), 0) << text.substr(0, 300);

    // The safe-math library follows the head unchanged: its own calls stay built-in.
    const std::string library(fx_shaders::safe_math_glsl());
    ASSERT_EQ(text.compare(head.size(), library.size(), library), 0);
    // Had the substitution run over the library as well, this call would read fxPow and the search
    // would find nothing.
    EXPECT_NE(library.find("pow( max( x, 1e-30 ), y )"), std::string::npos);

    size_t header = text.find("// ---------------------------------------------------------------- OrvFX common");
    // The effect's comment says i_uv in the source. Finding it with fxUV shows that the coordinate
    // replacement also reaches comments.
    size_t effect = text.find("// reads fxUV");
    // The line break before the brace tells the wrapper's main from the effect's second main,
    // which has its brace on the same line.
    size_t wrapper = text.rfind("\nvoid main()\n{");
    ASSERT_NE(header, std::string::npos);
    ASSERT_NE(effect, std::string::npos);
    ASSERT_NE(wrapper, std::string::npos);
    EXPECT_EQ(header, head.size() + library.size() + 1);
    EXPECT_LT(header, effect);
    EXPECT_LT(effect, wrapper);
    EXPECT_EQ(text.substr(text.size() - 2), "}\n");

    // Only the first main of the effect is renamed; the second one stays (and would clash).
    EXPECT_EQ(count(text, "void fxMainOrv()"), 1u);
    // One line proves three transforms together: the renamed main, pow turned into fxPow with its
    // blank kept, and i_uv turned into fxUV.
    EXPECT_NE(text.find("void fxMainOrv() { fragColor = vec4(fxPow (texture(inputTexture, fxUV).rgb"),
              std::string::npos);
    EXPECT_NE(text.find("}\nvoid main() {}\n"), std::string::npos);
    // Every i_uv of the effect reads fxUV; the wrapper main keeps its own.
    EXPECT_EQ(text.find("i_uv", header), wrapper + text.substr(wrapper).find("i_uv"));
    // The wrapper main itself went through the substitution.
    EXPECT_EQ(text.find("smoothstep", wrapper), std::string::npos);
    EXPECT_NE(text.find("fxSmoothstep( 0.0015, 0.005, dl )", wrapper), std::string::npos);
}

// The effect text names no inertia, yet FX_GENERIC_INERTIA is written as 0. The digit comes from
// the flag alone, so the caller has to work out wantsGenericInertia itself.
TEST(MainProgramText, WritesEachFlagAsItsDigit) {
    fx::AssemblyFlags flags;
    flags.make3D = true;
    flags.brand = true;
    std::string text = fx::assembleMainText("void main() {}", flags);
    // rfind with position 0 can only match at the very start, so this is a test for a prefix.
    EXPECT_EQ(text.rfind("#define FX_GENERIC_INERTIA 0\n#define FX_MAKE_3D 1\n#define FX_MOTION_REVEAL 0\n"
                         "#define FX_BRAND 1\n",
                         0),
              0u);
}

// One of the two programs built beside the main one. The prelude and the main are the exact texts
// that the result must begin and end with.
struct SideProgram {
    const char* name;
    std::string (*assemble)(std::string_view);
    const char* prelude;
    const char* main;
};

TEST(SideProgramText, KeepsTheEffectsCoordinatesAndItsMainOutOfTheWay) {
    // The two rows differ in the define, the function called and the clamp: the pre program may
    // write negative values down to -65000, while the state program starts at 0.
    const SideProgram sides[] = {
        {"pre", fx::assemblePreText,
         "#define FX_PRE 1\nvec2 fxUV;\nvec2 fxUV0;\nuniform sampler2D revealField;\n",
         "\nvoid main() { fragColor = clamp( fxPre( i_uv / maxUV ), vec4( -65000.0 ), vec4( 65000.0 ) ); }\n"},
        {"state", fx::assembleStateText,
         "#define FX_STATE 1\nvec2 fxUV;\nvec2 fxUV0;\nuniform sampler2D revealField;\n",
         "\nvoid main() { fragColor = clamp( fxState( i_uv / maxUV ), vec4( 0.0 ), vec4( 65000.0 ) ); }\n"},
    };
    const std::string library(fx_shaders::safe_math_glsl());
    for (const auto& side : sides) {
        SCOPED_TRACE(side.name);
        std::string text = side.assemble(kEffect);
        const std::string prelude(side.prelude), sideMain(side.main);
        ASSERT_EQ(text.compare(0, prelude.size(), prelude), 0);
        ASSERT_EQ(text.compare(prelude.size(), library.size(), library), 0);
        // The subtraction below is unsigned. On a shorter text it would wrap round and substr
        // would throw, so the size is settled first.
        ASSERT_GE(text.size(), sideMain.size());
        EXPECT_EQ(text.substr(text.size() - sideMain.size()), sideMain);
        EXPECT_EQ(text.find("#define FX_GENERIC_INERTIA"), std::string::npos);
        // This does not collide with the renamed main, because fxUnusedMainOrv does not contain
        // fxMainOrv.
        EXPECT_EQ(text.find("fxMainOrv"), std::string::npos);
        EXPECT_EQ(count(text, "void fxUnusedMainOrv()"), 1u);
        EXPECT_NE(text.find("// reads i_uv\nvoid fxUnusedMainOrv() { fragColor = vec4(fxPow (texture(inputTexture, i_uv)"),
                  std::string::npos);
        // The prelude declares fxUV followed by a semicolon. Searching with the closing bracket
        // skips that declaration and would only hit a coordinate replaced in the effect.
        EXPECT_EQ(text.find("fxUV)"), std::string::npos);
    }
}

}  // namespace
