// The plain picture through the face effect's whole pipeline: what every look pays before it
// draws anything (readback, tracking, analysis passes, the pre pass, the main pass's set-up).
// Like the looks it keeps the framework's generic inertia off.
vec4 fxPre( vec2 uv )
{
    return vec4( 0.0 );
}

void main()
{
    fragColor = safePM( srcPM( i_uv / maxUV ) );
}
