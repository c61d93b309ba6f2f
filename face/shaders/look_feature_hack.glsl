// "Feature Hack": the jaw blacked out, eyes and mouth cut out as boxes and pasted back bigger and
// slightly off, with detection tags, yellow corner brackets, landmark dots and optional stepped
// slices of the face.

// The parts a face is drawn in, as bits of tilePartsAt: the slices, the jaw, the three cut-outs
// (eyes and mouth, with their outlines and tags), the corner brackets, the landmark dots.
const uint FEATURE_HACK_SLICES = 1u;
const uint FEATURE_HACK_JAW = 2u;
const uint FEATURE_HACK_CUTOUT = 4u; // << k for cut-out k
const uint FEATURE_HACK_BRACKETS = 32u;
const uint FEATURE_HACK_DOTS = 64u;

// Cut-out k (the eyes, then the mouth) of face f: the feature's centre c, the half size hs of its
// box and how far off the feature the box sits (off, new every half second: tk).
void featureHackCutout( FaceSlot f, int k, float ed, float tk, out vec2 c, out vec2 hs, out vec2 off )
{
    c = k == 0 ? f.e1 : ( k == 1 ? f.e2 : f.mo );
    hs = ( k < 2 ? vec2( 0.38, 0.24 ) : vec2( 0.72, 0.42 ) ) * ed * ( 1.0 + 0.35 * Zoom );
    vec3 hk = hash32( vec2( f.id * 3.0 + float( k ), tk ) );
    off = ( hk.xy - 0.5 ) * 0.4 * ed * Offset;
}

vec4 lookFeatureHack()
{
    float lab = Labels ? 1.0 : 0.0;
    vec4 base = vec4( rgb * s.a, s.a );
    vec4 top = vec4( 0.0 );
    float tk = floor( time * 2.0 );
    for ( uint left = tileFaces; left != 0u; left &= left - 1u )
    {
        int i = findLSB( left );
        if ( faceInfo[i].x < 0.05 ) continue;
        FaceSlot f = faceSlot( i );
        float ed;
        vec2 ax, ay;
        faceAxes( f, ed, ax, ay );
        vec2 fc = ( f.lo + f.hi ) * 0.5;
        vec2 r = abs( P - fc ) - ( f.hi - f.lo ) * 0.5;
        if ( max( r.x, r.y ) > ed * ( 2.4 + 0.3 * Zoom + 0.3 * Offset ) + 4.0 * px ) continue;
        vec3 hh = hash32( vec2( f.id, tk ) );
        vec2 q = P - fc;
        // The parts listed for this pixel's tile (every part without culling).
        uint listed = tilePartsAt( uv, i ).x;

        if ( ( listed & FEATURE_HACK_SLICES ) != 0u && Slices > 0.0 && hh.z < Slices )
        {
            float y = dot( q, ay );
            if ( abs( y ) < 0.35 * ( f.hi.y - f.lo.y ) && abs( dot( q, ax ) ) < 0.7 * ( f.hi.x - f.lo.x ) )
            {
                float band = floor( y / ( 0.18 * ed ) );
                float sh = ( fract( band * 0.37 + hh.x ) - 0.5 ) * 0.7 * ed;
                vec4 c = srcPM( toUV( P - ax * sh ) );
                base = vec4( c.rgb, max( c.a, base.a ) );
            }
        }

        // The whole lower face from ear to ear up to just above the nose, rounded like a chin.
        vec2 jc = f.mo - 0.1 * ed * ay;
        vec2 jq = vec2( dot( P - jc, ax ) / ( 1.55 * ed ), dot( P - jc, ay ) / ( 1.3 * ed ) );
        float jaw = ( 1.0 - smoothstep( 0.97, 1.02, length( vec2( jq.x, min( jq.y, 0.0 ) ) ) ) )
                  * ( jq.y <= dot( f.no - jc, ay ) / ( 1.05 * ed ) + 0.05 ? 1.0 : 0.0 )
                  * ( abs( jq.x ) <= 1.0 ? 1.0 : 0.0 ) * Jaw;
        if ( ( listed & FEATURE_HACK_JAW ) != 0u )
            base = mix( base, vec4( 0.02, 0.02, 0.02, 1.0 ), jaw * f.fa );

        // No early skip for the cut-outs: one (tested by distance, far outside what they draw)
        // changed the frames of pixels they do draw by the last bit, as the compiler then builds
        // their picture coordinates differently.
        for ( uint cuts = ( listed / FEATURE_HACK_CUTOUT ) & 7u; cuts != 0u; cuts &= cuts - 1u )
        {
            int k = findLSB( cuts );
            bool eye = k < 2;
            vec2 c, hs, off;
            featureHackCutout( f, k, ed, tk, c, hs, off );
            vec2 qk = P - ( c + off );
            vec2 lq = vec2( dot( qk, ax ), dot( qk, ay ) );
            vec2 d = abs( lq ) - hs;
            if ( max( d.x, d.y ) < 0.0 )
            {
                float z = 1.0 + Zoom * ( eye ? 0.7 : 0.45 );
                vec4 pic = srcPM( toUV( c + ( ax * lq.x + ay * lq.y ) / z ) );
                top = over( top, vec4( pic.rgb, 1.0 ) * f.fa );
            }
            float e = 1.0 - smoothstep( 0.0, 1.2 * px, abs( max( d.x, d.y ) ) );
            vec3 tc = eye ? vec3( 0.95, 0.35, 0.95 ) : vec3( 0.25, 0.85, 1.0 );
            top = over( top, vec4( tc, 1.0 ) * e * 0.6 * f.fa * lab );
            vec2 tg = lq - vec2( -hs.x, hs.y );
            if ( Labels && tg.x > 0.0 && tg.x < 0.42 * ed && tg.y > 0.0 && tg.y < 0.09 * ed )
            {
                float t = hash21( floor( tg / ( 1.6 * px ) ) + 9.0 * float( k ) ) >= 0.45
                          && tg.y >= 0.02 * ed && tg.y <= 0.07 * ed && tg.x >= 0.03 * ed ? 1.0 : 0.0;
                top = over( top, vec4( mix( tc, vec3( 0.05 ), t ), 1.0 ) * f.fa );
            }
        }

        vec2 cd = min( abs( P - f.lo ), abs( P - f.hi ) );
        float br = ( 1.0 - smoothstep( 0.0, 1.5 * px, abs( max( r.x, r.y ) ) ) ) * ( max( cd.x, cd.y ) <= 0.25 * ed ? 1.0 : 0.0 );
        if ( ( listed & FEATURE_HACK_BRACKETS ) != 0u )
            top = over( top, vec4( 0.85, 1.0, 0.2, 1.0 ) * br * f.fa * lab );

        // Landmark dots on an arc under the nose, along the jaw and cheeks, all within 1.15 ed of it.
        if ( looksCulled && ( ( listed & FEATURE_HACK_DOTS ) == 0u || length( P - f.no ) > 1.16 * ed + 3.0 * px ) ) continue;
        for ( int k = 0; k < 10; ++k )
        {
            if ( fract( 0.618 * float( k ) + 0.3 ) + 0.4 < 0.5 ) continue;
            float a = 3.14159 * ( 0.1 + 0.8 * float( k ) / 9.0 );
            vec2 p = f.no + ax * cos( a ) * 1.05 * ed - ay * sin( a ) * 1.15 * ed;
            float strength = ( 1.0 - smoothstep( 0.6 * px, 1.5 * px, length( P - p ) ) ) * f.fa * lab;
            top = over( top, vec4( strength ) );
        }
    }
    return over( top, base );
}

// The parts of face slot i that can draw in the rectangle lo..hi, each bounded by a disc round
// its centre in the face's own axes (so no bound when the eyes are too close to give unit axes).
uvec3 partsFeatureHack( int i, vec2 lo, vec2 hi )
{
    if ( faceInfo[i].x < 0.05 ) return uvec3( 0u );
    FaceSlot f = faceSlot( i );
    float ed;
    vec2 ax, ay;
    faceAxes( f, ed, ax, ay );
    if ( length( f.e2 - f.e1 ) < 0.001 ) return uvec3( 127u, 0u, 0u );
    float tk = floor( time * 2.0 );
    vec2 fc = ( f.lo + f.hi ) * 0.5;
    vec2 fs = abs( f.hi - f.lo );
    uint bits = 0u;
    if ( Slices > 0.0 && hash32( vec2( f.id, tk ) ).z < Slices && boxMeets( fc, vec2( length( fs * vec2( 0.7, 0.35 ) ) ), lo, hi ) )
        bits |= FEATURE_HACK_SLICES;
    // The jaw: across 1.55 ed either side, from 1.02 x 1.3 ed below its centre to the nose.
    vec2 jc = f.mo - 0.1 * ed * ay;
    float jawTop = abs( dot( f.no - jc, ay ) / ( 1.05 * ed ) + 0.05 ) * 1.3 * ed;
    if ( Jaw > 0.0 && boxMeets( jc, vec2( length( vec2( 1.55 * ed, max( 1.326 * ed, jawTop ) ) ) ), lo, hi ) )
        bits |= FEATURE_HACK_JAW;
    for ( int k = 0; k < 3; ++k )
    {
        vec2 c, hs, off;
        featureHackCutout( f, k, ed, tk, c, hs, off );
        // The picture and outline within hs and 1.2 pixels, the tag above the top-left corner.
        float reach = length( hs + vec2( 0.42 * ed, 0.09 * ed ) + 1.2 * px );
        if ( boxMeets( c + off, vec2( reach ), lo, hi ) ) bits |= FEATURE_HACK_CUTOUT << uint( k );
    }
    vec2 corner = vec2( 0.25 * ed + 1.5 * px );
    if ( Labels && ( boxMeets( f.lo, corner, lo, hi ) || boxMeets( f.hi, corner, lo, hi ) ||
                     boxMeets( vec2( f.lo.x, f.hi.y ), corner, lo, hi ) || boxMeets( vec2( f.hi.x, f.lo.y ), corner, lo, hi ) ) )
        bits |= FEATURE_HACK_BRACKETS;
    if ( Labels && boxMeets( f.no, vec2( 1.16 * ed + 3.0 * px ), lo, hi ) ) bits |= FEATURE_HACK_DOTS;
    return uvec3( bits, 0u, 0u );
}

// The box the look tests before drawing anything of a face, and then its parts.
bool reachFeatureHack( int i, vec2 lo, vec2 hi )
{
    if ( faceInfo[i].x < 0.05 ) return false;
    FaceSlot f = faceSlot( i );
    float ed;
    vec2 ax, ay;
    faceAxes( f, ed, ax, ay );
    return boxMeets( ( f.lo + f.hi ) * 0.5, ( f.hi - f.lo ) * 0.5 + ed * ( 2.4 + 0.3 * Zoom + 0.3 * Offset ) + 4.0 * px, lo, hi ) &&
           partsFeatureHack( i, lo, hi ).x != 0u;
}
