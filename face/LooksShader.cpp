#include "face/LooksShader.h"

#include "face_shaders.h"

#include <string_view>

std::string faceLooksSource() {
    // GLSL wants every function defined before its first use: the declarations first, the looks
    // in the order of the Style list's documentation, the dispatching main last.
    const std::string_view parts[] = {
        face_shaders::looks_declarations_glsl(), face_shaders::look_surveillance_glsl(),
        face_shaders::look_eye_clone_glsl(),     face_shaders::look_circuit_glsl(),
        face_shaders::look_panels_glsl(),        face_shaders::look_eye_band_glsl(),
        face_shaders::look_measure_glsl(),       face_shaders::look_mesh_glsl(),
        face_shaders::look_feature_hack_glsl(),  face_shaders::look_flower_veil_glsl(),
        face_shaders::look_sablorne_glsl(),      face_shaders::looks_main_glsl(),
    };
    std::string code;
    for (std::string_view part : parts) {
        code += part;
        code += '\n';
    }
    return code;
}
