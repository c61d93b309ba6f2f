#include "face/LooksShader.h"

#include <cstdio>

namespace face {
namespace {

// lookOfStyle( style ): the first look for anything out of range, as the Style control clamps.
std::string dispatch() {
    std::string looks = "vec4 lookOfStyle( int style )\n{\n";
    for (size_t i = 1; i < kLooks.size(); ++i)
        looks += "    if ( style == " + std::to_string(i) + " ) return look" + std::string(kLooks[i].stem) + "();\n";
    looks += "    return look" + std::string(kLooks[0].stem) + "();\n}\n";
    return looks;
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
                  "#define LABEL_ATLAS_HEIGHT %d.0\n",
                  kMaxFaces, kMaxClones, kAtlasWidth, kAtlasRowHeight * kMaxFaces);
    return text;
}

std::string faceLooksSource() {
    // GLSL wants every function defined before its first use: the declarations first, the looks
    // in the order of the table, the dispatch and main last.
    return looksBody() + std::string(face_shaders::looks_main_glsl());
}

}  // namespace face
