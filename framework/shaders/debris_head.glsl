#version 410 core
// Opens every debris program: the quad's uv in, one colour out, and the pieces' hash.
in vec2 uv;
layout(location = 0) out vec4 fragColor;

float h21(vec2 p)
{
    vec2 q = fract(p * vec2(123.34, 456.21));
    q += dot(q, q + 45.32);
    return fract(q.x * q.y);
}

bool isFinite(vec4 v) { return !any(isnan(v)) && !any(isinf(v)); }
