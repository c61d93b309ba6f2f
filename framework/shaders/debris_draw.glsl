// Debris draw: the effect's picture with every live piece composited over or under it, as the
// frame's output (premultiplied). Pieces flying at the camera pass in front of the body; the
// others are behind it. Each pixel visits the pieces the tile pass listed for its tile (all of
// them without a table); DEBRIS_UNCULLED (defined in front of this code) gives the plain loop
// over every piece, the reference the listed pieces' frames equal byte for byte.
//
// A program draws one shape, DEBRIS_SHAPE (defined in front of this code, 0..8): a software
// renderer runs the body of every branch at every pixel, even a branch on a uniform, so each
// program holds only its own shape's coverage and colour. The rest is written for every shape,
// with the tests on mShape as they are, and every program keeps the drop's colour branch (it
// sets the normal the shine reads): the compiler then rounds the shared code as it does with
// all the shapes in one program, and the frames are that program's bit for bit.
uniform sampler2D atlasTex;  // piece pictures, just written
uniform float ptime;
uniform float mTwinkle, mAdditive;

const vec3 Lk = vec3(-0.4472, 0.6202, 0.6202);   // key light, as the 3D relight's
const vec2 TILES = vec2(12.0, 8.0);

vec3 straight(vec4 c, vec3 d) { return c.a > 1e-3 ? c.rgb / c.a : d; }

// atan that is defined everywhere, on every driver.
float satan(float y, float x) { return abs(x) + abs(y) < 1e-20 ? 0.0 : atan(y, x); }

vec4 atlasAt(vec2 tile, vec2 local) { return texture(atlasTex, (tile + local) / TILES); }

// The pixel's place in P space.
vec2 P;
bool shiny;

// Light bounced from the effect around this pixel, and from the floor under it (read once a
// pixel, before its pieces; the draw runs only where tiles list pieces).
vec3 env, floorColour;
void readEnv()
{
    vec4 envS = texture(fxTex, uv + vec2(0.05 / aspect, 0.0)) + texture(fxTex, uv - vec2(0.05 / aspect, 0.0)) +
                texture(fxTex, uv + vec2(0.0, 0.05)) + texture(fxTex, uv - vec2(0.0, 0.05));
    env = straight(envS / 4.0, vec3(0.0)) * min(envS.a / 4.0 + 0.15, 1.0);
    floorColour = straight(texture(fxTex, vec2(uv.x, 0.04)), env);
}

// Piece i's soft contact shadow at this pixel, under pieces near the floor.
void shadePiece(int i)
{
    ivec2 texel = ivec2(i, 0);
    vec4 s0 = texelFetch(s0Tex, texel, 0);
    float hgt = shadowHeight(s0);
    if (hgt < 0.2 && uv.y < FLOOR_ROWS) {
        PieceView v = pieceView(s0, texelFetch(s2Tex, texel, 0), texelFetch(s3Tex, texel, 0));
        float shadowLife = texelFetch(s1Tex, texel, 0).x;
        vec2 sp = shadowOffset(P, v);
        floorShadow = max(floorShadow, exp(-dot(sp, sp) / shadowSpread(v)) *
                                           exp(-12.0 * max(hgt, 0.0)) * (shadowLife >= 0.001 ? 1.0 : 0.0) * 0.5);
    }
}

// Piece i's layer at this pixel, where it reaches.
void layPiece(int i)
{
    ivec2 texel = ivec2(i, 0);
    vec4 s0 = texelFetch(s0Tex, texel, 0);
    vec4 s2 = texelFetch(s2Tex, texel, 0);
    vec4 s3 = texelFetch(s3Tex, texel, 0);
    float z = s3.x;
    PieceView v = pieceView(s0, s2, s3);
    float persp = v.persp;
    vec2 cp = v.cp;
    vec2 vP = v.vP;
    float spd = v.spd;
    float sz0 = v.sz0;
    vec2 dp0 = P - cp;

    // The piece's reach first: most pieces are far from most pixels.
    if (length(dp0) > v.ext) return;
    vec4 s1 = texelFetch(s1Tex, texel, 0);
    float life = s1.x;
    if (life <= 0.0) return;
    float age = (1.0 - life) * mLife;
    float ph = s2.y;
    float endB = 1.0 - smoothstep(0.0, 0.5, life);  // melts into a blur at the end of its life
    float sz = max(sz0 * (1.0 + mExpand * (1.0 - life)) * (1.0 + 0.35 * endB), 1e-6);

    vec2 dp = dp0 - vec2(mFlutA / max(mFlutW, 1e-3) * sin(mFlutW * age + ph), 0.0) * persp;
    // One frame of shutter: stretched along its travel.
    float blurLen = spd * lastDt * 0.5 / max(sz, 1e-4);
    if (spd > 1e-4 && mShape != 3 && mShape != 6) {
        vec2 e = vP / spd;
        dp -= e * dot(dp, e) * (1.0 - 1.0 / (1.0 + blurLen));
    }
    if (mQuant > 0.5) {
        float q = max(sz, 0.004);
        dp = P - (floor(cp / q) + 0.5) * q;
    }

    // Flat pieces flip in 3D; leaves glide mostly face-on.
    float a = s1.z + (mFlutW > 0.0 ? 0.7 * sin(mFlutW * age + 1.3 * ph) : 0.0);
    float t = s3.z + (mFlutW > 0.0 ? 0.9 * sin(0.7 * mFlutW * age + ph) : 0.0);
    float ct = cos(t);
    float fore = max(abs(ct), mShape == 2 ? 0.38 : 0.2);
    float ca = cos(a), sa = sin(a);
    vec2 l = vec2(ca * dp.x + sa * dp.y, -sa * dp.x + ca * dp.y) / sz;
    vec2 lf = vec2(l.x / fore, l.y);

    // How much of the piece covers the pixel, first: where nothing does, its colour is not needed.
    float m;
    float thick = 0.0;
    float r = length(lf);
    vec2 q = vec2(0.0);  // drops and sparks: along and across the travel, in sizes

#if DEBRIS_SHAPE == 0
    if (mShape == 0) {  // fragment: a ragged flake
        float th = satan(lf.y, lf.x);
        float rr = 0.72 + 0.14 * sin(3.0 * th + ph) + 0.08 * sin(5.0 * th + 1.7 * ph);
        m = 1.0 - smoothstep(rr - 0.06, rr, r);
        thick = 0.35 * smoothstep(rr - 0.12 - 0.25 * (1.0 - fore), rr - 0.04, r);
    }
#elif DEBRIS_SHAPE == 1
    if (mShape == 1) {  // solid: a polygon with a polished cut edge
        float nn = 3.0 + floor(3.0 * fract(0.37 * ph));
        float th = satan(lf.y, lf.x) + ph;
        float rp = cos(3.14159 / nn) / cos(mod(th, 6.28318 / nn) - 3.14159 / nn);
        m = 1.0 - smoothstep(0.82 * rp - 0.03, 0.82 * rp, r);
        thick = smoothstep(0.82 * rp - 0.1 - 0.35 * (1.0 - fore), 0.82 * rp - 0.02, r);
    }
#elif DEBRIS_SHAPE == 2
    if (mShape == 2) {  // leaf with a midrib
        float w = 0.42 * pow(max(1.0 - lf.y * lf.y, 0.0), 0.7);
        m = (1.0 - smoothstep(w - 0.05, w, abs(lf.x))) * (abs(lf.y) <= 1.0 ? 1.0 : 0.0);
        thick = 0.25 * smoothstep(w - 0.1, w - 0.02, abs(lf.x));
    }
#elif DEBRIS_SHAPE == 3
    if (mShape == 3) {  // drop
        vec2 e = spd > 1e-4 ? vP / spd : vec2(0.0, -1.0);
        q = vec2(dot(dp, e), e.x * dp.y - e.y * dp.x) / sz;
        q.x /= 1.0 + mStretch * spd * 8.0 + blurLen;
        r = length(q);
        m = 1.0 - smoothstep(0.85, 1.0, r);
    }
#elif DEBRIS_SHAPE == 4
    if (mShape == 4) {  // gas: three soft lobes that slowly roll around each other
        float roll = age * (0.6 + 0.4 * fract(ph));
        vec2 o1 = 0.45 * vec2(cos(ph + roll), sin(ph + roll));
        vec2 o2 = 0.4 * vec2(cos(1.7 * ph - roll), sin(1.7 * ph - roll));
        vec2 d1 = l - o1, d2 = l - o2;
        r = length(l);
        m = 0.32 * (exp(-2.2 * r * r) + 0.7 * exp(-3.0 * dot(d1, d1)) + 0.6 * exp(-3.5 * dot(d2, d2)));
    }
#elif DEBRIS_SHAPE == 5
    if (mShape == 5) {  // light: a core with a four-pointed star
        r = length(l);
        float tw = 0.55 + 0.45 * sin(ptime * (14.0 + 10.0 * fract(ph)) + 5.0 * ph);
        m = (exp(-14.0 * r * r) + 0.5 * (exp(-22.0 * abs(l.x)) * exp(-1.5 * l.y * l.y) +
                                         exp(-22.0 * abs(l.y)) * exp(-1.5 * l.x * l.x))) *
            mix(1.0, tw, mTwinkle);
    }
#elif DEBRIS_SHAPE == 6
    if (mShape == 6) {  // spark: a streak
        vec2 e = spd > 1e-4 ? vP / spd : vec2(0.0, 1.0);
        q = vec2(dot(dp, e), e.x * dp.y - e.y * dp.x) / sz;
        float len = 1.0 + mStretch * spd * 14.0 + blurLen;
        float along = clamp(q.x / len, -1.0, 0.3);
        m = exp(-6.0 * q.y * q.y) * smoothstep(-1.0, -0.2, along) * (1.0 - smoothstep(0.0, 0.3, q.x / len)) *
            mix(1.0, 0.7 + 0.3 * sin(30.0 * ptime + 7.0 * ph), mTwinkle);
    }
#elif DEBRIS_SHAPE == 7
    if (mShape == 7) {  // sand grain
        m = 1.0 - smoothstep(0.7, 1.0, length(l));
    }
#elif DEBRIS_SHAPE >= 8
    if (mShape >= 8) {  // digital: a blinking square pixel
        if (h21(vec2(float(i), floor(15.0 * ptime))) < 0.18) return;
        vec2 lq = dp / sz;
        float edge = max(abs(lq.x), abs(lq.y));
        m = edge <= 0.7 ? 1.0 : 0.0;
        thick = edge >= 0.55 ? 0.4 : 0.0;
    }
#endif

    if (mShape == 4) m /= pow(1.0 + mExpand * (1.0 - life), 2.0);  // gas keeps its mass as it grows
    if (mShape == 5) m += 0.18 / (1.0 + 10.0 * dot(l, l));         // inverse-square halo

    // Edges soften into a blur while it fades.
    float blob = 0.85 * exp(-1.6 * dot(lf, lf));
    m = mix(m, min(m, blob) + 0.35 * blob, endB) * (1.0 - 0.85 * endB);

    // Far pieces are hazier.
    float dof = clamp(0.35 * abs(z), 0.0, 0.6);
    m *= 1.0 - 0.35 * dof;

    m *= smoothstep(0.0, 0.3, life) / (1.0 + 0.3 * blurLen);
    if (m <= 0.001) return;

    // Its colour where it covers the pixel.
    vec3 n = normalize(vec3(ca * sin(t), sa * sin(t), ct));
    float dif = abs(dot(n, Lk));
    float backside = ct < 0.0 ? 0.62 : 1.0;
    // Where in its atlas tile the shape reads its picture: one read for every shape (a software
    // renderer would make each shape's own read at every pixel).
    vec2 local = vec2(0.5);  // the tile centre
    if (mShape <= 2)
        local = clamp(lf * 0.5 + 0.5, 0.02, 0.98);
    else if (mShape == 4)
        local = clamp(0.15 * l + 0.5, 0.02, 0.98);
    else if (mShape >= 8)
        local = clamp(0.5 * (dp / sz) + 0.5, 0.02, 0.98);
    vec4 picture = atlasAt(vec2(float(i % 12), float(i / 12)), local);
    vec4 c;
    float emissive = 0.0;

    // The drop's branch is in every program (see the top of this file).
    if (mShape == 3) {  // clear body, bright rim where it reflects the room
        vec3 body = straight(picture, vec3(0.6));
        vec3 nd = vec3(0.9 * q, sqrt(max(1.0 - 0.81 * dot(q, q), 0.0)));
        float fr = pow(1.0 - nd.z, 3.0);
        vec3 col = mix(body * 1.05 + 0.08, env + 0.6 * body + 0.25, fr);
        col += vec3(1.0) * pow(max(dot(reflect(-Lk, nd), vec3(0.0, 0.0, 1.0)), 0.0), 50.0) * 1.6;
        c = vec4(col, 0.85 + 0.15 * fr);
        n = nd;
        dif = 1.0;
        backside = 1.0;
    }
#if DEBRIS_SHAPE == 0
    else if (mShape == 0) {
        c = picture;
    }
#elif DEBRIS_SHAPE == 1
    else if (mShape == 1) {
        c = picture;
        c.rgb += 0.3 * thick * c.a;
    }
#elif DEBRIS_SHAPE == 2
    else if (mShape == 2) {
        c = picture;
        c.rgb *= 0.85 + 0.3 * smoothstep(-0.4, 0.4, lf.x);
        c.rgb += vec3(0.12, 0.14, 0.05) * exp(-90.0 * lf.x * lf.x) * c.a;
    }
#elif DEBRIS_SHAPE == 4
    else if (mShape == 4) {
        c = vec4(straight(picture, vec3(0.5)), 1.0);
        emissive = mAdditive;
    }
#elif DEBRIS_SHAPE == 5
    else if (mShape == 5) {
        c = vec4(mix(straight(picture, vec3(1.0)), vec3(1.0), 0.35) * 1.6, 1.0);
        emissive = 1.0;
    }
#elif DEBRIS_SHAPE == 6
    else if (mShape == 6) {  // cools from white through orange to red
        float cool = smoothstep(0.0, 1.0, age / max(mLife, 1e-3));
        vec3 hot = 1.8 * mix(straight(picture, vec3(1.0, 0.7, 0.3)), vec3(1.0, 0.95, 0.8), 0.4);
        c = vec4(mix(hot, vec3(1.0, 0.35, 0.08), 0.6 * cool), 1.0);
        emissive = 1.0;
    }
#elif DEBRIS_SHAPE == 7
    else if (mShape == 7) {
        c = vec4(straight(picture, vec3(0.7)) * (0.8 + 0.4 * h21(vec2(float(i), 3.0))), 1.0);
    }
#elif DEBRIS_SHAPE >= 8
    else if (mShape >= 8) {
        c = picture;
    }
#endif

    // Lit like an object in the room, unless it glows or is a drop.
    if (emissive < 0.5 && mShape != 3) {
        vec3 albedo = straight(c, vec3(0.5));
        float nearFloor = exp(-10.0 * max(s0.y - 0.03, 0.0));
        vec3 floorLight = floorColour * 0.25 * nearFloor;
        vec3 col = albedo * (0.34 + 0.8 * dif) * backside + env * albedo * 0.45 + floorLight * albedo;
        col = mix(col, 0.55 * col, thick);  // the side is in shade
        if (shiny) col += vec3(1.0) * pow(max(dot(reflect(-Lk, n), vec3(0.0, 0.0, 1.0)), 0.0), 40.0) * 0.8;
        c = vec4(min(col, vec3(1.0)) * c.a, c.a);
    }
    c.rgb *= 0.72 + 0.56 * fract(3.17 * ph);  // natural variety
    if (z > 0.0) c.rgb *= 1.0 - clamp(0.18 * z, 0.0, 0.45);  // and far pieces dimmer

    bool inFront = z < -0.05;
    if (emissive > 0.0) {
        if (inFront)
            glowF += c.rgb * m * emissive;
        else
            glowB += c.rgb * m * emissive;
        c *= 1.0 - emissive;
    }
    vec4 cm = c * m;
    if (inFront)
        front = cm + front * (1.0 - cm.a);
    else
        back = cm + back * (1.0 - cm.a);
}

void main()
{
    vec4 f = texture(fxTex, uv);
    P = vec2(uv.x * aspect, uv.y);
    noPieces();
    shiny = mShape == 1 || mShape == 3 || mShape == 8;
    readEnv();

#ifdef DEBRIS_UNCULLED
    for (int i = 0; i < 96; ++i) {
        shadePiece(i);
        layPiece(i);
    }
#else
    // Loops over the listed bits, in index order: the shadows (a maximum, kept apart from the
    // layers) of every listed piece, then the layers of the pieces whose coverage reaches the tile.
    for (uvec4 left = tilePiecesAndShadows(); listsPieces(left);) shadePiece(nextPiece(left));
    for (uvec4 left = tilePieces(); listsPieces(left);) layPiece(nextPiece(left));
#endif

    fragColor = composite(f);
}
