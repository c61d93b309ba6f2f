#include "face/LooksShader.h"

#include <cstdio>

namespace face {
namespace {

// lookOfStyle( style ), lookReaches( style, i, lo, hi, out hides ) (hides: whether face slot i's
// drawing covers all of lo..hi, false for a look that never hides) and lookParts( style, i, lo,
// hi ) (no parts for a look without): the first look for anything out of range, as the Style
// control clamps. A program built for one look (LOOK_VARIANT, its index in the table; a main
// program's MAIN_VARIANT) calls that look whatever the style, so the others are left out of it.
std::string dispatch() {
    // What lookReaches returns for a look (with hides set when the look can hide).
    const auto reach = [](const Look& look) {
        const std::string stem(look.stem);
        return look.hides() ? "reachHides" + stem + "( i, lo, hi, hides );\n" : "reach" + stem + "( i, lo, hi );\n";
    };
    const std::string reachesHead = "bool lookReaches( int style, int i, vec2 lo, vec2 hi, out bool hides )\n{\n    hides = false;\n";
    // The three functions of one look, whatever the style.
    const auto ofLook = [&](const Look& look) {
        const std::string stem(look.stem);
        return "vec4 lookOfStyle( int style ) { return look" + stem + "(); }\n" + reachesHead + "    return " +
               reach(look) + "}\nuvec3 lookParts( int style, int i, vec2 lo, vec2 hi ) { return " +
               (look.parts() ? "parts" + stem + "( i, lo, hi )" : std::string("uvec3( 0u )")) + "; }\n";
    };
    std::string code = "#if defined( MAIN_VARIANT ) && !defined( LOOK_VARIANT )\n#define LOOK_VARIANT MAIN_VARIANT\n#endif\n"
                       "#if defined( LOOK_VARIANT )\n";
    for (size_t i = 1; i < std::size(kLooks); ++i)
        code += (i == 1 ? "#if" : "#elif") + std::string(" LOOK_VARIANT == ") + std::to_string(i) + "\n" + ofLook(kLooks[i]);
    code += "#else\n" + ofLook(kLooks[0]) + "#endif\n#else\n";
    // One program for every look: each function picks the look by style.
    std::string looks = "vec4 lookOfStyle( int style )\n{\n";
    std::string reaches = reachesHead;
    std::string parts = "uvec3 lookParts( int style, int i, vec2 lo, vec2 hi )\n{\n";
    for (size_t i = 1; i < std::size(kLooks); ++i) {
        const std::string stem(kLooks[i].stem), style = "    if ( style == " + std::to_string(i) + " ) return ";
        looks += style + "look" + stem + "();\n";
        reaches += style + reach(kLooks[i]);
        if (kLooks[i].parts()) parts += style + "parts" + stem + "( i, lo, hi );\n";
    }
    const std::string first(kLooks[0].stem);
    looks += "    return look" + first + "();\n}\n";
    reaches += "    return " + reach(kLooks[0]) + "}\n";
    parts += kLooks[0].parts() ? "    return parts" + first + "( i, lo, hi );\n}\n" : "    return uvec3( 0u );\n}\n";
    return code + looks + reaches + parts + "#endif\n";
}

// The declarations, every look and the dispatch.
std::string looksBody() {
    std::string code(face_shaders::looks_declarations_glsl());
    code += '\n';
    for (const Look& look : kLooks) {
        if (!look.code) continue;
        code += look.code();
        code += '\n';
    }
    return code + dispatch();
}

// fxPre( uv ): the pre pass of the look Style chooses, and for a look without one that of the
// first look with one (it does not read it). A constant in that place for the other looks made
// Mesa's software renderer leak driver memory (LeakSanitizer, Sablorne's frames). Nothing when no
// look has a pre pass.
std::string prePass() {
    std::vector<size_t> looks;
    for (size_t i = 0; i < std::size(kLooks); ++i)
        if (kLooks[i].prePass()) looks.push_back(i);
    if (looks.empty()) return std::string();
    const auto pre = [](size_t i) { return "pre" + std::string(kLooks[i].stem) + "( uv );\n"; };
    std::string code = "vec4 fxPre( vec2 uv )\n{\n";
    if (looks.size() > 1) code += "    int style = int( Style + 0.5 );\n";
    for (size_t k = 1; k < looks.size(); ++k)
        code += "    if ( style == " + std::to_string(looks[k]) + " ) return " + pre(looks[k]);
    return code + "    return " + pre(looks[0]) + "}\n";
}

}  // namespace

std::vector<std::string> lookNames() {
    std::vector<std::string> names;
    for (const Look& look : kLooks) names.emplace_back(look.name);
    return names;
}

std::string looksConstants() {
    char text[256];
    std::snprintf(text, sizeof text,
                  "#define MAXF %d\n#define MAX_CLONES %d\n#define LABEL_ATLAS_WIDTH %d.0\n"
                  "#define LABEL_ATLAS_HEIGHT %d.0\n#define TILE_SIZE %d\n",
                  kMaxFaces, kMaxClones, kAtlasWidth, kAtlasRowHeight * kMaxFaces, kTileSize);
    return text;
}

std::string faceLooksSource(TileCulling culling) {
    // GLSL wants every function defined before its first use: the declarations first, the looks
    // in the order of the table, the dispatch and main last.
    std::string code = culling.on ? std::string() : "#define LOOKS_UNCULLED 1\n";
    code += looksBody();
    code += face_shaders::looks_main_glsl();
    return code + prePass();
}

std::string tileTableSource(int look) {
    std::string code = look >= 0 ? "#define LOOK_VARIANT " + std::to_string(look) + "\n" : std::string();
    return code + looksBody() + std::string(face_shaders::looks_tiles_glsl());
}

}  // namespace face
