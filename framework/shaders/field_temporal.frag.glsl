#version 410 core
// Field smoothing over time, per channel; big changes pass at once.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D curTex;
uniform sampler2D prevTex;
uniform float amin;
uniform float warm;

// Stored state stays finite: a texel holding NaN or infinity would spread to its neighbours.
vec4 finiteOrZero(vec4 v) { return any(isnan(v)) || any(isinf(v)) ? vec4(0.0) : v; }

void main()
{
    vec4 c = texture(curTex, uv);
    vec4 p = texture(prevTex, uv);
    vec4 a = clamp(amin + smoothstep(vec4(0.06), vec4(0.35), abs(c - p)), 0.0, 1.0);
    fragColor = finiteOrZero(warm > 0.5 ? mix(p, c, a) : c);
}
