#version 410 core
// The input frame, scaled to the readback target.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D inputTexture;
uniform vec2 maxUV;
void main()
{
    fragColor = texture(inputTexture, uv * maxUV);
}
