#version 410 core
// What the body-velocity flow tracks, made once per frame so that the flow's window reads each
// value once: at every texel, the spatial gradient of the signal (0.75 soft mask + 0.25 luma) and
// its change per second since the previous frame. The target is the field with `signalBorder`
// texels more on every side, where the field's edge texels repeat outwards as edge-clamped
// filtering repeats them; so a filtered read of this texture between texels gives what
// differencing the filtered signal there gives, at the borders too. 32-bit floats.
out vec4 fragColor;
uniform sampler2D fieldTex;  // this frame's smoothed field
uniform sampler2D physVTex;  // the spring field: b and a hold the previous frame's field g and a
uniform vec2 fieldTexel;
uniform float dt;
uniform int signalBorder;

ivec2 fieldTexelAt(ivec2 p) { return clamp(p, ivec2(0), textureSize(fieldTex, 0) - 1); }

float sig(ivec2 p)
{
    vec4 f = texelFetch(fieldTex, fieldTexelAt(p), 0);
    return 0.75 * f.g + 0.25 * f.a;
}

float previousSig(ivec2 p)
{
    vec4 v = texelFetch(physVTex, fieldTexelAt(p), 0);
    return 0.75 * v.b + 0.25 * v.a;
}

void main()
{
    vec2 e = fieldTexel;
    ivec2 p = ivec2(gl_FragCoord.xy) - ivec2(signalBorder);
    vec2 g = vec2((sig(p + ivec2(1, 0)) - sig(p - ivec2(1, 0))) / (2.0 * e.x),
                  (sig(p + ivec2(0, 1)) - sig(p - ivec2(0, 1))) / (2.0 * e.y));
    float t = (sig(p) - previousSig(p)) / dt;
    fragColor = vec4(g, t, 0.0);
}
