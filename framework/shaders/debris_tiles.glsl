// Debris tile pass, one texel per screen tile of tileSide x tileSide pixels of the draw pass, in
// two tables: the bit set of the pieces whose coverage can reach the tile (fragColor) and of those
// whose floor shadow can be above zero there (shadowWords), piece 24k + b as bit b of channel k
// (24 bits are exact in a float). Dead pieces are in neither; a piece whose view is not finite is
// in both everywhere (the draw's tests cannot rule it out). Run twice: for coarse tiles testing
// every piece, then for the draw's tiles testing only the pieces their coarse tile lists in
// either table (a tile inside a coarse one meets no piece the coarse one does not), which keeps
// the pass cheap although it has few pixels to share out.
layout(location = 1) out vec4 shadowWords;
uniform vec2 drawSize;               // the draw pass's viewport, pixels
uniform int tileSide;                // pixels
uniform sampler2D coarseTex;         // the coarse tiles' lists, when coarseRatio > 0
uniform sampler2D coarseShadowsTex;  // and their shadow lists
uniform int coarseRatio;             // tiles across one coarse tile; 0: test every piece

// The largest exponent of exp(-x) that is not zero in 32-bit floats (e^-104 is below the
// smallest subnormal), with room to spare.
const float SHADOW_EXPONENT_ZERO = 110.0;

// Distance from x to the interval lo..hi.
float outside(float x, float lo, float hi) { return max(max(lo - x, x - hi), 0.0); }

// Whether piece i's coverage (body) and its floor shadow (shadow) can reach the tile lo..hi.
void pieceTouches(int i, vec2 lo, vec2 hi, out bool body, out bool shadow)
{
    body = true;
    shadow = true;
    ivec2 texel = ivec2(i, 0);
    vec4 s0 = texelFetch(s0Tex, texel, 0);
    vec4 s1 = texelFetch(s1Tex, texel, 0);
    vec4 s2 = texelFetch(s2Tex, texel, 0);
    vec4 s3 = texelFetch(s3Tex, texel, 0);
    float life = s1.x;
    PieceView v = pieceView(s0, s2, s3);
    if (!isFinite(vec4(v.cp, v.ext, v.sz0)) || !isFinite(s0) || !isFinite(s1)) return;
    body = shadow = false;
    if (life <= 0.0) return;  // neither drawn nor shading the floor
    // Where the draw looks (v.ext about v.cp) and the piece's coverage can be above its threshold;
    // where its phase or tilt is not a number, its coverage is not one anywhere the draw looks.
    vec3 disc = isFinite(s2) && isFinite(s3) ? coverageDisc(v, life, s2.y) : vec3(v.cp, v.ext);
    vec2 d = vec2(outside(v.cp.x, lo.x, hi.x), outside(v.cp.y, lo.y, hi.y));
    vec2 dc = vec2(outside(disc.x, lo.x, hi.x), outside(disc.y, lo.y, hi.y));
    body = length(d) <= v.ext * 1.001 + 1e-6 && length(dc) <= disc.z * 1.001 + 1e-6;
    // The floor shadow: rows below FLOOR_ROWS, pieces near the floor and alive.
    if (!(shadowHeight(s0) < 0.2) || lo.y >= FLOOR_ROWS || life < 0.001) return;
    float dx = outside(v.cp.x, lo.x, hi.x);
    float dy = outside(0.03, lo.y, min(hi.y, FLOOR_ROWS)) * 5.0;
    shadow = (dx * dx + dy * dy) / shadowSpread(v) <= SHADOW_EXPONENT_ZERO;
}

void main()
{
    ivec2 t = ivec2(gl_FragCoord.xy);
    // The tile's pixels in P space, a pixel wider on every side for rounding.
    vec2 pixel = 1.0 / drawSize;
    vec2 lo = (vec2(t * tileSide) / drawSize - pixel) * vec2(aspect, 1.0);
    vec2 hi = (vec2(t * tileSide + tileSide) / drawSize + pixel) * vec2(aspect, 1.0);
    uvec4 left = uvec4(0xFFFFFFu);
    if (coarseRatio > 0) {
        ivec2 coarse = t / coarseRatio;
        left = uvec4(texelFetch(coarseTex, coarse, 0)) | uvec4(texelFetch(coarseShadowsTex, coarse, 0));
    }
    uvec4 bodies = uvec4(0u), shadows = uvec4(0u);
    for (int k = 0; k < 4; ++k)
        for (uint bits = left[k]; bits != 0u; bits &= bits - 1u) {
            int b = findLSB(bits);
            bool body, shadow;
            pieceTouches(24 * k + b, lo, hi, body, shadow);
            if (body) bodies[k] |= 1u << uint(b);
            if (shadow) shadows[k] |= 1u << uint(b);
        }
    fragColor = vec4(bodies);
    shadowWords = vec4(shadows);
}
