
void main()
{
    vec2 uv0 = i_uv / maxUV;
    fxUV = i_uv;
    fxUV0 = i_uv;
#if FX_GENERIC_INERTIA
    if ( Inertia > 0.0 )
    {
        // The spring displacement, low-passed over nine taps (once per frame for big outputs).
        vec2 Dm = vec2( 0.0 );
        if ( fxInertiaPre > 0.5 )
        {
            Dm = texture( inertiaField, clamp( uv0, 0.0, 1.0 ) ).rg;
        }
        else
        {
            for ( int k = 0; k < 9; ++k )
            {
                float a = 2.39996 * float( k );
                float r = k == 0 ? 0.0 : 0.04 * sqrt( float( k ) / 8.0 );
                vec2 offset = vec2( cos( a ) * r * resolution.y / max( resolution.x, 1.0 ), sin( a ) * r );
                Dm += ( k == 0 ? 2.0 : 1.0 ) * inertiaD( uv0 + offset );
            }
            Dm /= 10.0;
        }
        float dl = length( Dm );
        if ( dl > 0.02 ) Dm *= 0.02 / dl;
        Dm *= smoothstep( 0.0015, 0.005, dl );
        fxUV = i_uv - Dm * Inertia * maxUV;
    }
#endif
    fxMainOrv();
#if FX_MAKE_3D
    if ( Studio_3D > 0.001 )
        fragColor = make3DPM( fragColor, uv0, 0.9 * Studio_3D, 0.6 * Studio_3D, 0.7 * Studio_3D );
#endif
#if FX_MOTION_REVEAL
    if ( Motion_Mode > 0.5 && Motion > 0.001 )
    {
        float mv = smoothstep( 0.02, 0.5, texture( revealField, i_uv ).r );
        fragColor = mix( srcPM( uv0 ), fragColor, mix( 1.0, mv, Motion ) );
    }
#endif
#if FX_BRAND
    fragColor = brandScreen( fragColor, uv0 );
#endif
}
