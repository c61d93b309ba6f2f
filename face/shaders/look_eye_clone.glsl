// "Eye Clone": a grainy black-and-white frame; each eye gets a green box, and up to 40 grey copies
// of the eyes, placed by the pre pass's layout table, are scattered in green numbered boxes.

// Its pre pass, the clones' layout: texel (clone k, face slot i) holds a clone's centre in P
// space, its scale and which eye it copies. It changes Clone_Rate times a second.
vec4 preEyeClone( vec2 uv )
{
    float k = floor( uv.x * float( MAX_CLONES ) );
    float i = floor( uv.y * float( MAXF ) );
    vec3 h = hash32( vec2( k + i * 50.0, floor( time * Clone_Rate ) * 0.37 ) );
    return vec4( ( 0.08 + 0.84 * h.x ) * ASPECT(), 0.08 + 0.84 * h.y, 1.2 + 1.6 * h.z, h.z );
}

// Half size of a face's eye boxes; a clone's box is this times the clone's scale.
vec2 eyeCloneHalf( FaceSlot f ) { return vec2( 0.42, 0.26 ) * max( length( f.e2 - f.e1 ), 0.01 ); }
float eyeCloneLine() { return max( Line_Width, 0.5 ) * px; }
vec2 eyeCloneNumberSize() { return vec2( 16.0, 11.0 ) * px * Label_Size; }
int eyeCloneCount() { return min( int( Clones + 0.5 ), MAX_CLONES ); }
// Everything a clone of half size bh draws (picture, outline, number) lies within its centre
// plus or minus this.
vec2 eyeCloneReach( vec2 bh ) { return max( bh + eyeCloneLine(), eyeCloneNumberSize() ); }

vec4 lookEyeClone()
{
    float bw = clamp( ( L - 0.5 ) * 1.2 + 0.5 + 1.5 * grain, 0.0, 1.0 );
    vec4 result = vec4( vec3( bw ) * s.a, s.a );
    vec3 gc = vec3( 0.25, 1.0, 0.35 );
    float lw2 = eyeCloneLine();
    int clones = eyeCloneCount();
    vec2 numberSize = eyeCloneNumberSize();
    for ( uint left = tileFaces; left != 0u; left &= left - 1u )
    {
        int i = findLSB( left );
        if ( faceInfo[i].x < 0.05 ) continue;
        FaceSlot f = faceSlot( i );
        vec2 ch = eyeCloneHalf( f );
        // An eye box's outline draws nothing a line width or more outside the box.
        float o;
        if ( !looksCulled || all( lessThan( abs( P - f.e1 ) - ch, vec2( lw2 ) ) ) )
        {
            o = boxLine( P, f.e1, ch, lw2 ) * f.fa;
            result = over( vec4( gc * o, o ), result );
        }
        if ( !looksCulled || all( lessThan( abs( P - f.e2 ) - ch, vec2( lw2 ) ) ) )
        {
            o = boxLine( P, f.e2, ch, lw2 ) * f.fa;
            result = over( vec4( gc * o, o ), result );
        }
        // The clones listed for this pixel's tile, in order (every clone without culling).
        // (One loop over the listed clones as two words of bits: a loop per word of the table,
        // picking the word by index, cost a third of the look's time in a crowd.)
        uvec3 listed = tilePartsAt( uv, i );
        for ( uvec2 cloneLeft = uvec2( listed.x | ( listed.y << 16u ), listed.z ); any( notEqual( cloneLeft, uvec2( 0u ) ) ); )
        {
            int k;
            if ( cloneLeft.x != 0u )
            {
                k = findLSB( cloneLeft.x );
                cloneLeft.x &= cloneLeft.x - 1u;
            }
            else
            {
                k = 32 + findLSB( cloneLeft.y );
                cloneLeft.y &= cloneLeft.y - 1u;
            }
            if ( k >= clones ) break;
            vec4 cell = texelFetch( preTex, ivec2( k, i ), 0 );
            vec2 bc = cell.xy;
            float sc = cell.z;
            vec2 bh = ch * sc;
            vec2 lp = P - bc;
            vec2 ext = eyeCloneReach( bh );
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

// Whether the picture of the clone in this layout cell, which replaces everything drawn before it,
// covers the whole rectangle lo..hi (strictly: the table's rectangles reach two pixels beyond
// their pixels' centres, far more than any rounding).
bool eyeCloneCovers( vec4 cell, vec2 ch, vec2 lo, vec2 hi )
{
    vec2 bh = ch * cell.z;
    return all( lessThan( cell.xy - bh, lo ) ) && all( lessThan( hi, cell.xy + bh ) );
}

// The clones of face slot i that can draw in the rectangle lo..hi and show in the frame, as the
// bits of tilePartsAt: those drawn before a clone whose picture covers the rectangle are hidden;
// `covered` tells whether one does.
uvec3 eyeCloneClones( int i, vec2 lo, vec2 hi, out bool covered )
{
    uvec3 bits = uvec3( 0u );
    covered = false;
    if ( faceInfo[i].x < 0.05 ) return bits;
    vec2 ch = eyeCloneHalf( faceSlot( i ) );
    int clones = eyeCloneCount();
    for ( int k = 0; k < MAX_CLONES; ++k )
    {
        if ( k >= clones ) break;
        vec4 cell = texelFetch( preTex, ivec2( k, i ), 0 );
        if ( eyeCloneCovers( cell, ch, lo, hi ) )
        {
            bits = uvec3( 0u );
            covered = true;
        }
        if ( boxMeets( cell.xy, eyeCloneReach( ch * cell.z ), lo, hi ) ) bits[k / 16] |= 1u << uint( k % 16 );
    }
    return bits;
}
uvec3 partsEyeClone( int i, vec2 lo, vec2 hi )
{
    bool covered;
    return eyeCloneClones( i, lo, hi, covered );
}

// Whether face slot i's eye boxes or clones can draw in lo..hi; `hides` whether a clone covering
// the rectangle hides all that the slots before this one draw there.
bool reachHidesEyeClone( int i, vec2 lo, vec2 hi, out bool hides )
{
    uvec3 clones = eyeCloneClones( i, lo, hi, hides );
    if ( faceInfo[i].x < 0.05 ) return false;
    FaceSlot f = faceSlot( i );
    vec2 eyes = eyeCloneHalf( f ) + eyeCloneLine();
    return boxMeets( f.e1, eyes, lo, hi ) || boxMeets( f.e2, eyes, lo, hi ) || any( notEqual( clones, uvec3( 0u ) ) );
}
