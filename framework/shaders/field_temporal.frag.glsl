#version 410 core
#extension GL_GOOGLE_include_directive : require
// Field smoothing over time, per channel; big changes pass at once.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D curTex;
uniform sampler2D prevTex;
uniform float amin;
uniform float warm;

#include "finite_or_zero.glsl"

void main()
{
    vec4 c = texture(curTex, uv);
    vec4 p = texture(prevTex, uv);
    vec4 a = clamp(amin + smoothstep(vec4(0.06), vec4(0.35), abs(c - p)), 0.0, 1.0);
    fragColor = finiteOrZero(warm > 0.5 ? mix(p, c, a) : c);
}
