#version 410 core
// Field: r = person mask (2 x 2 supersample), a = luma of the premultiplied input. Compiled with
// MOTION_HISTORY, the same four input samples also make the motion history at field resolution
// (second output): r history, g raw motion, b this frame's luma.
in vec2 uv;
layout(location = 0) out vec4 fragColor;
uniform sampler2D inputTexture;
uniform vec2 maxUV;
uniform vec2 fieldTexel;
uniform float maskMode;  // 0 alpha, 1 luma key, 2 full frame
uniform float lumaKey;
#ifdef MOTION_HISTORY
layout(location = 1) out vec4 motionOut;
uniform sampler2D prevTex;  // the motion history's previous frame
uniform float sens;
uniform float decay;
uniform float warm;
#endif

// lumaAlpha: the straight colour's luma times alpha; luma: the premultiplied colour's luma.
void maskSample(vec2 p, int mode, out float mask, out float lumaAlpha, out float luma)
{
    vec4 c = texture(inputTexture, clamp(p, 0.0, 1.0) * maxUV);
    luma = dot(c.rgb, vec3(0.299, 0.587, 0.114));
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

#ifdef MOTION_HISTORY
vec4 motionHistory(float lc)
{
    vec4 p = texture(prevTex, uv);
    float thr = mix(0.14, 0.012, sens);
    float raw = smoothstep(thr, thr * 2.5 + 0.02, abs(lc - p.b)) * warm;
    float nb = 0.25 * (texture(prevTex, uv + vec2(fieldTexel.x, 0.0)).r
                     + texture(prevTex, uv - vec2(fieldTexel.x, 0.0)).r
                     + texture(prevTex, uv + vec2(0.0, fieldTexel.y)).r
                     + texture(prevTex, uv - vec2(0.0, fieldTexel.y)).r);
    float hist = max(raw, mix(p.r, nb, 0.5) * decay);
    return finiteOrZero(vec4(hist, raw, lc, 1.0));
}
#endif

void main()
{
    int mode = int(maskMode + 0.5);
    vec2 o = fieldTexel * 0.25;
    float m0, m1, m2, m3, y0, y1, y2, y3, l0, l1, l2, l3;
    maskSample(uv + vec2(-o.x, -o.y), mode, m0, y0, l0);
    maskSample(uv + vec2( o.x, -o.y), mode, m1, y1, l1);
    maskSample(uv + vec2(-o.x,  o.y), mode, m2, y2, l2);
    maskSample(uv + vec2( o.x,  o.y), mode, m3, y3, l3);
    fragColor = finiteOrZero(vec4((m0 + m1 + m2 + m3) * 0.25, 0.0, 0.0, (y0 + y1 + y2 + y3) * 0.25));
#ifdef MOTION_HISTORY
    motionOut = motionHistory(0.25 * (l0 + l1 + l2 + l3));
#endif
}
