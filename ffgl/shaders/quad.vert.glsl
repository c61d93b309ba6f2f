#version 410 core
layout(location = 0) in vec2 vPosition;
layout(location = 1) in vec2 vUV;
uniform vec2 maxUV;
out vec2 i_uv;
void main()
{
    gl_Position = vec4(vPosition, 0.0, 1.0);
    i_uv = vUV * maxUV;
}
