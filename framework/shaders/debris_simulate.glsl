// Debris simulation: one texel per piece. Every pass computes the complete update of the piece
// under the fragment from the previous state; `stage` picks which of the four textures it writes.
uniform sampler2D fxTex;      // effect capture (this frame's main pass)
uniform sampler2D s0Tex;      // position, velocity
uniform sampler2D s1Tex;      // life, gravity, angle, spin
uniform sampler2D s2Tex;      // size, phase seed, spawned, life-span factor
uniform sampler2D s3Tex;      // depth, depth velocity, tilt, tilt speed
uniform sampler2D physTex;    // rg body velocity
uniform sampler2D fieldTex;   // r mask, g small blur, b large blur
uniform sampler2D motionTex;  // r motion history, when useMotion
uniform float useMotion;
uniform float dt;
uniform float amount;
uniform float inertia;
uniform float seed;
uniform float stage;
uniform float aspect;
uniform float mG, mTau, mInherit, mPop, mSpin, mLife, mSizeMin, mSizeMax, mSpawn, mDrip, mTurb, mSizeBy;
uniform float mRest, mFric, mCollide, mFloor;

// Gradient of the large blur with a fixed step: it points into the body.
vec2 wideGradient(vec2 p)
{
    const float e = 0.004;
    return vec2(texture(fieldTex, p + vec2(e, 0.0)).b - texture(fieldTex, p - vec2(e, 0.0)).b,
                texture(fieldTex, p + vec2(0.0, e)).b - texture(fieldTex, p - vec2(0.0, e)).b);
}

void main()
{
    int i = int(gl_FragCoord.x);
    float fi = float(i);
    vec4 s0 = texelFetch(s0Tex, ivec2(i, 0), 0);
    vec4 s1 = texelFetch(s1Tex, ivec2(i, 0), 0);
    vec4 s2 = texelFetch(s2Tex, ivec2(i, 0), 0);
    vec4 s3 = texelFetch(s3Tex, ivec2(i, 0), 0);

    vec2 pos = s0.xy;
    vec2 vel = s0.zw;
    float life = s1.x, grav = s1.y, ang = s1.z, spin = s1.w;
    float size = s2.x, phase = s2.y, spawned = 0.0;
    float lifeSpan = s2.w > 0.1 ? s2.w : 1.0;
    float z = s3.x, zv = s3.y, tilt = s3.z, tiltV = s3.w;
    float sizeMid = 0.5 * (mSizeMin + mSizeMax);

    if (life > 0.0) {
        // Drag and gravity stepped exactly, whatever the frame rate; bigger pieces fall faster.
        float tau = mTau * clamp(size / max(sizeMid, 1e-4), 0.35, 2.8);
        float k = exp(-dt / tau);
        vec2 gv = vec2(0.0, -grav) * tau;
        vec2 u = vel;
        vel = gv + (u - gv) * k;
        vel += vec2(h21(vec2(fi, seed)) - 0.5, h21(vec2(seed, fi + 5.0)) - 0.5) * mTurb * vec2(1.0 / aspect, 1.0) *
               sqrt(dt) * 4.0;
        pos += gv * dt + (u - gv) * tau * (1.0 - k);
        float age = (1.0 - life) * mLife;

        // The moving body, for pieces at its depth.
        if (mCollide > 0.0 && age > 0.08 && abs(z) < 0.28) {
            vec4 F = texture(fieldTex, pos);
            if (F.r > 0.5) {
                vec2 gn = wideGradient(pos);
                vec2 gP = vec2(gn.x / aspect, gn.y);
                float gl = length(gP);
                if (gl > 1e-6) {
                    vec2 nrm = -gP / gl;
                    vec2 vP = vec2(vel.x * aspect, vel.y);
                    vec2 bP = texture(physTex, pos).rg * 1.6;
                    bP.x *= aspect;
                    vec2 vr = vP - bP;
                    float vn = dot(vr, nrm);
                    if (vn < 0.0) {
                        vec2 vt = vr - vn * nrm;
                        float r = mRest * mCollide;
                        float fr = mFric * mCollide;
                        vr = -r * vn * nrm + vt * (1.0 - fr);
                        spin += (vt.x * nrm.y - vt.y * nrm.x) * 40.0 * fr;  // grazing hits tumble
                        tiltV += abs(vn) * 6.0 * fr;
                        vec2 nv = bP + vr;
                        vel = vec2(nv.x / aspect, nv.y);
                    }
                    float pen = max((F.g - 0.5) * 0.03, 0.0) + 0.004;
                    pos += vec2(nrm.x / aspect, nrm.y) * pen * mCollide;
                }
            }
        }

        // The floor: bounce, settle, slide and lie down flat.
        if (mFloor > 0.5 && mCollide > 0.0 && grav > 0.05) {
            float fy = 0.03 + size * 0.5;
            if (pos.y < fy) {
                pos.y = fy;
                if (vel.y < 0.0) {
                    vel.y = -vel.y * mRest;
                    if (vel.y < 0.06) vel.y = 0.0;
                    vel.x *= 1.0 - 0.7 * mFric;
                    spin *= 0.4;
                    tiltV *= 0.3;
                }
                vel.x *= exp(-dt * 6.0 * mFric);
                tilt += (floor(tilt / 3.14159 + 0.5) * 3.14159 - tilt) * 0.25;
            }
        }

        // The frame sides.
        if (mCollide > 0.0) {
            if (pos.x < 0.0 && vel.x < 0.0) {
                pos.x = 0.0;
                vel.x = -vel.x * mRest;
            }
            if (pos.x > 1.0 && vel.x > 0.0) {
                pos.x = 1.0;
                vel.x = -vel.x * mRest;
            }
        }

        zv *= k;
        z = clamp(z + zv * dt, -1.1, 3.0);
        ang += spin * dt;
        spin *= exp(-dt / 1.5);
        tilt += tiltV * dt;
        tiltV *= exp(-dt / 2.0);
        life -= dt / (mLife * lifeSpan);
        if (pos.x < -0.2 || pos.x > 1.2 || pos.y < -0.2 || pos.y > 1.35) life = 0.0;
    } else if (h21(vec2(fi, seed)) < min(amount * 0.6 * mSpawn, 0.95)) {
        // A dead piece breaks off the moving outline at the first candidate point that passes.
        for (int k = 0; k < 24; ++k) {
            float fk = float(k);
            vec2 c = vec2(h21(vec2(fi * 1.37 + fk, seed * 1.1)), h21(vec2(fk * 2.11 + fi, seed * 1.7 + 3.0)));
            vec2 bv = texture(physTex, c).rg * 1.6;
            float spd = length(bv * vec2(aspect, 1.0));
            float edge = 1.0 - abs(texture(fieldTex, c).b - 0.5) * 2.0;
            float mot = useMotion > 0.5 ? texture(motionTex, c).r : 1.0;
            if (edge < 0.35 || mot < 0.3 || texture(fxTex, c).a < 0.6) continue;
            vec2 gn = wideGradient(c);
            float gl = length(gn);
            vec2 nout = gl > 1e-5 ? -gn / gl : vec2(0.0);
            bool drip = mDrip > 0.0 && nout.y < -0.55 && spd < 0.15;
            if (spd < 0.15 && !drip) continue;
            if (drip && h21(vec2(fi + 3.0, seed * 2.3)) > 0.25) continue;

            vec4 hh = vec4(h21(vec2(fi, seed + 7.0)), h21(vec2(fi + 9.0, seed)), h21(vec2(seed, fi * 3.0)),
                           h21(vec2(seed * 0.7, fi + 11.0)));
            float strong = smoothstep(0.15, 1.2, spd);  // gentle to violent move
            vec2 carried = bv * mInherit * inertia;
            pos = c;
            if (drip)
                vel = vec2(0.0, -0.05);
            else
                vel = carried + nout * mPop * (0.6 + 0.8 * hh.z) * (0.5 + strong) * vec2(1.0 / aspect, 1.0) * inertia +
                      (hh.xy - 0.5) * vec2(0.14 / aspect, 0.14) * (0.5 + strong);
            z = 0.0;
            zv = drip ? 0.0 : (hh.w - 0.5) * 2.0 * (1.8 * mPop + 0.15) * (0.4 + strong) * inertia;
            life = 1.0;
            grav = mG >= 0.0 && mG < 0.5 ? 0.02 + 0.12 * hh.x : mG * (0.8 + 0.4 * hh.x);
            ang = 0.0;
            spin = (hh.y - 0.5) * 2.0 * mSpin * (0.5 + strong);
            tilt = 0.0;
            tiltV = (hh.z - 0.5) * 2.0 * (1.2 * mSpin + 0.4) * (0.4 + strong);
            float target = mSizeBy >= 0.0 ? mSizeMax : mSizeMin;
            size = mix(sizeMid, target, strong * abs(mSizeBy)) * (0.65 + 0.7 * hh.z);
            size *= exp((hh.w - 0.5) * 1.9);  // log-normal and wide: tiny bits and a few big chunks
            size = clamp(size, 0.4 * mSizeMin, 2.0 * mSizeMax);
            float massK = clamp(size / max(sizeMid, 1e-4), 0.4, 2.5);
            if (!drip) vel = (vel - carried) / sqrt(massK) + carried * (0.7 + 0.6 * fract(5.3 * hh.y));
            lifeSpan = 0.6 + 0.8 * fract(7.31 * hh.x + hh.w);
            phase = 97.0 * hh.x;
            spawned = 1.0;
            break;
        }
    }

    // A piece whose state is not finite would pass every cull and kill test (comparisons with NaN
    // are false) and be drawn over the whole frame: it dies, its state cleared.
    if (!isFinite(vec4(pos, vel)) || !isFinite(vec4(life, grav, ang, spin)) ||
        !isFinite(vec4(size, phase, spawned, lifeSpan)) || !isFinite(vec4(z, zv, tilt, tiltV))) {
        pos = vel = vec2(0.0);
        life = grav = ang = spin = 0.0;
        size = phase = spawned = lifeSpan = 0.0;
        z = zv = tilt = tiltV = 0.0;
    }

    if (stage < 0.5)
        fragColor = vec4(pos, vel);
    else if (stage < 1.5)
        fragColor = vec4(max(life, 0.0), grav, ang, spin);
    else if (stage < 2.5)
        fragColor = vec4(size, phase, spawned, lifeSpan);
    else
        fragColor = vec4(z, zv, tilt, tiltV);
}
