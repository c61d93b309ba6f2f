#version 410 core
// Input stabilising: low-passes the alpha over time; big changes pass at once.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D inputTexture;
uniform sampler2D prevTex;
uniform float amin;
uniform float warm;

// Stored state stays finite: a texel holding NaN or infinity would spread to its neighbours.
vec4 finiteOrZero(vec4 v) { return any(isnan(v)) || any(isinf(v)) ? vec4(0.0) : v; }

void main()
{
    vec4 c = texture(inputTexture, uv);
    vec4 p = texture(prevTex, uv);
    float k = clamp(amin + smoothstep(0.1, 0.45, abs(c.a - p.a)), 0.0, 1.0);
    float a = warm > 0.5 ? mix(p.a, c.a, k) : c.a;
    vec3 straight = c.a > 0.02 ? c.rgb / c.a : (p.a > 0.001 ? p.rgb / p.a : vec3(0.0));
    fragColor = finiteOrZero(vec4(straight * a, a));
}
