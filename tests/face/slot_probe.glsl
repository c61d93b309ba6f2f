// A test look: white inside every filled face slot's box, black elsewhere. Every face-slot
// uniform takes part, so that none is optimised away and all can be read back.
vec4 fxPre( vec2 uv )
{
    return vec4( 0.0 );
}

void main()
{
    vec2 uv = i_uv / maxUV;
    float inside = 0.0;
    float keep = fontLabels + texture( labelTex, vec2( 0.5 ) ).r;
    for ( int i = 0; i < MAXF; ++i )
    {
        keep += faceInfo[i].x + float( faceId[i] ) + faceEyes[i].x + faceNM[i].x + labelUV[i].z + cardOff[i].x;
        vec4 b = faceBox[i];
        if ( i < faceCount && uv.x > b.x && uv.x < b.z && uv.y > b.y && uv.y < b.w ) inside = 1.0;
    }
    fragColor = keep < -1e20 ? vec4( 1.0, 0.0, 0.0, 1.0 ) : vec4( vec3( inside ), 1.0 );
}
