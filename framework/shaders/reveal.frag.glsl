#version 410 core
// Reveal history: where 3 x 3 neighbourhoods changed, with a soft fading trail.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D curTex;
uniform sampler2D prevTex;
uniform sampler2D histTex;
uniform vec2 texel;
uniform float thr;
uniform float decay;
uniform float warm;

float lumaOf(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

float changed(vec2 q)
{
    vec4 cur = texture(curTex, q);
    vec4 prev = texture(prevTex, q);
    float d = max(abs(lumaOf(cur.rgb) - lumaOf(prev.rgb)), abs(cur.a - prev.a) * 0.8);
    return d >= thr ? 1.0 : 0.0;
}

void main()
{
    float n = 0.0;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i)
            n += changed(uv + vec2(float(i), float(j)) * texel);
    float raw = smoothstep(2.5, 5.0, n) * warm;
    float hb = 0.5 * texture(histTex, uv).r
             + 0.125 * (texture(histTex, uv + vec2(2.0 * texel.x, 0.0)).r
                      + texture(histTex, uv - vec2(2.0 * texel.x, 0.0)).r
                      + texture(histTex, uv + vec2(0.0, 2.0 * texel.y)).r
                      + texture(histTex, uv - vec2(0.0, 2.0 * texel.y)).r);
    float h = max(raw, hb * decay);
    fragColor = vec4(h, raw, 0.0, 1.0);
}
