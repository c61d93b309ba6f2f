#version 410 core
#extension GL_GOOGLE_include_directive : require
// Body velocity (Lucas-Kanade flow on the soft mask) and a damped spring per texel driven by
// the body's acceleration. One pass writes both: the physics field (velocity and displacement)
// and the spring field (spring velocity, and the soft mask and luma the next frame's flow starts from).
in vec2 uv;
layout(location = 0) out vec4 physicsOut;
layout(location = 1) out vec4 springOut;
uniform sampler2D fieldTex;
uniform sampler2D physTex;
uniform sampler2D physVTex;
uniform vec2 fieldTexel;
uniform float dt;
uniform float warm;
uniform float inertia;

#ifdef FLOW_FROM_FIELD
// The flow's inputs differenced from the filtered field at every tap (six reads a tap): the
// reference the prepared signal is checked against.
float sig(vec2 q)
{
    vec4 f = texture(fieldTex, q);
    return 0.75 * f.g + 0.25 * f.a;
}

float previousSig(vec2 q)
{
    vec4 v = texture(physVTex, q);
    return 0.75 * v.b + 0.25 * v.a;
}

void flowInputs(int i, int j, out vec2 g, out float t)
{
    vec2 e = fieldTexel;
    vec2 q = uv + vec2(float(i), float(j)) * e * 1.5;
    g = vec2((sig(q + vec2(e.x, 0.0)) - sig(q - vec2(e.x, 0.0))) / (2.0 * e.x),
             (sig(q + vec2(0.0, e.y)) - sig(q - vec2(0.0, e.y))) / (2.0 * e.y));
    t = (sig(q) - previousSig(q)) / dt;
}
#else
// The signal's gradient (rg) and change per second (b), prepared once per frame with a border of
// `signalBorder` texels (flow_signal.frag.glsl); one filtered read a tap.
uniform sampler2D flowSignal;
uniform int signalBorder;

void flowInputs(int i, int j, out vec2 g, out float t)
{
    vec2 at = gl_FragCoord.xy + float(signalBorder) + vec2(float(i), float(j)) * 1.5;
    vec3 s = texture(flowSignal, at / vec2(textureSize(flowSignal, 0))).rgb;
    g = s.rg;
    t = s.b;
}
#endif

#include "finite_or_zero.glsl"

void main()
{
    vec2 e = fieldTexel;
    vec4 F = texture(fieldTex, uv);
    vec4 Pp = texture(physTex, uv);
    vec4 Vp = texture(physVTex, uv);

    float Sxx = 0.0, Sxy = 0.0, Syy = 0.0, Sxt = 0.0, Syt = 0.0;
    for (int j = -2; j <= 2; ++j) {
        for (int i = -2; i <= 2; ++i) {
            vec2 g;
            float t;
            flowInputs(i, j, g, t);
            float w = exp(-float(i * i + j * j) * 0.25);
            Sxx += g.x * g.x * w;
            Sxy += g.x * g.y * w;
            Syy += g.y * g.y * w;
            Sxt += g.x * t * w;
            Syt += g.y * t * w;
        }
    }
    float tr = Sxx + Syy;
    float lambda = 0.02 * tr + 0.001;
    float det = (Sxx + lambda) * (Syy + lambda) - Sxy * Sxy;
    vec2 vn = -vec2((Syy + lambda) * Sxt - Sxy * Syt, (Sxx + lambda) * Syt - Sxy * Sxt) / max(det, 1e-6);
    vn = clamp(vn, -4.0, 4.0);
    vn *= smoothstep(0.03, 0.09, length(vn));
    float c = smoothstep(20.0, 200.0, tr) * warm;

    vec2 nbr = vec2(0.0);
    float nbrWeight = 0.0;
    for (int k = 0; k < 8; ++k) {
        float a = 6.2831853 * float(k) / 8.0;
        vec2 q = uv + vec2(cos(a), sin(a)) * e * 2.5;
        float m = 0.3 + texture(fieldTex, q).g;
        nbr += m * texture(physTex, q).rg;
        nbrWeight += m;
    }
    nbr /= nbrWeight;

    float inside = smoothstep(0.3, 0.7, F.g);
    float keep = exp(-dt * mix(4.0, 1.5, inside));
    vec2 vel = mix(mix(nbr, Pp.rg, 0.35) * keep, vn, 0.6 * c) * warm;
    vec2 acc = clamp((vel - Pp.rg) / dt, -6.0, 6.0);

    const float k = 101.0;
    float damping = 2.0 * 0.35 * sqrt(k);
    vec2 sv = Vp.rg + (-k * Pp.ba - damping * Vp.rg - acc * 3.0 * inertia) * dt;
    vec2 D = clamp(Pp.ba + sv * dt, -0.08, 0.08);

    physicsOut = finiteOrZero(vec4(vel, D * warm));
    springOut = finiteOrZero(vec4(sv * warm, F.g, F.a));
}
