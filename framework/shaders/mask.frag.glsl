#version 410 core
// Field: r = person mask (2 x 2 supersample), a = luma of the premultiplied input.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D inputTexture;
uniform vec2 maxUV;
uniform vec2 fieldTexel;
uniform float maskMode;  // 0 alpha, 1 luma key, 2 full frame
uniform float lumaKey;

void maskSample(vec2 p, int mode, out float mask, out float lumaAlpha)
{
    vec4 c = texture(inputTexture, clamp(p, 0.0, 1.0) * maxUV);
    vec3 straight = c.a > 1e-4 ? c.rgb / c.a : vec3(0.0);
    float y = dot(straight, vec3(0.299, 0.587, 0.114));
    lumaAlpha = y * c.a;
    if (mode == 2)
        mask = 1.0;
    else if (mode == 1)
        mask = smoothstep(lumaKey - 0.04, lumaKey + 0.04, y) * step(1e-4, c.a);
    else
        mask = c.a;
}

// Stored state stays finite: a texel holding NaN or infinity would spread to its neighbours.
vec4 finiteOrZero(vec4 v) { return any(isnan(v)) || any(isinf(v)) ? vec4(0.0) : v; }

void main()
{
    int mode = int(maskMode + 0.5);
    vec2 o = fieldTexel * 0.25;
    float m0, m1, m2, m3, y0, y1, y2, y3;
    maskSample(uv + vec2(-o.x, -o.y), mode, m0, y0);
    maskSample(uv + vec2( o.x, -o.y), mode, m1, y1);
    maskSample(uv + vec2(-o.x,  o.y), mode, m2, y2);
    maskSample(uv + vec2( o.x,  o.y), mode, m3, y3);
    fragColor = finiteOrZero(vec4((m0 + m1 + m2 + m3) * 0.25, 0.0, 0.0, (y0 + y1 + y2 + y3) * 0.25));
}
