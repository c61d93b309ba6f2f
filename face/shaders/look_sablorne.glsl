// "Sablorne": every face cut out into its own ID card: a thin cyan frame with brighter corner
// brackets, the face's label across the top with a hairline rule under it, and everything
// outside the cards see-through (or the faded picture, by Background).

// The same card size and place as the card layout that computes cardOff: the face box's centre,
// the card's centre and its half size.
void sablorneCard( int i, FaceSlot f, out vec2 fc, out vec2 cc, out vec2 hs )
{
    vec2 fsz = ( f.hi - f.lo ) / ( 1.0 + Box_Pad );
    fc = ( f.lo + f.hi ) * 0.5;
    float cw = max( fsz.x, 0.8 * fsz.y ) * 2.15 * Card_Size;
    float ch = cw / max( Card_Aspect, 0.2 );
    cc = fc + vec2( 0.0, 0.11 * ch ) + cardOff[i];
    hs = vec2( cw, ch ) * 0.5;
}
float sablorneLine() { return max( 0.45 * Line_Width, 0.8 ) * px; }
// Beyond this distance from its centre a card draws nothing, however it is turned.
float sablorneCardRadius( vec2 hs, float lw ) { return length( hs ) * 1.001 + 3.0 * lw + 3.0 * px; }

// Face slot i's card at the pixel, premultiplied and faded in (nothing where it draws nothing).
vec4 sablorneCardAt( int i )
{
    if ( faceInfo[i].x < 0.05 ) return vec4( 0.0 );
    // The cards are locked to the screen: P from the undisplaced coordinate, whatever inertia
    // might have done to the one the picture is read through.
    vec2 Ps = toP( fxUV0 / maxUV );
    vec3 cy = vec3( 0.25, 0.85, 1.0 );
    vec3 tcol = vec3( 0.62, 0.92, 1.0 );
    float lw = sablorneLine();
    bool header = Labels && fontLabels > 0.5;
    float nk = floor( time * 12.0 );
    FaceSlot f = faceSlot( i );
    vec2 fc, cc, hs;
    sablorneCard( i, f, fc, cc, hs );
    float cw = 2.0 * hs.x, ch = 2.0 * hs.y;
    vec2 off = cardOff[i];
    // Outside the card's circle the card, turned any way, draws nothing.
    if ( looksCulled && length( Ps - cc ) > sablorneCardRadius( hs, lw ) ) return vec4( 0.0 );
    vec2 v = f.e2 - f.e1;
    if ( v.x < 0.0 ) v = -v;
    float roll = clamp( atan( v.y, max( v.x, 1e-4 ) ), -0.6, 0.6 ) * Card_Tilt;
    vec2 q = rot2( -roll ) * ( Ps - cc );
    float sd = max( abs( q.x ) - hs.x, abs( q.y ) - hs.y );
    if ( sd > 3.0 * lw + 2.0 * px ) return vec4( 0.0 );
    float inside = 1.0 - smoothstep( -0.6 * px, 0.6 * px, sd );

    // The picture through the card moves with its card.
    vec4 pic = srcPM( toUV( fc + ( Ps - off - fc ) / max( Card_Zoom, 0.2 ) ) );
    vec3 prgb = pic.a > 1e-4 ? pic.rgb / pic.a : vec3( 0.0 );
    prgb = mix( prgb, clamp( prgb * vec3( 0.88, 0.97, 1.1 ) + vec3( 0.0, 0.01, 0.03 ), 0.0, 1.0 ), Tint );
    float pl = luma( prgb );
    prgb = clamp( mix( vec3( pl ), prgb, 1.0 + 0.22 * Face_Pop ) * ( 1.0 + 0.12 * Face_Pop ) - 0.06 * Face_Pop, 0.0, 1.0 );
    if ( oddRow() ) prgb *= 1.0 - 0.12 * Scanlines;
    vec4 card = vec4( clamp( prgb + 0.4 * grain, 0.0, 1.0 ), 1.0 ) * inside;

    vec2 tq = q + hs;
    float mg = 0.028 * cw;
    float hx = 0.0;
    if ( header )
    {
        vec4 r = labelUV[i];
        float asp = labelAspect( r );
        float lg = brandWithText() ? 1.25 * brandLogoPos.z * brandLogoAsp() + 0.35 : 0.0;
        float th = min( 0.088 * ch * Label_Size, ( cw - 2.0 * mg ) / max( asp + lg, 0.5 ) );
        float tw = clamp( cw - 2.0 * mg - lg * th, asp * th, 1.8 * asp * th );
        vec2 o = vec2( mg + lg * th, ch - 0.45 * mg - th );
        vec2 tt = ( tq - o ) / vec2( max( tw, 1e-4 ), th );
        // The label and its shadow have no ink above or below their line (tt.y and tt.y + 0.06
        // outside 0..1); only the logo beside it, when there is one, reaches further.
        if ( !looksCulled || lg > 0.0 || ( tt.y >= -0.07 && tt.y <= 1.01 ) )
        {
            if ( hash21( vec2( nk, floor( 5.0 * tt.y ) + f.id ) ) < 0.25 * Text_Noise )
                tt.x += ( hash21( vec2( nk, 7.0 ) ) - 0.5 ) * 0.05 * Text_Noise;
            float ink = labelInk( r, tt );
            float sh = labelInk( r, tt + vec2( -0.004, 0.06 ) );
            card = over( vec4( 0.0, 0.05, 0.15, 1.0 ) * sh * 0.28 * inside, card );
            float fl = hash21( vec2( 1.7 * nk, f.id ) ) >= 0.93 ? 1.0 - 0.3 * Text_Noise : 1.0;
            card = over( vec4( tcol, 1.0 ) * ink * fl * inside, card );
            if ( lg > 0.0 ) card = over( brandLogoBeside( tq, o, th ) * inside, card );
        }
        hx = th;
    }
    if ( hx > 0.0 )
    {
        float ry = ch - 0.45 * mg - 1.18 * hx;
        float rule = tq.x >= 0.5 * mg && tq.x <= cw - 0.5 * mg ? 1.0 - smoothstep( 0.0, 0.9 * px, abs( tq.y - ry ) ) : 0.0;
        float tick = tq.x <= 0.5 * mg + 0.12 * cw || tq.x >= cw - 0.5 * mg - 0.12 * cw ? 1.0 : 0.0;
        card = over( vec4( cy, 1.0 ) * rule * ( 0.35 + 0.55 * tick ) * inside, card );
    }

    float edge = 1.0 - smoothstep( 0.5 * lw, 0.5 * lw + px, abs( sd ) );
    vec2 cd = hs - abs( q );
    float cl = 0.075 * cw;
    float corner = min( cd.x, cd.y ) <= 2.2 * lw && max( cd.x, cd.y ) <= cl && min( cd.x, cd.y ) >= -0.6 * lw ? 1.0 : 0.0;
    float fr = max( 0.85 * edge, corner );
    card = over( vec4( mix( cy, vec3( 0.75, 0.97, 1.0 ), 0.5 * corner ), 1.0 ) * fr, card );
    return card * f.fa;
}

vec4 lookSablorne()
{
    vec4 result = vec4( rgb * s.a, s.a ) * Background;
    // The cards are listed by the tile of the screen-locked place too.
    uint faces = tileFacesAt( fxUV0 / maxUV );
    if ( !looksCulled )
    {
        for ( uint left = faces; left != 0u; left &= left - 1u ) result = over( sablorneCardAt( findLSB( left ) ), result );
        return result;
    }
    // A card of alpha exactly 1 leaves exactly itself over whatever lies under it: the cards are
    // found from the last face back to the first opaque one, then laid in order from there.
    vec4 cards[MAXF];
    int found = 0;
    for ( uint left = faces; left != 0u; left &= ~( 1u << uint( findMSB( left ) ) ) )
    {
        cards[found] = sablorneCardAt( findMSB( left ) );
        if ( cards[found++].a == 1.0 ) break;
    }
    for ( int k = found - 1; k >= 0; --k ) result = over( cards[k], result );
    return result;
}

bool reachSablorne( int i, vec2 lo, vec2 hi )
{
    if ( faceInfo[i].x < 0.05 ) return false;
    vec2 fc, cc, hs;
    sablorneCard( i, faceSlot( i ), fc, cc, hs );
    return boxMeets( cc, vec2( sablorneCardRadius( hs, sablorneLine() ) ), lo, hi );
}
