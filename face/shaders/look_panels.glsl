// "Panels": a surveillance wall: yellow face boxes, a strip of face crops along the top, connector
// lines from crop to face and hex ID tags.

vec4 lookPanels()
{
    vec3 background = mix( rgb, L * vec3( 0.9, 0.95, 1.0 ), 0.6 * Tint );
    vec4 result = vec4( background * s.a, s.a );
    vec3 yc = vec3( 1.0, 0.85, 0.1 );
    float lw4 = max( Line_Width, 0.5 ) * px;
    int n = faceSlots();
    float nf = float( max( n, 1 ) );
    for ( uint left = tileFaces; left != 0u; left &= left - 1u )
    {
        int i = findLSB( left );
        if ( faceInfo[i].x < 0.05 ) continue;
        FaceSlot f = faceSlot( i );
        vec2 fc = ( f.lo + f.hi ) * 0.5;
        vec2 fh = ( f.hi - f.lo ) * 0.5 * ( 1.0 + Box_Pad );
        float o = boxLine( P, fc, fh, lw4 ) * f.fa;
        result = over( vec4( yc * o, o ), result );
        // The face's crop in its slot of the strip along the top.
        float sw = ASPECT() / nf;
        vec2 pc = vec2( ( float( i ) + 0.5 ) * sw, 0.86 );
        vec2 ph = vec2( min( 0.42 * sw, 0.11 ), 0.1 );
        if ( all( lessThan( abs( P - pc ), ph ) ) )
        {
            vec3 c = srcRGB( toUV( fc + ( P - pc ) / ph * fh ) );
            result = vec4( mix( c, vec3( 1.0, 0.9, 0.6 ) * luma( c ), 0.15 ), 1.0 );
        }
        o = boxLine( P, pc, ph, lw4 ) * f.fa;
        result = over( vec4( yc * o, o ), result );
        float cl = ( 1.0 - smoothstep( 0.0, 0.8 * lw4, segDist( P, pc - vec2( 0.0, ph.y ), vec2( fc.x, fc.y + fh.y ) ) ) ) * f.fa * 0.8;
        result = over( vec4( yc * cl, cl ), result );
        if ( Labels )
        {
            float lh = 11.0 * px * Label_Size;
            vec2 l0 = vec2( f.lo.x - fh.x * Box_Pad, f.hi.y + fh.y * Box_Pad + 2.0 * lw4 );
            vec2 lq = ( P - l0 ) / vec2( 0.75 * lh, lh );
            if ( lq.y >= 0.0 && lq.y < 1.0 && lq.x >= 0.0 && lq.x < 7.0 )
            {
                float t = tagInk( lq, int( floor( lq.x ) ), f.code, f.conf );
                result = over( vec4( mix( yc, vec3( 0.0 ), t ) * f.fa, f.fa ), result );
            }
        }
    }
    return result;
}

// A face's box, its crop in the strip, the connector between them and its tag.
bool reachPanels( int i, vec2 lo, vec2 hi )
{
    if ( faceInfo[i].x < 0.05 ) return false;
    FaceSlot f = faceSlot( i );
    float lw4 = max( Line_Width, 0.5 ) * px;
    vec2 fc = ( f.lo + f.hi ) * 0.5;
    vec2 fh = ( f.hi - f.lo ) * 0.5 * ( 1.0 + Box_Pad );
    float sw = ASPECT() / float( max( faceSlots(), 1 ) );
    vec2 pc = vec2( ( float( i ) + 0.5 ) * sw, 0.86 );
    vec2 ph = vec2( min( 0.42 * sw, 0.11 ), 0.1 );
    float lh = 11.0 * px * Label_Size;
    vec2 l0 = vec2( f.lo.x - fh.x * Box_Pad, f.hi.y + fh.y * Box_Pad + 2.0 * lw4 );
    vec2 lh2 = vec2( 7.0 * 0.75 * lh, lh ) * 0.5;
    return boxMeets( fc, abs( fh ) + lw4, lo, hi ) || boxMeets( pc, ph + lw4, lo, hi ) ||
           segmentMeets( pc - vec2( 0.0, ph.y ), vec2( fc.x, fc.y + fh.y ), 0.8 * lw4, lo, hi ) ||
           ( Labels && boxMeets( l0 + lh2, lh2 * 1.001, lo, hi ) );
}
