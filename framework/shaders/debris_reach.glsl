// Where a piece shows on screen and how far it can reach, shared by the draw pass (which tests
// every pixel against it) and the tile pass (which lists per screen tile the pieces whose reach
// meets it), so that the two cannot disagree. DEBRIS_TILE (the tile's side in pixels) is defined
// in front of this code.
uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;
uniform float lastDt;
uniform float aspect;
uniform float mStretch, mExpand, mFlutA, mFlutW, mQuant, mLife;
uniform int mShape;

const float DCAM = 2.0;          // camera distance, frame heights
const float FLOOR_ROWS = 0.08;   // the floor shadow is drawn below this uv.y

// A piece as the camera sees it, in P space (uv.x * aspect, uv.y).
struct PieceView {
    float persp;  // nearer is bigger
    vec2 cp;      // screen centre
    vec2 vP;      // screen velocity
    float spd;
    float sz0;    // size on screen
    float ext;    // no pixel farther than this from cp draws the piece
};

PieceView pieceView(vec4 s0, vec4 s2, vec4 s3)
{
    PieceView v;
    vec2 C = vec2(aspect * 0.5, 0.5);
    v.persp = DCAM / max(DCAM + s3.x, 0.35);
    v.cp = C + (vec2(s0.x * aspect, s0.y) - C) * v.persp;
    v.vP = vec2(s0.z * aspect, s0.w) * v.persp;
    v.spd = length(v.vP);
    v.sz0 = s2.x * v.persp;
    // Stretch along the travel, growth over life, flutter and the one-frame shutter.
    v.ext = v.sz0 * (1.0 + mStretch * v.spd * 8.0) * (1.0 + mExpand) * 1.7 + 0.2 * mFlutA + v.spd * lastDt * 1.5;
    return v;
}

// The disc (centre xy, radius z) outside which the draw gives a piece a coverage of at most 0.001
// (there the draw leaves the piece out), from each shape's own outline or tail at the piece's
// age, about the place its flutter has taken it to; the draw also stops looking farther than
// v.ext from v.cp. Written from the draw's coverage code: keep the two in step. The coverage is
// at most K (shape + 0.35 endB blob), K the fade of its age, so a pixel the piece covers has the
// shape above the threshold or, while the blur of its end shows, one of the two parts above half
// of it (a fifth less here, for rounding). Distances are in sizes of the piece until the last
// step. Where anything is not a number: v.cp and v.ext.
vec3 coverageDisc(PieceView v, float life, float phase)
{
    float endB = 1.0 - smoothstep(0.0, 0.5, life);
    float sz = max(v.sz0 * (1.0 + mExpand * (1.0 - life)) * (1.0 + 0.35 * endB), 1e-6);
    float blurLen = v.spd * lastDt * 0.5 / max(sz, 1e-4);
    float K = (1.0 - 0.85 * endB) * smoothstep(0.0, 0.3, life);
    float share = endB > 0.0 ? 0.0004 : 0.0008;
    float t = share / max(K, 1e-30);
    float blobPeak = 0.2975 * endB;  // 0.35 * 0.85
    float blob = blobPeak > t ? sqrt(log(blobPeak / t) / 1.6) : 0.0;
    float reach;          // the shape's, about its centre
    float behind = 0.0;   // the shape's own centre, back along its travel
    if (mShape == 0) {
        reach = 0.94;  // the flake's ragged radius, at most 0.72 + 0.14 + 0.08
    } else if (mShape == 1) {
        reach = 0.82;  // the polygon's corners
    } else if (mShape == 2) {
        reach = 1.0847;  // half width 0.42, half length 1
    } else if (mShape == 3) {
        reach = 1.0 + mStretch * v.spd * 8.0 + blurLen;  // the drop, drawn out along its travel
    } else if (mShape == 4) {
        // Three lobes (0.32 at the centre, 0.224 and 0.192 up to 0.45 and 0.4 off it), thinned as
        // they grow: where the sum is above t, one of them is above a third of it.
        float third = pow(1.0 + mExpand * (1.0 - life), 2.0) * t / 3.0;
        reach = max(sqrt(max(log(0.32 / third), 0.0) / 2.2),
                    max(0.45 + sqrt(max(log(0.224 / third), 0.0) / 3.0), 0.4 + sqrt(max(log(0.192 / third), 0.0) / 3.5)));
    } else if (mShape == 5) {
        reach = 1e30;  // the light's halo: as far as the draw looks
    } else if (mShape == 6) {
        // The streak: from its length behind to 0.3 of it ahead along the travel, exp(-6 y^2) across.
        float len = 1.0 + mStretch * v.spd * 14.0 + blurLen;
        float across = t < 1.0 ? log(1.0 / t) / 6.0 : 0.0;
        behind = 0.35 * len;
        reach = sqrt(0.4225 * len * len + across);  // 0.65 len along
    } else if (mShape == 7) {
        reach = 1.0;  // the grain
    } else {
        reach = 0.99;  // the square pixel's corners, 0.7 from its middle
    }
    vec2 centre = v.cp;
    float far;
    if (mQuant > 0.5) {  // placed on the pixel grid: its centre moves by up to half a cell's diagonal
        far = max(reach + behind, blob) * sz + 0.7072 * max(sz, 0.004);
    } else {
        float age = (1.0 - life) * mLife;
        float flutter = mFlutA / max(mFlutW, 1e-3) * sin(mFlutW * age + phase) * v.persp;
        centre.x += flutter;
        // The shutter draws all but drops and sparks out along their travel (theirs is in their outline).
        float shutter = mShape == 3 || mShape == 6 ? 1.0 : 1.0 + blurLen;
        vec2 e = v.spd > 1e-4 ? v.vP / v.spd : vec2(0.0, 1.0);
        vec2 shape = centre - e * behind * sz;
        far = max(reach * sz, blob * sz + behind * sz) * shutter;  // the blur is about the centre
        centre = shape;
        far += 1e-3 * abs(flutter);  // the flutter's sine, as the draw may round it
    }
    far = far * 1.01 + 1e-5;
    vec3 disc = vec3(centre, far);
    return isFinite(vec4(disc, 0.0)) && far < v.ext ? disc : vec3(v.cp, v.ext);
}

// The soft contact shadow's height above the floor (it shows below 0.2) and its spread.
float shadowHeight(vec4 s0) { return s0.y - 0.03; }
float shadowSpread(PieceView v) { return max(2.0 * v.sz0 * v.sz0, 1e-6); }
vec2 shadowOffset(vec2 P, PieceView v) { return vec2(P.x - v.cp.x, (P.y - 0.03) * 5.0); }
