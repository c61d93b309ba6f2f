// The per-pixel set-up, then the look Style chooses (lookOfStyle, written from the table of looks).
void main()
{
    lookSetup();
    fragColor = safePM( lookOfStyle( int( Style + 0.5 ) ) );
}

// Eye Clone layout: texel (clone k, face slot i) holds a clone's centre in P space, its scale and
// which eye it copies. It changes Clone_Rate times a second.
vec4 fxPre( vec2 uv )
{
    float k = floor( uv.x * float( MAX_CLONES ) );
    float i = floor( uv.y * float( MAXF ) );
    vec3 h = hash32( vec2( k + i * 50.0, floor( time * Clone_Rate ) * 0.37 ) );
    return vec4( ( 0.08 + 0.84 * h.x ) * ASPECT(), 0.08 + 0.84 * h.y, 1.2 + 1.6 * h.z, h.z );
}
