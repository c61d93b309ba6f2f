#include "face/LooksShader.h"

#include <cstdio>

namespace face {
namespace {

// lookOfStyle( style ), lookReaches( style, i, lo, hi ), lookParts( style, i, lo, hi ) (no parts for
// a look without) and lookHides( style, i, lo, hi ) (false for a look that never hides): the first
// look for anything out of range, as the Style control clamps. A main program built for one look (MAIN_VARIANT, its index
// in the table) calls that look whatever the style, so the others are left out of it.
std::string dispatch() {
    std::string variants = "#if defined( MAIN_VARIANT )\n";
    std::string looks = "vec4 lookOfStyle( int style )\n{\n";
    std::string reaches = "bool lookReaches( int style, int i, vec2 lo, vec2 hi )\n{\n";
    std::string parts = "uvec3 lookParts( int style, int i, vec2 lo, vec2 hi )\n{\n";
    std::string hides = "bool lookHides( int style, int i, vec2 lo, vec2 hi )\n{\n";
    for (size_t i = 1; i < kLooks.size(); ++i) {
        const std::string stem(kLooks[i].stem), style = "    if ( style == " + std::to_string(i) + " ) return ";
        variants += (i == 1 ? "#if" : "#elif") + std::string(" MAIN_VARIANT == ") + std::to_string(i) +
                    "\nvec4 lookOfStyle( int style ) { return look" + stem + "(); }\n";
        looks += style + "look" + stem + "();\n";
        reaches += style + "reach" + stem + "( i, lo, hi );\n";
        if (kLooks[i].parts) parts += style + "parts" + stem + "( i, lo, hi );\n";
        if (kLooks[i].hides) hides += style + "hides" + stem + "( i, lo, hi );\n";
    }
    const std::string first(kLooks[0].stem);
    variants += "#else\nvec4 lookOfStyle( int style ) { return look" + first + "(); }\n#endif\n#else\n";
    looks += "    return look" + first + "();\n}\n";
    reaches += "    return reach" + first + "( i, lo, hi );\n}\n";
    parts += kLooks[0].parts ? "    return parts" + first + "( i, lo, hi );\n}\n" : "    return uvec3( 0u );\n}\n";
    hides += kLooks[0].hides ? "    return hides" + first + "( i, lo, hi );\n}\n" : "    return false;\n}\n";
    return variants + looks + "#endif\n" + reaches + parts + hides;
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
    return code;
}

std::string tileTableSource() { return looksBody() + std::string(face_shaders::looks_tiles_glsl()); }

}  // namespace face
