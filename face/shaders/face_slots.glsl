// The tracked faces, one slot per face in track order; entries past faceCount are zero.
// Coordinates are 0..1 over the input frame, y upwards.
uniform int faceCount;
uniform vec4 faceBox[MAXF];    // padded face box (x0, y0, x1, y1)
uniform vec4 faceInfo[MAXF];   // (alpha, id, confidence, age in seconds)
uniform int faceId[MAXF];      // the identity exactly (a float holds it exactly only up to 2^24)
uniform vec4 faceEyes[MAXF];   // eye A (x, y), eye B (x, y)
uniform vec4 faceNM[MAXF];     // nose (x, y), mouth centre (x, y)
uniform sampler2D labelTex;    // font-rendered labels, one row per slot (when fontLabels is 1)
uniform vec4 labelUV[MAXF];    // (u0, v0, u1, v1) of the slot's label in labelTex
uniform float fontLabels;
uniform vec2 cardOff[MAXF];    // horizontal slide of the slot's ID card in P units

// The four-hex-digit code of an identity (faceId[i]), the same the label texts show.
int faceIdCode( int id )
{
    return int( ( uint( id ) * 40503u + 7919u ) & 0xFFFFu );
}

// The two score digits of a confidence (faceInfo[i].z): nearest whole percent, 0..99.
int faceScoreDigits( float confidence )
{
    return clamp( int( floor( confidence * 100.0 + 0.5 ) ), 0, 99 );
}
