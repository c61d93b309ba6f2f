// What the debris draw and the passes around it share: the tile table's lists and how the
// pieces' layers and the effect's picture make the frame's output.
uniform sampler2D fxTex;     // effect capture
uniform sampler2D tileTex;         // the tile pass's lists: pieces whose coverage can reach the tile
uniform sampler2D tileShadowsTex;  // and pieces whose floor shadow can
uniform ivec2 tileGrid;      // tiles across and up; 0 x 0: no table, every piece
uniform ivec2 drawOrigin;    // the draw viewport's lower left corner, pixels

ivec2 pixelTile() { return clamp((ivec2(gl_FragCoord.xy) - drawOrigin) / DEBRIS_TILE, ivec2(0), tileGrid - 1); }

// The pieces whose coverage can reach this pixel's tile: piece 24k + b is bit b of word k.
uvec4 tilePieces()
{
    if (tileGrid.x <= 0 || tileGrid.y <= 0) return uvec4(0xFFFFFFu);
    return uvec4(texelFetch(tileTex, pixelTile(), 0));
}

// The pieces whose coverage or floor shadow can reach it.
uvec4 tilePiecesAndShadows()
{
    if (tileGrid.x <= 0 || tileGrid.y <= 0) return uvec4(0xFFFFFFu);
    ivec2 t = pixelTile();
    return uvec4(texelFetch(tileTex, t, 0)) | uvec4(texelFetch(tileShadowsTex, t, 0));
}

bool listsPieces(uvec4 words) { return (words.x | words.y | words.z | words.w) != 0u; }

// The lowest piece of a list that is not empty, taken off it.
int nextPiece(inout uvec4 left)
{
    int i;
    if (left.x != 0u) {
        i = findLSB(left.x);
        left.x &= left.x - 1u;
    } else if (left.y != 0u) {
        i = 24 + findLSB(left.y);
        left.y &= left.y - 1u;
    } else if (left.z != 0u) {
        i = 48 + findLSB(left.z);
        left.z &= left.z - 1u;
    } else {
        i = 72 + findLSB(left.w);
        left.w &= left.w - 1u;
    }
    return i;
}

// The pixel's accumulators: premultiplied layers in front of and behind the effect, the glow
// added in front and behind, and the floor shadow.
vec4 front, back;
vec3 glowF, glowB;
float floorShadow;

void noPieces()
{
    front = vec4(0.0);
    back = vec4(0.0);
    glowF = vec3(0.0);
    glowB = vec3(0.0);
    floorShadow = 0.0;
}

// The frame's output from the effect's picture f and the accumulators.
vec4 composite(vec4 f)
{
    vec4 gB = vec4(glowB, clamp(max(glowB.r, max(glowB.g, glowB.b)), 0.0, 1.0));
    vec4 gF = vec4(glowF, clamp(max(glowF.r, max(glowF.g, glowF.b)), 0.0, 1.0));
    vec4 behind = back + gB * (1.0 - back.a);
    behind += vec4(0.0, 0.0, 0.0, floorShadow) * (1.0 - behind.a);
    vec4 res = f + behind * (1.0 - f.a);  // the effect covers what is behind it
    vec4 infront = front + gF * (1.0 - front.a);
    vec4 o = infront + res * (1.0 - infront.a);
    // The frame's final output gets the main pass's guard; where it is not finite, the effect's
    // own picture stands.
    if (!isFinite(o)) o = f;
    o.a = clamp(o.a, 0.0, 1.0);
    return vec4(clamp(o.rgb, vec3(0.0), vec3(o.a)), o.a);
}
