#version 410 core
// One axis of the two separable Gaussians: g = small (sigma 2 texels), b = large (about 12).
// The horizontal pass blurs r into g and b; the vertical pass blurs g and b further.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D src;
uniform vec2 dir;
uniform float passIndex;  // 0 horizontal, 1 vertical

void main()
{
    vec4 c = texture(src, uv);
    bool vertical = passIndex > 0.5;

    float small = 0.0, smallWeight = 0.0;
    for (int i = -4; i <= 4; ++i) {
        float w = exp(-float(i * i) / 8.0);
        vec4 t = texture(src, uv + dir * float(i));
        small += w * (vertical ? t.g : t.r);
        smallWeight += w;
    }

    float large = 0.0, largeWeight = 0.0;
    for (int i = -7; i <= 7; ++i) {
        float w = exp(-float(i * i) / 32.0);
        vec4 t = texture(src, uv + dir * float(3 * i));
        large += w * (vertical ? t.b : t.r);
        largeWeight += w;
    }

    fragColor = vec4(c.r, small / smallWeight, large / largeWeight, c.a);
}
