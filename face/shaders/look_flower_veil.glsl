// "Flower Veil": a dense band of small white blossoms wrapped round the head across the eyes.

// How far the band curves round the head (added to lp.y) at a place x along it; lowest at x = -0.1 halfW.
float veilBend( float x, float halfW ) { return x * x / max( halfW, 1e-4 ) * 0.6 + 0.12 * x; }

// Where the band is, as a fraction of its half height, at a place x along it.
float veilProfile( float x, float halfW ) { return 1.0 - 0.35 * smoothstep( 0.4, 1.0, abs( x ) / halfW ); }

// One of the three layers of blossoms: its cell size, the place of the pixel in it (with the
// layer's sideways drift) and the cell the pixel is in.
struct VeilLayer
{
    float c2;
    vec2 q2;
    vec2 b;
};

VeilLayer veilLayer( int layer, vec2 lp, float cs, float ed )
{
    VeilLayer v;
    v.c2 = cs * ( layer == 0 ? 1.3 : ( layer == 1 ? 1.0 : 0.7 ) );
    v.q2 = lp + vec2( sin( time * 0.8 + float( layer ) ) * 0.01 * ed, 0.0 );
    v.b = floor( v.q2 / v.c2 );
    return v;
}

// The blossom cell at ( ox, oy ) from the pixel's: its random draw, its blossom's centre and the
// band weight there.
struct VeilCell
{
    vec3 h;
    vec2 c;
    float inBand;
};

VeilCell veilCell( VeilLayer v, int layer, int ox, int oy, float id, float halfW, float halfH )
{
    VeilCell k;
    vec2 cell = v.b + vec2( float( ox ), float( oy ) );
    k.h = hash32( cell + 19.0 * float( layer ) + id );
    k.c = ( cell + 0.2 + 0.6 * k.h.xy ) * v.c2;
    k.inBand = 1.0 - smoothstep( 0.55, 1.35, length( vec2( k.c.x / halfW, k.c.y / max( halfH * veilProfile( k.c.x, halfW ), 1e-4 ) ) ) );
    return k;
}

// Whether the blossom of a cell with this random draw is an open one (petals, cream centre).
bool veilOpen( vec3 h ) { return fract( 13.0 * h.x ) >= 0.82; }

// How far from its centre the blossom of a cell can draw: its radius, times the edge of its petals
// (0.95 for a closed blossom, at most 1 for an open one).
float veilReach( VeilLayer v, VeilCell k )
{
    float edge = veilOpen( k.h ) ? 1.0 : 0.95;
    return v.c2 * ( 0.4 + 0.4 * k.h.x ) * ( 0.75 + 0.5 * k.inBand ) * edge;
}

// The half height of the band's ellipse (1.35 times the band's half size, narrowing with the band)
// at a distance m along it from the middle.
float veilAcross( float m, float halfW, float halfH )
{
    return max( halfH * veilProfile( m, halfW ), 1e-4 ) * sqrt( max( 1.35 * 1.35 - ( m / halfW ) * ( m / halfW ), 0.0 ) );
}

// Bit layer * 9 + ( oy + 1 ) * 3 + ox + 1 for each cell whose blossom can show at the pixel: the
// density lets it stand (the clump factor is at most 1) and the pixel lies within the blossom's
// reach. Every cell unculled.
uint veilCells( vec2 lp, float cs, float ed, float id, float halfW, float halfH )
{
    if ( !looksCulled ) return ( 1u << 27 ) - 1u;
    uint cells = 0u;
    for ( int layer = 0; layer < 3; ++layer )
    {
        VeilLayer v = veilLayer( layer, lp, cs, ed );
        for ( int oy = -1; oy <= 1; ++oy )
        for ( int ox = -1; ox <= 1; ++ox )
        {
            VeilCell k = veilCell( v, layer, ox, oy, id, halfW, halfH );
            if ( k.h.z < Density * k.inBand && length( v.q2 - k.c ) <= 1.01 * veilReach( v, k ) )
                cells |= 1u << uint( layer * 9 + ( oy + 1 ) * 3 + ox + 1 );
        }
    }
    return cells;
}

// Face slot i's veil at the pixel, premultiplied and faded in (nothing where it draws nothing).
vec4 flowerVeil( int i )
{
    if ( faceInfo[i].x < 0.05 ) return vec4( 0.0 );
    FaceSlot f = faceSlot( i );
    float ed;
    vec2 ax, ay;
    faceAxes( f, ed, ax, ay );
    vec2 ec = ( f.e1 + f.e2 ) * 0.5 + 0.08 * ed * ay;
    vec2 lp = vec2( dot( P - ec, ax ), dot( P - ec, ay ) );
    float halfW = ed * Veil_Width;
    float halfH = ed * Veil_Height;
    float cs = 0.09 * ed * Bloom_Size;
    // Curve the band round the head.
    lp.y += veilBend( lp.x, halfW );
    // Blossoms stand only where the band weight is above zero (1.35 of the band's half size),
    // and none is wider than its cell (1.3 cs at most) plus the sideways drift.
    float reach = 1.3 * cs + 0.01 * ed;
    if ( abs( lp.x ) > 1.35 * halfW + reach || abs( lp.y ) > 1.35 * halfH + reach ) return vec4( 0.0 );
    // A blossom stands only where its centre c has a band weight above zero, within the band's
    // ellipse of half size 1.35 times ( halfW, halfH * veilProfile ), which narrows away from the
    // middle; the pixel is within reach of that centre.
    if ( looksCulled && halfW > 1e-3 )
    {
        float m = max( abs( lp.x ) - reach, 0.0 );
        float across = veilAcross( m, halfW, halfH );
        if ( abs( lp.y ) > 1.001 * across + 1.001 * reach ) return vec4( 0.0 );
    }

    // Blossoms are laid layer by layer, cell by cell; only the cells that can show are visited.
    vec4 acc = vec4( 0.0 );
    for ( uint cells = veilCells( lp, cs, ed, f.id, halfW, halfH ); cells != 0u; cells &= cells - 1u )
    {
        int n = findLSB( cells );
        int layer = n / 9, oy = n / 3 % 3 - 1, ox = n % 3 - 1;
        float L2 = float( layer );
        VeilLayer v = veilLayer( layer, lp, cs, ed );
        VeilCell k = veilCell( v, layer, ox, oy, f.id, halfW, halfH );
        vec3 h = k.h;
        vec2 c = k.c;
        float c2 = v.c2, inBand = k.inBand;
        vec2 q2 = v.q2;
        float clump = smoothstep( 0.3, 0.7, vnoise( c / ( 3.0 * cs ) + f.id ) );
        // Puffy clumps with gaps, thinning at the band's edge; none at all at Density 0.
        if ( !( h.z < Density * inBand * ( 0.35 + 0.65 * clump ) ) ) continue;
        float rad = c2 * ( 0.4 + 0.4 * h.x ) * ( 0.75 + 0.5 * inBand );
        float ang = h.y * 6.28 + time * 0.2 * ( h.x - 0.5 );
        vec2 fq = mat2( cos( ang ), -sin( ang ), sin( ang ), cos( ang ) ) * ( ( q2 - c ) / rad );
        float r = length( fq );
        float th = atan( fq.y, fq.x );
        float open = veilOpen( h ) ? 1.0 : 0.0;
        float petal = 0.5 + 0.5 * cos( 5.0 * th );
        float edge = mix( 0.95, 0.72 + 0.28 * pow( petal, 0.6 ), open );
        float sf = 0.1 + 0.25 * ( 1.0 - L2 / 2.0 );
        float fl = 1.0 - smoothstep( edge - sf, edge, r );
        if ( fl <= 0.0 ) continue;
        // Shaded as a sphere lit from above, with a cream centre on open blossoms.
        vec3 nrm = vec3( fq, sqrt( max( 1.0 - r * r, 0.0 ) ) );
        float lit = 0.8 + 0.22 * nrm.z + 0.18 * nrm.y;
        float shine = pow( max( dot( nrm, normalize( vec3( -0.3, 0.6, 0.75 ) ) ), 0.0 ), 22.0 );
        float depth = L2 / 2.0;
        vec3 colour = vec3( clamp( 1.12 * lit, 0.0, 1.0 ) ) * ( 0.86 + 0.14 * depth ) + shine * 0.4 * depth;
        colour = mix( colour, vec3( 0.95, 0.9, 0.75 ), open * ( 1.0 - smoothstep( 0.08, 0.2, r ) ) );
        acc = over( acc, vec4( clamp( colour, 0.0, 1.0 ), 1.0 ) * fl );
        acc.rgb *= 1.0 - 0.14 * ( 1.0 - smoothstep( 0.8, 1.4, r ) ) * ( 1.0 - fl );
    }
    return acc * f.fa;
}

vec4 lookFlowerVeil()
{
    vec4 result = vec4( rgb * s.a, s.a );
    if ( !looksCulled )
    {
        for ( uint left = tileFaces; left != 0u; left &= left - 1u ) result = over( flowerVeil( findLSB( left ) ), result );
        return result;
    }
    // A veil of alpha exactly 1 leaves exactly itself over whatever lies under it: the veils are
    // found from the last face back to the first opaque one, then laid in order from there.
    vec4 veils[MAXF];
    int found = 0;
    for ( uint left = tileFaces; left != 0u; left &= ~( 1u << uint( findMSB( left ) ) ) )
    {
        veils[found] = flowerVeil( findMSB( left ) );
        if ( veils[found++].a == 1.0 ) break;
    }
    for ( int k = found - 1; k >= 0; --k ) result = over( veils[k], result );
    return result;
}

// The smallest |v| for v in the range r.x..r.y.
float veilNearest( vec2 r ) { return r.x > 0.0 ? r.x : ( r.y < 0.0 ? -r.y : 0.0 ); }

// The range of dot( d, a ) for d in the rectangle dlo..dhi, from the ends of each component (no
// difference of large numbers, so a rectangle reaching out without end keeps its finite side).
vec2 veilAlong( vec2 a, vec2 dlo, vec2 dhi )
{
    vec2 p = a * dlo, q = a * dhi;
    vec2 lowest = min( p, q ), highest = max( p, q );
    return vec2( lowest.x + lowest.y, highest.x + highest.y );
}

// Blossoms stand within the band's bounds the look tests, on lp after the curve: |lp.x| and |lp.y|
// within the band's half size plus the blossom reach, and |lp.y| within the ellipse narrowed at
// |lp.x|. The rectangle's place along the face's axes before the curve is a range of x and of y;
// the curve (veilBend) adds to y what over a range of x lies between its values at the ends and at
// its lowest point.
bool reachFlowerVeil( int i, vec2 lo, vec2 hi )
{
    if ( faceInfo[i].x < 0.05 ) return false;
    FaceSlot f = faceSlot( i );
    float ed;
    vec2 ax, ay;
    faceAxes( f, ed, ax, ay );
    if ( length( f.e2 - f.e1 ) < 0.001 ) return true;  // axes shorter than unit: no bound here
    vec2 ec = ( f.e1 + f.e2 ) * 0.5 + 0.08 * ed * ay;
    float halfW = ed * Veil_Width;
    float halfH = ed * Veil_Height;
    float reach = 1.3 * 0.09 * ed * Bloom_Size + 0.01 * ed;
    float X = ( 1.35 * halfW + reach ) * 1.001;
    float Y = ( 1.35 * halfH + reach ) * 1.001;
    vec2 xs = veilAlong( ax, lo - ec, hi - ec );
    vec2 ys = veilAlong( ay, lo - ec, hi - ec );
    xs = vec2( max( xs.x, -X ), min( xs.y, X ) );
    if ( xs.x > xs.y ) return false;
    vec3 g = vec3( veilBend( xs.x, halfW ), veilBend( xs.y, halfW ), veilBend( clamp( -0.1 * halfW, xs.x, xs.y ), halfW ) );
    // lp.y after the curve, with a margin for rounding far below the rectangle's two-pixel one.
    vec2 y = vec2( ys.x + min( min( g.x, g.y ), g.z ), ys.y + max( g.x, g.y ) );
    float slack = 1e-4 * ( abs( y.x ) + abs( y.y ) + Y );
    float nearest = veilNearest( y );
    if ( nearest > Y + slack ) return false;
    if ( halfW <= 1e-3 ) return true;
    // The ellipse is widest at the smallest |x| in range.
    float m = max( veilNearest( xs ) - reach * 1.001, 0.0 );
    float across = veilAcross( m, halfW, halfH );
    return nearest <= ( 1.001 * across + 1.001 * reach ) * 1.001 + slack;
}
