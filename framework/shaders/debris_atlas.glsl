// Debris atlas: a 32 x 32 tile per piece (12 columns, 8 rows). A piece born this frame takes a
// square of the effect's picture, one size in radius, around the spot it broke off; every other
// tile keeps what it had.
uniform sampler2D fxTex;
uniform sampler2D prevAtlas;
uniform sampler2D s0Tex;
uniform sampler2D s2Tex;
uniform float aspect;

void main()
{
    const vec2 tiles = vec2(12.0, 8.0);
    ivec2 tile = min(ivec2(floor(uv * tiles)), ivec2(11, 7));
    int i = 12 * tile.y + tile.x;
    vec4 s2 = texelFetch(s2Tex, ivec2(i, 0), 0);
    if (s2.z < 0.5) {
        fragColor = texelFetch(prevAtlas, ivec2(gl_FragCoord.xy), 0);
        return;
    }
    vec2 loc = fract(uv * tiles) * 2.0 - 1.0;
    vec2 centre = texelFetch(s0Tex, ivec2(i, 0), 0).xy;
    fragColor = texture(fxTex, centre + loc * s2.x * vec2(1.0 / aspect, 1.0));
}
