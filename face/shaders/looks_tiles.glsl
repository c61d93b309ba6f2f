// The screen-tile table pass (run as its own program before the main pass, one texel a tile and
// list; see tileTex): for tile (tx, ty) it lists the face slots whose look's reach (reach<look>,
// the bounds the look itself draws within) meets the tile, and for a look drawn in parts, per
// face slot, the parts that do (lookParts); less the slots that a later slot's look covering the
// whole tile hides (lookReaches tells). Tiles at the table's edges stretch out without end, so that
// displaced pixels beyond the frame still find their faces.
float tileBits( uint bits ) { return float( bits ) - 32768.0; }

vec4 fxPre( vec2 unused )
{
    px = PX();
    ivec2 c = ivec2( gl_FragCoord.xy );
    int tx = c.x % max( tileGrid.x, 1 );
    int list = c.x / max( tileGrid.x, 1 );
    ivec2 t = ivec2( tx, c.y );
    vec2 lo = toP( vec2( t * TILE_SIZE ) / resolution ) - 2.0 * px;
    vec2 hi = toP( vec2( t * TILE_SIZE + TILE_SIZE ) / resolution ) + 2.0 * px;
    lo = mix( lo, vec2( -1e9 ), lessThanEqual( t, ivec2( 0 ) ) );
    hi = mix( hi, vec2( 1e9 ), greaterThanEqual( t, tileGrid - 1 ) );
    int n = faceSlots();
    if ( list == 0 )
    {
        int style = int( Style + 0.5 );
        uint faces = 0u, hiding = 0u;
        for ( int i = 0; i < n; ++i )
        {
            bool hides;
            if ( lookReaches( style, i, lo, hi, hides ) )
            {
                faces |= 1u << uint( i );
                if ( hides ) hiding |= 1u << uint( i );
            }
        }
        // The last slot whose look covers the whole tile hides every slot drawn before it.
        if ( hiding != 0u ) faces &= ~( ( 1u << uint( findMSB( hiding ) ) ) - 1u );
        return vec4( tileBits( faces & 0xFFFFu ), tileBits( faces >> 16u ), 0.0, 0.0 );
    }
    uvec3 parts = list - 1 < n ? lookParts( int( Style + 0.5 ), list - 1, lo, hi ) : uvec3( 0u );
    return vec4( tileBits( parts.x ), tileBits( parts.y ), tileBits( parts.z ), 0.0 );
}
