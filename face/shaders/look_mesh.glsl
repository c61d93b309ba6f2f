// "Mesh": a grainy black-and-white frame with a triangulated white wireframe bulging over each face.

vec4 lookMesh()
{
    float bw = clamp( ( L - 0.5 ) * 1.2 + 0.5 + grain, 0.0, 1.0 );
    vec4 result = vec4( mix( rgb, vec3( bw ), Tint ) * s.a, s.a );
    for ( uint left = tileFaces; left != 0u; left &= left - 1u )
    {
        int i = findLSB( left );
        if ( faceInfo[i].x < 0.05 ) continue;
        FaceSlot f = faceSlot( i );
        vec2 fc = ( f.lo + f.hi ) * 0.5;
        vec2 fh = ( f.hi - f.lo ) * 0.5 * vec2( 1.0, 1.15 );
        vec2 fp = ( P - fc ) / fh;
        float r = length( fp );
        if ( r > 1.05 ) continue;
        vec2 q = fp / max( 0.35, 1.0 - 0.35 * r * r );
        vec2 g = 5.0 * q;
        vec2 gf = fract( g );
        float dA = min( min( gf.x, 1.0 - gf.x ), min( gf.y, 1.0 - gf.y ) );
        float dD = abs( gf.x - gf.y ) * 0.7071;
        float d = min( dA, dD ) * fh.y / 5.0;
        float rim = 1.0 - smoothstep( 0.9, 1.05, r );
        float line = ( 1.0 - smoothstep( 0.0, 1.1 * px, d ) ) * rim * f.fa;
        vec2 v = abs( fract( g + 0.5 ) - 0.5 );
        float vertex = ( 1.0 - smoothstep( 0.05, 0.09, length( v ) ) ) * f.fa * rim;
        float w = max( line, vertex );
        result = over( vec4( vec3( 0.95 ) * w, w ), result );
    }
    return result;
}

bool reachMesh( int i, vec2 lo, vec2 hi )
{
    if ( faceInfo[i].x < 0.05 ) return false;
    FaceSlot f = faceSlot( i );
    return boxMeets( ( f.lo + f.hi ) * 0.5, ( f.hi - f.lo ) * 0.5 * vec2( 1.0, 1.15 ) * 1.051, lo, hi );
}
