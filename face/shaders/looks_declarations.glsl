// ---------------------------------------------------------------- face looks
// The face effect's own code after the face-slot declarations: the palettes, the hex glyphs, the per-pixel
// set-up shared by every look, and the screen-tile table the looks' loops over faces read.

// LOOKS_UNCULLED (defined in front of this code) gives the plain loops over every face slot
// without the early bounds: the reference that culled frames equal byte for byte.
#ifdef LOOKS_UNCULLED
const bool looksCulled = false;
#else
const bool looksCulled = true;
#endif

// Four palettes of four colours: tint dark, tint light, accent, label text.
const int SP[16] = int[16](
    0x080606, 0xd8cccc, 0xff1a1a, 0x140000,    // Surveillance Red
    0x001405, 0x6aff8a, 0x19ff4a, 0x001405,    // Terminal Green
    0x00101a, 0x7fe8ff, 0x00d0ff, 0x00101a,    // Cyan HUD
    0x0a0a0a, 0xf0f0f0, 0xffffff, 0x0a0a0a );  // Mono

vec3 sp( int p, int i ) { return hex( SP[clamp( p, 0, 3 ) * 4 + clamp( i, 0, 3 )] ); }

// The hexadecimal digits as 5 x 5 bitmaps, rows top first, bit 24 the top-left pixel.
const int HEXG[16] = int[16]( 15324974, 4591758, 31504927, 31496254, 19496002, 33060926, 15235630, 32540804,
                              15252014, 15252526, 15269425, 32045630, 16269839, 32032318, 33061407, 33061392 );

// Coverage of glyph g in a character cell (lp 0..1 both ways, y up): a 6 x 7 grid whose columns
// 0..4 and rows 1..5 hold the bitmap; the rest is spacing.
float glyph( vec2 lp, int g )
{
    if ( lp.x < 0.0 || lp.y < 0.0 || lp.x >= 1.0 || lp.y >= 1.0 ) return 0.0;
    ivec2 c = ivec2( floor( lp * vec2( 6.0, 7.0 ) ) );
    if ( c.x > 4 || c.y < 1 || c.y > 5 ) return 0.0;
    int gx = c.x;
    int gy = 5 - c.y;
    return float( ( HEXG[clamp( g, 0, 15 )] >> ( 24 - ( gy * 5 + gx ) ) ) & 1 );
}

// The n-th hex digit from the left (n = 0..3) of a face's code.
int codeDigit( int code, int n ) { return ( code >> ( 4 * ( 3 - n ) ) ) & 15; }
// The glyph of character ci of an "IDID SS" tag: four code digits, a blank, two score digits.
int tagGlyph( int ci, int code, float confidence )
{
    if ( ci >= 0 && ci < 4 ) return codeDigit( code, ci );
    int c = faceScoreDigits( confidence );
    if ( ci == 5 ) return c / 10;
    if ( ci == 6 ) return c - ( c / 10 ) * 10;
    return -1;
}
float tagInk( vec2 lp, int ci, int code, float confidence )
{
    int g = tagGlyph( ci, code, confidence );
    return g < 0 ? 0.0 : glyph( vec2( fract( lp.x ), lp.y ), g );
}

// Outline strength of the rectangle with centre c and half size h, line width w.
float boxLine( vec2 P, vec2 c, vec2 h, float w )
{
    vec2 d = abs( P - c ) - h;
    return 1.0 - smoothstep( 0.0, w, abs( max( d.x, d.y ) ) );
}

float segDist( vec2 P, vec2 a, vec2 b )
{
    vec2 pa = P - a;
    vec2 ba = b - a;
    return length( pa - ba * clamp( dot( pa, ba ) / max( dot( ba, ba ), 1e-8 ), 0.0, 1.0 ) );
}

// Font label coverage: row rect r of the atlas at text position tt (0..1 both ways, y up).
float labelInk( vec4 r, vec2 tt )
{
    if ( tt.x < 0.0 || tt.y < 0.0 || tt.x > 1.0 || tt.y > 1.0 ) return 0.0;
    return textureLod( labelTex, vec2( mix( r.x, r.z, tt.x ), mix( r.w, r.y, tt.y ) ), 0.0 ).r;
}
// Width over height of a face's label in the atlas.
float labelAspect( vec4 r ) { return ( r.z - r.x ) * LABEL_ATLAS_WIDTH / max( ( r.w - r.y ) * LABEL_ATLAS_HEIGHT, 1.0 ); }

// How far a logo drawn in front of a text line of height h reaches beyond the line's box.
float logoReach( float h )
{
    if ( !brandWithText() ) return 0.0;
    return brandLogoGap( h ) + h * ( 1.25 * brandLogoPos.z + 3.0 * ( abs( brandLogoPos.x ) + abs( brandLogoPos.y ) ) );
}

// One face slot in P space.
struct FaceSlot
{
    float fa;    // alpha
    float id;
    int code;    // ID code of the exact identity
    float conf;
    float age;
    vec2 lo, hi; // padded box
    vec2 e1, e2; // eyes
    vec2 no, mo; // nose, mouth centre
};

FaceSlot faceSlot( int i )
{
    FaceSlot f;
    f.fa = faceInfo[i].x;
    f.id = faceInfo[i].y;
    f.code = faceIdCode( faceId[i] );
    f.conf = faceInfo[i].z;
    f.age = faceInfo[i].w;
    f.lo = toP( faceBox[i].xy );
    f.hi = toP( faceBox[i].zw );
    f.e1 = toP( faceEyes[i].xy );
    f.e2 = toP( faceEyes[i].zw );
    f.no = toP( faceNM[i].xy );
    f.mo = toP( faceNM[i].zw );
    return f;
}
int faceSlots() { return clamp( faceCount, 0, MAXF ); }

// The face's own axes: ed the eye distance, ax along the eyes, ay up the face (away from the mouth).
void faceAxes( FaceSlot f, out float ed, out vec2 ax, out vec2 ay )
{
    ed = max( length( f.e2 - f.e1 ), 0.001 );
    ax = ( f.e2 - f.e1 ) / ed;
    ay = vec2( -ax.y, ax.x );
    if ( dot( ay, f.e1 - f.mo ) < 0.0 ) ay = -ay;
}

// Whether the box of centre c and half size h (signs ignored) meets the rectangle lo..hi.
bool boxMeets( vec2 c, vec2 h, vec2 lo, vec2 hi )
{
    vec2 a = abs( h );
    return all( lessThanEqual( lo, c + a ) ) && all( lessThanEqual( c - a, hi ) );
}
// Whether the segment a..b, widened by w, meets the rectangle lo..hi (a bound, not exact).
bool segmentMeets( vec2 a, vec2 b, float w, vec2 lo, vec2 hi )
{
    vec2 c = ( lo + hi ) * 0.5;
    return boxMeets( ( a + b ) * 0.5, abs( b - a ) * 0.5 + w, lo, hi ) && segDist( c, a, b ) <= length( hi - lo ) * 0.5 + w;
}

// The screen-tile table, written before the main pass from the looks' own bounds (reach<look>):
// per tile of TILE_SIZE x TILE_SIZE pixels, texel (tile) holds the bit set of the face slots that
// can draw in the tile, texel ((1 + i) * tileGrid.x + tile.x, tile.y) that of face slot i's parts
// (for a look drawn in parts), 16 bits a channel stored as exact floats less 32768.
uniform sampler2D tileTex;
uniform ivec2 tileGrid;
uint tileWord( float v ) { return uint( v + 32768.0 ); }
ivec2 tileOf( vec2 uv )
{
    return clamp( ivec2( floor( uv * resolution ) ) / TILE_SIZE, ivec2( 0 ), max( tileGrid - 1, ivec2( 0 ) ) );
}
// The face slots that can draw at the pixel of this uv, lowest slot first as bits.
uint tileFacesAt( vec2 uv )
{
    uint every = ( 1u << uint( faceSlots() ) ) - 1u;
    if ( !looksCulled || tileGrid.x <= 0 ) return every;
    vec4 t = texelFetch( tileTex, tileOf( uv ), 0 );
    return ( tileWord( t.x ) | ( tileWord( t.y ) << 16u ) ) & every;
}
// The parts of face slot i that can draw at the pixel of this uv (bits 0..15, 16..31, 32..39).
uvec3 tilePartsAt( vec2 uv, int i )
{
    if ( !looksCulled || tileGrid.x <= 0 ) return uvec3( 0xFFFFu, 0xFFFFu, 0xFFu );
    ivec2 t = tileOf( uv );
    vec4 c = texelFetch( tileTex, ivec2( ( 1 + i ) * tileGrid.x + t.x, t.y ), 0 );
    return uvec3( tileWord( c.x ), tileWord( c.y ), tileWord( c.z ) );
}

// Per-pixel set-up shared by every look.
vec2 uv;      // 0..1 over the visible image
vec2 P;       // P space
float px;     // one pixel in P units
int pal;      // palette index
vec4 s;       // the input, premultiplied
vec3 rgb;     // its straight colour, black where transparent
float L;      // its luma
float grain;  // film grain, new every frame
uint tileFaces; // the face slots that can draw at this pixel

void lookSetup()
{
    uv = i_uv / maxUV;
    P = toP( uv );
    px = PX();
    pal = int( Palette + 0.5 );
    s = srcPM( uv );
    rgb = s.a > 1e-4 ? s.rgb / s.a : vec3( 0.0 );
    L = luma( rgb );
    grain = ( hash21( gl_FragCoord.xy + fract( time * 7.3 ) * 100.0 ) - 0.5 ) * 0.08 * Grain;
    tileFaces = tileFacesAt( uv );
}

// Every other output row.
bool oddRow() { return fract( gl_FragCoord.y * 0.5 ) >= 0.5; }
