#version 410 core
#extension GL_GOOGLE_include_directive : require
// Input stabilising: low-passes the alpha over time; big changes pass at once.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D inputTexture;
uniform sampler2D prevTex;
uniform float amin;
uniform float warm;

#include "finite_or_zero.glsl"

void main()
{
    vec4 c = texture(inputTexture, uv);
    vec4 p = texture(prevTex, uv);
    float k = clamp(amin + smoothstep(0.1, 0.45, abs(c.a - p.a)), 0.0, 1.0);
    float a = warm > 0.5 ? mix(p.a, c.a, k) : c.a;
    vec3 straight = c.a > 0.02 ? c.rgb / c.a : (p.a > 0.001 ? p.rgb / p.a : vec3(0.0));
    fragColor = finiteOrZero(vec4(straight * a, a));
}
