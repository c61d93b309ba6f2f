// The face looks. The looks follow the tracked faces, which must not lag behind the body, so the
// framework's generic inertia stays off for this effect (the looks that want body inertia read it
// themselves).

// Layout table of the pre pass: one texel per clone and face slot.
vec4 fxPre( vec2 uv )
{
    return vec4( 0.0 );
}

void main()
{
    fragColor = safePM( texture( inputTexture, i_uv ) );
}
