// "Surveillance" and "Crowd Color": the tinted picture, hard face boxes with corner brackets, a
// label bar above every face, a scan line running down each box and the faces popped out.

// A font label bar above the face: the atlas text of slot i, swaying, zooming and glitching.
// The font label bar's place: its height lh, text width tw, its centre at rest and the half size
// of the box around the rest place that nothing of the bar (swaying, zooming, glitching, with the
// logo in front) leaves.
void surveillanceFontLabelPlace( int i, FaceSlot f, float lw, out float lh, out float tw, out float reach,
                                 out vec2 rest, out vec2 bound )
{
    vec2 sz = f.hi - f.lo;
    lh = max( 16.0 * px * Label_Size, 0.16 * sz.y );
    tw = lh * max( labelAspect( labelUV[i] ), 0.5 );
    // Nothing of the bar, its glitch shift or the logo in front reaches further than this.
    reach = 1.1 * ( length( vec2( 0.5 * tw + 0.25 * lh + 0.5 * lh * Text_Noise, 0.5 * lh ) ) + logoReach( lh ) );
    rest = vec2( ( f.lo.x + f.hi.x ) * 0.5, f.hi.y + 3.0 * lw + 0.62 * lh );
    // The sway moves the bar sideways by at most 0.18 lh.
    bound = vec2( reach + abs( Text_Sway ) * lh * 0.19 + px, reach );
    if ( looksCulled )
    {
        // Tighter: the bar's half size (hx, hy) before the turn of at most 0.07 Text_Sway radians
        // and the zoom of at most 1 + 0.09 Text_Zoom.
        float logo = logoReach( lh );
        float hx = 0.5 * ( tw + 0.5 * lh ) + 0.5 * lh * abs( Text_Noise ) + logo;
        float hy = 0.5 * lh + logo;
        float turn = 0.07 * abs( Text_Sway ), zoom = 1.0 + 0.09 * abs( Text_Zoom );
        vec2 tight = zoom * vec2( hx + turn * hy, hy + turn * hx ) * 1.01 + 2.0 * px;
        bound = min( bound, tight + vec2( abs( Text_Sway ) * lh * 0.19, 0.0 ) );
    }
}

vec4 surveillanceFontLabel( int i, FaceSlot f, float lw, vec3 accent, vec3 ink )
{
    float lh, tw, reach;
    vec2 rest, bound;
    surveillanceFontLabelPlace( i, f, lw, lh, tw, reach, rest, bound );
    vec4 r = labelUV[i];
    // Pixels beyond the bound are left before any trigonometry, so that faces far away cost little.
    if ( any( greaterThan( abs( P - rest ), bound ) ) ) return vec4( 0.0 );
    float ph = f.id * 1.7;
    float zs = 1.0 + Text_Zoom * 0.09 * sin( time * 1.9 + ph );
    float sw = Text_Sway * 0.07 * sin( time * 1.3 + ph * 2.1 );
    vec2 c0 = vec2( rest.x + Text_Sway * lh * 0.18 * sin( time * 0.9 + ph ), rest.y );
    if ( any( greaterThan( abs( P - c0 ), vec2( reach ) ) ) ) return vec4( 0.0 );
    vec2 q = rot2( sw ) * ( P - c0 ) / zs;
    float nk = floor( time * 14.0 );
    float band = floor( ( q.y / lh + 0.5 ) * 6.0 );
    if ( hash21( vec2( nk, band + f.id ) ) < Text_Noise * 0.35 )
        q.x += ( hash21( vec2( band, nk + 3.0 ) ) - 0.5 ) * lh * Text_Noise;
    vec4 o = vec4( 0.0 );
    vec2 tq = vec2( q.x / ( tw + 0.5 * lh ) + 0.5, q.y / lh + 0.5 );
    if ( all( greaterThanEqual( tq, vec2( 0.0 ) ) ) && all( lessThanEqual( tq, vec2( 1.0 ) ) ) )
    {
        vec2 tt = vec2( q.x / tw + 0.5, q.y / lh + 0.5 );
        float t = 0.0;
        if ( tt.x >= 0.0 && tt.x <= 1.0 )
        {
            float split = Text_Noise * 0.004 * ( hash21( vec2( nk, f.id ) ) >= 0.85 ? 1.0 : 0.0 );
            vec2 a = vec2( mix( r.x, r.z, tt.x ), mix( r.w, r.y, tt.y ) );
            t = max( textureLod( labelTex, a, 0.0 ).r, 0.6 * textureLod( labelTex, a + vec2( split, 0.0 ), 0.0 ).r );
        }
        float fl = 1.0 - Text_Noise * 0.35 * ( hash21( vec2( nk * 1.3, f.id ) ) >= 0.9 ? 1.0 : 0.0 );
        o = vec4( mix( accent, ink, t ) * f.fa * fl, f.fa * fl );
    }
    return over( brandLogoBeside( q, vec2( -( tw + 0.5 * lh ) * 0.5, -lh * 0.5 ), lh ) * f.fa, o );
}

// The built-in label: a solid accent bar reading "IDID SS" in hex glyphs.
// The hex label bar's corners l0 (bottom left) and l1, its height lh and character width cw.
void surveillanceHexLabelPlace( FaceSlot f, float lw, out vec2 l0, out vec2 l1, out float lh, out float cw )
{
    vec2 sz = f.hi - f.lo;
    lh = max( 16.0 * px * Label_Size, 0.16 * sz.y );
    l0 = vec2( f.lo.x - 3.0 * lw, f.hi.y + 3.0 * lw );
    cw = 0.62 * lh;
    l1 = vec2( max( f.hi.x + 3.0 * lw, l0.x + 7.6 * cw ), l0.y + lh );
}

vec4 surveillanceHexLabel( FaceSlot f, float lw, vec3 accent, vec3 ink )
{
    vec2 l0, l1;
    float lh, cw;
    surveillanceHexLabelPlace( f, lw, l0, l1, lh, cw );
    if ( any( greaterThan( abs( P - ( l0 + l1 ) * 0.5 ), ( l1 - l0 ) * 0.5 + px + logoReach( lh ) ) ) ) return vec4( 0.0 );
    vec4 o = vec4( 0.0 );
    if ( all( greaterThanEqual( P, l0 ) ) && all( lessThanEqual( P, l1 ) ) )
    {
        vec2 lp = ( P - l0 - vec2( 0.3 * cw, 0.08 * lh ) ) / vec2( cw, 0.84 * lh );
        float t = tagInk( lp, int( floor( lp.x ) ), f.code, f.conf );
        o = vec4( mix( accent, ink, t ) * f.fa, f.fa );
    }
    return over( brandLogoBeside( P, l0, lh ) * f.fa, o );
}

vec4 surveillanceLook( bool crowd )
{
    vec3 tinted = crowd ? vec3( clamp( ( L - 0.5 ) * 1.25 + 0.5 + grain, 0.0, 1.0 ) )
                        : mix( sp( pal, 0 ), sp( pal, 1 ), clamp( L * 1.1 + grain, 0.0, 1.0 ) );
    vec3 col = mix( rgb, tinted, Tint );
    float lw = max( Line_Width, 0.5 ) * px;
    vec3 accent = sp( pal, 2 );
    vec3 ink = sp( pal, 3 );
    vec4 overlay = vec4( 0.0 );
    float inside = 0.0;
    for ( uint left = tileFaces; left != 0u; left &= left - 1u )
    {
        int i = findLSB( left );
        if ( faceInfo[i].x <= 0.001 ) continue;
        FaceSlot f = faceSlot( i );
        vec2 sz = f.hi - f.lo;
        float m = 3.0 * lw + px;
        bool nearBox = all( greaterThanEqual( P, f.lo - m ) ) && all( lessThanEqual( P, f.hi + m ) );
        float inBox = 0.0;
        if ( nearBox )
        {
            vec2 d = min( P - f.lo, f.hi - P );
            inBox = min( d.x, d.y ) >= 0.0 ? 1.0 : 0.0;
            inside = max( inside, inBox * f.fa );
            float ol = inBox * ( min( d.x, d.y ) < lw ? 1.0 : 0.0 );
            vec2 e = max( f.lo - P, P - f.hi );
            float em = max( e.x, e.y );
            float outer = em >= 0.0 && em <= 3.0 * lw ? 1.0 : 0.0;
            vec2 cd = min( abs( P - f.lo ), abs( P - f.hi ) );
            float corner = min( cd.x, cd.y ) <= 3.0 * lw && max( cd.x, cd.y ) <= 0.22 * min( sz.x, sz.y ) ? outer : 0.0;
            float ln = max( ol, corner ) * f.fa;
            overlay = over( vec4( accent * ln, ln ), overlay );
        }
        if ( Labels )
            overlay = over( fontLabels > 0.5 ? surveillanceFontLabel( i, f, lw, accent, ink )
                                             : surveillanceHexLabel( f, lw, accent, ink ), overlay );
        if ( inBox > 0.0 )
        {
            float sy = f.lo.y + sz.y * fract( f.age * 0.8 + float( i ) * 0.37 );
            float scan = ( 1.0 - smoothstep( 0.0, 2.0 * px, abs( P.y - sy ) ) ) * 0.5 * Scan * f.fa;
            overlay = over( vec4( accent * scan, scan ), overlay );
        }
    }
    vec3 pop = crowd ? mix( rgb, vec3( 1.0, 0.42, 0.12 ) * ( 0.25 + 1.2 * L ), 0.65 )
                     : mix( rgb, sp( pal, 1 ) * ( 0.25 + L ), 0.25 );
    col = mix( col, pop, inside * Face_Pop );
    if ( oddRow() ) col *= 1.0 - Scanlines * 0.25;
    return over( overlay, vec4( col * s.a, s.a ) );
}

vec4 lookSurveillance() { return surveillanceLook( false ); }
vec4 lookCrowdColor() { return surveillanceLook( true ); }

// A face's box with its brackets, and its label bar.
bool reachSurveillance( int i, vec2 lo, vec2 hi )
{
    if ( faceInfo[i].x <= 0.001 ) return false;
    FaceSlot f = faceSlot( i );
    float lw = max( Line_Width, 0.5 ) * px;
    if ( boxMeets( ( f.lo + f.hi ) * 0.5, ( f.hi - f.lo ) * 0.5 + 3.0 * lw + px, lo, hi ) ) return true;
    if ( !Labels ) return false;
    if ( fontLabels > 0.5 )
    {
        float lh, tw, reach;
        vec2 rest, bound;
        surveillanceFontLabelPlace( i, f, lw, lh, tw, reach, rest, bound );
        return boxMeets( rest, bound, lo, hi );
    }
    vec2 l0, l1;
    float lh, cw;
    surveillanceHexLabelPlace( f, lw, l0, l1, lh, cw );
    return boxMeets( ( l0 + l1 ) * 0.5, ( l1 - l0 ) * 0.5 + px + logoReach( lh ), lo, hi );
}
bool reachCrowdColor( int i, vec2 lo, vec2 hi ) { return reachSurveillance( i, lo, hi ); }
