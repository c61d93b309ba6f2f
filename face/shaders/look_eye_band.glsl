// "Eye Band": a neon band of coloured stripes across the eyes that streaks out sideways.

const vec3 BAND_STRIPES[6] = vec3[6]( vec3( 1.000, 0.257, 0.317 ), vec3( 0.419, 0.383, 0.962 ), vec3( 0.999, 0.449, 0.933 ),
                                      vec3( 0.397, 0.775, 1.000 ), vec3( 0.135, 1.000, 1.000 ), vec3( 1.000, 0.121, 1.000 ) );

vec4 lookEyeBand()
{
    vec4 result = vec4( rgb * ( 1.0 - 0.6 * Tint ) * s.a, s.a );
    for ( uint left = tileFaces; left != 0u; left &= left - 1u )
    {
        int i = findLSB( left );
        if ( faceInfo[i].x < 0.05 ) continue;
        FaceSlot f = faceSlot( i );
        vec2 ec = ( f.e1 + f.e2 ) * 0.5;
        vec2 ax = normalize( f.e2 - f.e1 + vec2( 0.00001, 0.0 ) );
        vec2 ay = vec2( -ax.y, ax.x );
        float ed = length( f.e2 - f.e1 );
        vec2 lp = vec2( dot( P - ec, ax ), dot( P - ec, ay ) );
        float halfH = 0.6 * ed;
        float halfW = 1.1 * ed;
        float ext = 1.2 * Band_Length;
        float along = max( abs( lp.x ) - halfW, 0.0 );
        float inside = ( abs( lp.y ) <= halfH * ( 1.0 - 0.35 * smoothstep( 0.0, ext + 0.001, along ) ) ? 1.0 : 0.0 )
                     * ( 1.0 - smoothstep( 0.6 * ext, ext + 0.001, along ) );
        if ( inside <= 0.0 ) continue;
        float sy = lp.y / halfH * 0.5 + 0.5;
        float stripe = floor( 9.0 * sy ) * 7.0 / 9.0;
        float fs = fract( 9.0 * sy );
        vec3 sc = BAND_STRIPES[int( clamp( stripe, 0.0, 5.0 ) )];
        float core = 1.0 - smoothstep( 0.0, 0.45, abs( fs - 0.5 ) );
        float flicker = 0.85 + 0.15 * sin( time * 20.0 + stripe * 3.0 + along * 60.0 );
        vec3 colour = sc * ( 0.6 + 0.8 * core ) * flicker + vec3( 1.0 ) * pow( core, 6.0 ) * 0.5;
        float a = inside * f.fa * ( 0.75 + 0.25 * core );
        result = over( vec4( colour * a, a ), result );
    }
    return result;
}

// The band lies within the rectangle along the eyes that the look's inside test allows.
bool reachEyeBand( int i, vec2 lo, vec2 hi )
{
    if ( faceInfo[i].x < 0.05 ) return false;
    FaceSlot f = faceSlot( i );
    vec2 ax = normalize( f.e2 - f.e1 + vec2( 0.00001, 0.0 ) );
    vec2 ay = vec2( -ax.y, ax.x );
    float ed = length( f.e2 - f.e1 );
    vec2 h = vec2( 1.1 * ed + 1.2 * Band_Length + 0.001, 0.6 * ed ) * 1.001;
    return boxMeets( ( f.e1 + f.e2 ) * 0.5, abs( ax ) * h.x + abs( ay ) * h.y, lo, hi );
}
