// "Eye Clone": a grainy black-and-white frame; each eye gets a green box, and up to 40 grey copies
// of the eyes, placed by the pre pass's layout table, are scattered in green numbered boxes.

vec4 lookEyeClone()
{
    float bw = clamp( ( L - 0.5 ) * 1.2 + 0.5 + 1.5 * grain, 0.0, 1.0 );
    vec4 result = vec4( vec3( bw ) * s.a, s.a );
    vec3 gc = vec3( 0.25, 1.0, 0.35 );
    float lw2 = max( Line_Width, 0.5 ) * px;
    int clones = min( int( Clones + 0.5 ), MAX_CLONES );
    vec2 numberSize = vec2( 16.0, 11.0 ) * px * Label_Size;
    int n = faceSlots();
    for ( int i = 0; i < n; ++i )
    {
        if ( faceInfo[i].x < 0.05 ) continue;
        FaceSlot f = faceSlot( i );
        float ed = max( length( f.e2 - f.e1 ), 0.01 );
        vec2 ch = vec2( 0.42, 0.26 ) * ed;
        float o = boxLine( P, f.e1, ch, lw2 ) * f.fa;
        result = over( vec4( gc * o, o ), result );
        o = boxLine( P, f.e2, ch, lw2 ) * f.fa;
        result = over( vec4( gc * o, o ), result );
        for ( int k = 0; k < MAX_CLONES; ++k )
        {
            if ( k >= clones ) break;
            vec4 cell = texelFetch( preTex, ivec2( k, i ), 0 );
            vec2 bc = cell.xy;
            float sc = cell.z;
            vec2 bh = ch * sc;
            vec2 lp = P - bc;
            vec2 ext = max( bh + lw2, numberSize );
            if ( abs( lp.x ) >= ext.x || abs( lp.y ) >= ext.y ) continue;
            if ( all( lessThan( abs( lp ), bh ) ) )
            {
                vec2 source = ( cell.w < 0.5 ? f.e1 : f.e2 ) + lp / sc;
                float g = luma( srcRGB( toUV( source ) ) );
                result = vec4( mix( vec3( g ), g * vec3( 0.9, 1.0, 0.9 ), 0.2 ), 1.0 );
            }
            o = boxLine( P, bc, bh, lw2 ) * f.fa;
            result = over( vec4( gc * o, o ), result );
            if ( Labels )
            {
                vec2 l0 = bc + bh - numberSize;
                vec2 lq = ( P - l0 ) / ( vec2( 7.0, 10.0 ) * px * Label_Size );
                int ci = int( floor( lq.x ) );
                int number = k + 1;
                float t = ci == 0 || ci == 1 ? glyph( vec2( fract( lq.x ), lq.y ), ci == 0 ? number / 10 : number - ( number / 10 ) * 10 ) : 0.0;
                result = over( vec4( gc * t * f.fa, t * f.fa ), result );
            }
        }
    }
    return result;
}
