// Small effects built on FXBase for the framework tests: they expose the assembled texts and
// the configuration SetupFX leaves behind.
#pragma once

#include "face/Face.h"
#include "framework/FXBase.h"

#include <string>

namespace fxtest {

// Everything the framework offers: generic inertia (the code never names the body's field),
// 3D relight, motion reveal, a pre and a state pass.
inline const char* kFullEffectCode = R"(// A test picture.
vec4 fxPre( vec2 uv ) { return vec4( uv, hash21( uv * 91.0 ), 1.0 ); }
vec4 fxState( vec2 uv ) { return stateAt( uv ) * 0.5 + vec4( preAt( uv ).rg, 0.0, 0.5 ); }
void main()
{
#if defined( FX_PRE ) || defined( FX_STATE )
    fragColor = vec4( 0.0 );
#else
    vec4 c = texture( inputTexture, i_uv );
    float n = fbm3( vec3( toP( i_uv / maxUV ) * 4.0, time ) ) + fbm2( i_uv * 8.0 ) * snoise( vec3( i_uv, 1.0 ) );
    vec3 lit = vol3D( srcRGB( i_uv / maxUV ), i_uv / maxUV, Edge_Smooth ) * grad4( n, hex( 0x102030 ), vec3( 1.0 ), vec3( 0.5 ), vec3( 0.0 ) );
    vec4 hud = vec4( 0.2 ) * maskAt( fxUV0 / maxUV );
    vec3 col = lit;
    float alpha = c.a;
    hudOver( col, alpha, hud );
    fragColor = safePM( over( outPM( col, alpha ), echoAt( 1, i_uv ) * float( echoCount ) + preCell( i_uv ) + stateCell( i_uv ) ) );
#endif
}
)";

// Brings its own Motion_Sens and reads the body's field itself: no framework motion controls,
// no generic inertia; 3D off.
inline const char* kOwnMotionCode = R"(void main()
{
    vec2 v = bodyVelP( i_uv ) + inertiaP( i_uv );
    fragColor = outPM( vec3( length( v ) * Motion_Sens ) + motionAt( i_uv ).rgb, 1.0 );
}
)";

class FullEffect : public FXBase {
public:
    FullEffect(const std::string& code = kFullEffectCode, bool with3D = true, int autoMaterial = 0, int maskKind = 0) {
        EnablePre();
        EnableState();
        SetupFX(code, with3D, autoMaterial, maskKind);
    }
    using ffglqs::Plugin::FragmentShader;
    const std::string& preText() const { return preText_; }
    const std::string& stateText() const { return stateText_; }
};

class OwnMotionEffect : public FXBase {
public:
    OwnMotionEffect() {
        AddRange("Motion_Sens", 0.5f, 0.0f, 1.0f);
        SetupFX(kOwnMotionCode, false, 3, 1);
    }
    using ffglqs::Plugin::FragmentShader;
    const std::string& preText() const { return preText_; }
    const std::string& stateText() const { return stateText_; }
};

// Every framework pass a plain effect can ask for: pre, state, echoes (with a Delay control when
// asked), generic inertia, 3D and motion reveal.
inline const char* const kEveryPassCode = R"(vec4 fxPre( vec2 uv ) { return vec4( uv, hash21( uv * 91.0 ), 1.0 ); }
vec4 fxState( vec2 uv ) { return stateAt( uv ) * 0.5 + vec4( preAt( uv ).rg, 0.0, 0.5 ); }
void main()
{
#if defined( FX_PRE ) || defined( FX_STATE )
    fragColor = vec4( 0.0 );
#else
    vec2 uv = i_uv / maxUV;
    vec4 c = texture( inputTexture, i_uv );
    vec3 lit = vol3D( srcRGB( uv ), uv, Edge_Smooth ) * 0.8 + vec3( 0.2 * maskAt( uv ) );
    vec4 past = echoAt( 1, uv ) * 0.3 + echoAt( 3, uv ) * 0.2;
    fragColor = safePM( over( outPM( lit, c.a ), past + preCell( i_uv ) * 0.2 + stateCell( i_uv ) * 0.2 ) );
#endif
}
)";

class EveryPassEffect : public FXBase {
public:
    explicit EveryPassEffect(bool delayControl) {
        if (delayControl) AddRange("Delay", 0.05f, 0.0f, 1.0f);
        EnablePre();
        EnableState(0.5f, 2);
        EnableHistory(4, 0.5f, 0.1f);
        SetupFX(kEveryPassCode, true, 0, 0);
    }
};

class FaceTexts : public Face {
public:
    using ffglqs::Plugin::FragmentShader;
    const std::string& preText() const { return preText_; }
    const std::string& stateText() const { return stateText_; }
};

}  // namespace fxtest
