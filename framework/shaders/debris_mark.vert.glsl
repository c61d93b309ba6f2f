#version 410 core
// Debris mark pass's vertices: the quad once per screen tile of the draw viewport (instance
// x + y * tileGrid.x), at depth 1 where the tile lists pieces or shadows and off the view
// elsewhere, so that only listed tiles are rasterised.
layout(location = 1) in vec2 vUV;
uniform sampler2D tileTex, tileShadowsTex;  // the tile pass's lists
uniform ivec2 tileGrid;                     // tiles across and up
uniform vec2 viewSize;                      // the draw viewport, pixels
uniform int tileSide;                       // pixels

void main()
{
    ivec2 t = ivec2(gl_InstanceID % tileGrid.x, gl_InstanceID / tileGrid.x);
    uvec4 words = uvec4(texelFetch(tileTex, t, 0)) | uvec4(texelFetch(tileShadowsTex, t, 0));
    vec2 inView = (vec2(t) + vUV) * float(tileSide);  // pixels from the viewport's corner
    bool listed = (words.x | words.y | words.z | words.w) != 0u;
    gl_Position = listed ? vec4(inView / viewSize * 2.0 - 1.0, 1.0, 1.0) : vec4(-2.0, -2.0, 0.0, 1.0);
}
