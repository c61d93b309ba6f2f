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
uniform float mStretch, mExpand, mFlutA;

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

// The soft contact shadow's height above the floor (it shows below 0.2) and its spread.
float shadowHeight(vec4 s0) { return s0.y - 0.03; }
float shadowSpread(PieceView v) { return max(2.0 * v.sz0 * v.sz0, 1e-6); }
vec2 shadowOffset(vec2 P, PieceView v) { return vec2(P.x - v.cp.x, (P.y - 0.03) * 5.0); }
