#version 410 core
// Draws a reduced-size render into the host's framebuffer; linear filtering scales it up.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D src;

void main()
{
    fragColor = texture(src, uv);
}
