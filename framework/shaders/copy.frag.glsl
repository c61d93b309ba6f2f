#version 410 core
// The visible part of the input, for the echo ring.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D inputTexture;
uniform vec2 maxUV;

void main()
{
    fragColor = texture(inputTexture, uv * maxUV);
}
