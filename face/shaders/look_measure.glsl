// "Measure": crops of the eyes and mouth pasted in tilted boxes around each face, linked by blue
// measuring lines, each box with a numeric tag at its corner.

// Where part k (0..6) of face slot i goes: its box's centre qc, half size qh and tilt R (screen to
// the box's own axes), and the hash h its size, crop and tag come from; fc, fh and ed are the
// face box's centre and half size and the eye distance.
struct MeasurePart
{
    vec3 h;
    vec2 qc, qh;
    mat2 R;
};
MeasurePart measurePart( int i, int k, float layoutStep, vec2 fc, vec2 fh, float ed )
{
    MeasurePart m;
    m.h = hash32( vec2( float( k ), float( i ) + layoutStep ) );
    m.qc = fc + ( m.h.xy - 0.5 ) * fh * vec2( 3.4, 3.0 );
    m.qh = vec2( ed * ( 0.45 + 0.35 * m.h.z ), ed * ( 0.3 + 0.2 * m.h.x ) );
    m.R = rot2( ( m.h.z - 0.5 ) * 1.2 );
    return m;
}
float measureLine() { return max( Line_Width, 0.5 ) * px * 0.7; }
float measureTagHeight() { return 9.0 * px * Label_Size; }
float measureLayoutStep() { return floor( time * Clone_Rate * 0.25 ) * 0.1; }

vec4 lookMeasure()
{
    vec4 result = vec4( rgb * s.a, s.a );
    vec3 bl = vec3( 0.25, 0.4, 0.95 );
    float lw6 = measureLine();
    float th = measureTagHeight();
    float layoutStep = measureLayoutStep();
    for ( uint left = tileFaces; left != 0u; left &= left - 1u )
    {
        int i = findLSB( left );
        if ( faceInfo[i].x < 0.05 ) continue;
        FaceSlot f = faceSlot( i );
        vec2 fc = ( f.lo + f.hi ) * 0.5;
        vec2 fh = ( f.hi - f.lo ) * 0.5;
        vec2 m = vec2( ( f.e1.x + f.e2.x ) * 0.5, f.lo.y + 0.45 * fh.y );
        float ed = length( f.e2 - f.e1 );
        vec2 r = abs( P - fc ) - fh * vec2( 1.7, 1.5 );
        if ( r.x > ed + 3.4 * th + 2.0 * lw6 + 2.0 * px || r.y > ed + 1.4 * th + 2.0 * lw6 + 2.0 * px ) continue;
        // The parts listed for this pixel's tile (every part without culling); each part's line
        // starts at the part before it, the first at the face's centre.
        for ( uint listed = tilePartsAt( uv, i ).x & 0x7Fu; listed != 0u; listed &= listed - 1u )
        {
            int k = findLSB( listed );
            MeasurePart part = measurePart( i, k, layoutStep, fc, fh, ed );
            vec2 prev = k == 0 ? fc : measurePart( i, k - 1, layoutStep, fc, fh, ed ).qc;
            int kind = k - ( k / 3 ) * 3;
            vec2 feature = kind == 0 ? f.e1 : ( kind == 1 ? f.e2 : m );
            vec2 lp = part.R * ( P - part.qc );
            if ( abs( lp.x ) < part.qh.x && abs( lp.y ) < part.qh.y )
                result = vec4( srcRGB( toUV( feature + lp * ( 0.9 + 0.3 * part.h.y ) ) ), 1.0 );
            float o = ( 1.0 - smoothstep( 0.0, lw6, abs( max( abs( lp.x ) - part.qh.x, abs( lp.y ) - part.qh.y ) ) ) ) * f.fa;
            o = max( o, ( 1.0 - smoothstep( 0.0, lw6, segDist( P, prev, part.qc ) ) ) * f.fa * 0.8 );
            result = over( vec4( bl * o, o ), result );
            // The tag sits on the box's top-right corner as drawn (local to screen is the inverse of the part's R).
            vec2 tagO = part.qc + part.qh * part.R;
            vec2 tq = ( P - tagO ) / vec2( 0.75 * th, th );
            if ( tq.x >= -0.2 && tq.x < 4.2 && tq.y >= -0.2 && tq.y < 1.2 )
            {
                // Three digits with a dot after the first.
                int number = int( part.h.x * 999.0 );
                int ci = int( floor( tq.x ) );
                vec2 cp = vec2( fract( tq.x ), tq.y );
                int digit = ci == 0 ? number / 100 : ( ci == 2 ? ( number / 10 ) - ( number / 100 ) * 10 : number - ( number / 10 ) * 10 );
                float t = 0.0;
                if ( ci == 1 ) t = abs( cp.x - 0.3 ) <= 0.12 && cp.y >= 0.1 && cp.y <= 0.3 ? 1.0 : 0.0;
                else if ( ci >= 0 && ci <= 3 ) t = glyph( cp, digit );
                result = over( vec4( mix( vec3( 0.96, 1.0, 0.92 ), vec3( 0.05, 0.1, 0.3 ), t ) * f.fa, f.fa ), result );
            }
        }
    }
    return result;
}

// The parts of face slot i that can draw in the rectangle lo..hi: a part's crop and outline lie
// within its turned box widened by a line width, its line within a line width of the segment from
// the part before, its tag in the box the look tests.
uvec3 partsMeasure( int i, vec2 lo, vec2 hi )
{
    uint bits = 0u;
    if ( faceInfo[i].x < 0.05 ) return uvec3( 0u );
    FaceSlot f = faceSlot( i );
    float lw6 = measureLine();
    float th = measureTagHeight();
    float layoutStep = measureLayoutStep();
    vec2 fc = ( f.lo + f.hi ) * 0.5;
    vec2 fh = ( f.hi - f.lo ) * 0.5;
    float ed = length( f.e2 - f.e1 );
    vec2 prev = fc;
    for ( int k = 0; k < 7; ++k )
    {
        MeasurePart part = measurePart( i, k, layoutStep, fc, fh, ed );
        vec2 tagO = part.qc + part.qh * part.R;
        // The crop and outline lie within qh plus a line width along the part's own axes (lp = R
        // times the offset from qc), so on screen within |R|-transposed times that of qc.
        vec2 own = part.qh + lw6;
        vec2 turned = vec2( dot( abs( part.R[0] ), own ), dot( abs( part.R[1] ), own ) ) * 1.001;
        if ( boxMeets( part.qc, turned, lo, hi ) || segmentMeets( prev, part.qc, lw6, lo, hi ) ||
             boxMeets( tagO + vec2( 1.5 * th, 0.5 * th ), vec2( 1.65 * th, 0.7 * th ), lo, hi ) )
            bits |= 1u << uint( k );
        prev = part.qc;
    }
    return uvec3( bits, 0u, 0u );
}

// The box the look tests before drawing a face's crops, lines and tags, and then its parts.
bool reachMeasure( int i, vec2 lo, vec2 hi )
{
    if ( faceInfo[i].x < 0.05 ) return false;
    FaceSlot f = faceSlot( i );
    float lw6 = measureLine();
    float th = measureTagHeight();
    float ed = length( f.e2 - f.e1 );
    vec2 fh = abs( f.hi - f.lo ) * 0.5;
    vec2 extra = vec2( ed + 3.4 * th, ed + 1.4 * th ) + 2.0 * lw6 + 2.0 * px;
    return boxMeets( ( f.lo + f.hi ) * 0.5, fh * vec2( 1.7, 1.5 ) + extra, lo, hi ) && partsMeasure( i, lo, hi ).x != 0u;
}
