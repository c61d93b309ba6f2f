// "Circuit": a mirrored neon tape circuit painted on each face, leaving out the eyes and the mouth.

vec4 lookCircuit()
{
    vec4 result = vec4( rgb * s.a, s.a );
    vec3 nc = vec3( 0.55, 1.0, 0.15 );
    for ( uint left = tileFaces; left != 0u; left &= left - 1u )
    {
        int i = findLSB( left );
        if ( faceInfo[i].x < 0.05 ) continue;
        FaceSlot f = faceSlot( i );
        vec2 c = vec2( ( f.e1.x + f.e2.x ) * 0.5, ( f.lo.y + f.hi.y ) * 0.5 );
        vec2 hs = ( f.hi - f.lo ) * 0.5;
        vec2 fp = ( P - c ) / hs;
        if ( length( fp * vec2( 1.05, 0.85 ) ) > 1.0 ) continue;
        float er = 0.28 * length( f.e2 - f.e1 );
        if ( length( P - f.e1 ) < er || length( P - f.e2 ) < er ) continue;
        if ( fp.y < -0.55 && abs( fp.x ) < 0.38 ) continue;
        vec2 g = vec2( abs( fp.x ), fp.y ) * vec2( 3.0, 3.6 ) + vec2( 0.0, 3.6 );
        vec2 cell = floor( g );
        vec2 fr = fract( g );
        float cp = hs.y * 2.0 / 3.6;
        float dH = hash21( cell + 3.1 ) > 0.45 ? abs( fr.y ) * cp : 1000.0;
        float dV = hash21( cell + 17.3 ) > 0.5 ? abs( fr.x ) * cp : 1000.0;
        float dD = hash21( cell + 41.0 ) > 0.7 ? abs( fr.x - fr.y ) * cp * 0.7 : 1000.0;
        float d = min( dH, min( dV, dD ) );
        float w = max( Line_Width, 0.5 ) * px * 4.5 * ( hs.y / 0.18 );
        float core = 1.0 - smoothstep( 0.35 * w, 0.45 * w, d );
        float tape = 1.0 - smoothstep( 0.9 * w, w, d );
        float glow = exp( -d / ( 1.5 * w ) ) * 0.35;
        result = over( vec4( nc * glow * f.fa, glow * f.fa ), result );
        result = over( vec4( vec3( 0.02 ) * tape * f.fa, tape * f.fa ), result );
        result = over( vec4( nc * 1.2 * core * f.fa, core * f.fa ), result );
    }
    return result;
}

// The circuit stays inside the ellipse the look tests, inside this box.
bool reachCircuit( int i, vec2 lo, vec2 hi )
{
    if ( faceInfo[i].x < 0.05 ) return false;
    FaceSlot f = faceSlot( i );
    vec2 c = vec2( ( f.e1.x + f.e2.x ) * 0.5, ( f.lo.y + f.hi.y ) * 0.5 );
    return boxMeets( c, ( f.hi - f.lo ) * 0.5 / vec2( 1.05, 0.85 ) * 1.001, lo, hi );
}
