/*
 * Slides overlapping ID cards apart sideways. slideCards gathers the filled slots and settings,
 * relaxCardSlides computes target slides from the card rectangles, and CardSlides::update eases
 * each identity towards its target. The slots must be filled first, because their count, boxes and
 * alpha are the input.
 */
#include "face/CardLayout.h"

#include "face/LookFrame.h"

#include <algorithm>
#include <cmath>

namespace face {

namespace {

struct Card {
    float cx, cy, hw, hh;
};

Card cardOf(const CardFace& f, const CardSettings& s) {
    const Vec4& fb = f.paddedBox;
    const float fw = (fb[2] - fb[0]) * s.aspect / (1.0f + s.boxPad);
    const float fh = (fb[3] - fb[1]) / (1.0f + s.boxPad);
    const float cw = std::max(0.8f * fh, fw) * 2.15f * s.cardSize;
    const float ch = cw / std::max(s.cardAspect, 0.2f);
    return {(fb[0] + fb[2]) * 0.5f * s.aspect, (fb[1] + fb[3]) * 0.5f + 0.11f * ch, cw * 0.5f, ch * 0.5f};
}

}  // namespace

std::vector<float> relaxCardSlides(const std::vector<CardFace>& faces, const CardSettings& s) {
    const size_t n = faces.size();
    std::vector<Card> cards;
    for (const auto& f : faces) cards.push_back(cardOf(f, s));
    std::vector<float> ox(n, 0.0f);
    for (int round = 0; round < 6; ++round) {
        for (size_t a = 0; a < n; ++a) {
            for (size_t b = a + 1; b < n; ++b) {
                if (faces[a].alpha < 0.05f || faces[b].alpha < 0.05f) continue;
                const float xa = cards[a].cx + ox[a], xb = cards[b].cx + ox[b];
                const float overlapX = 1.06f * (cards[a].hw + cards[b].hw) - std::fabs(xb - xa);
                if (!(overlapX > 0.0f)) continue;
                const float overlapY = cards[a].hh + cards[b].hh - std::fabs(cards[b].cy - cards[a].cy);
                if (!(overlapY > 0.0f)) continue;
                // Half the overlap goes to each card: half widths 0.1 and centres 0.1 apart
                // overlap by 1.06 x 0.2 - 0.1 = 0.112, so each moves 0.056. Equal centres send a
                // left and b right. Later pairs see these moves at once, which is why several
                // rounds are run.
                const float push = xb < xa ? -overlapX * 0.5f : overlapX * 0.5f;
                ox[a] -= push;
                ox[b] += push;
            }
        }
    }
    return ox;
}

std::vector<float> CardSlides::update(const std::vector<CardFace>& faces, const CardSettings& s, float spacing) {
    const std::vector<float> ox = relaxCardSlides(faces, s);
    std::vector<float> shown(faces.size(), 0.0f);
    for (size_t k = 0; k < faces.size(); ++k) {
        float& v = slideById_[faces[k].id];
        // A new identity starts at 0 and covers a quarter of the remaining way per call: towards
        // 0.2 it shows 0.05, then 0.0875.
        v += (ox[k] * spacing - v) * 0.25f;
        shown[k] = v;
    }
    // Bounds the memory kept for past identities; this frame's values are already copied, and the
    // next call eases from 0 again.
    if (slideById_.size() > 64) slideById_.clear();
    return shown;
}

void slideCards(LookFrame& frame) {
    FaceSlots& slots = frame.slots;
    const float spacing = frame.effect.ParamValue("Card_Spacing", 1.0f);
    if (slots.count < 2 || spacing <= 0.001f) {
        frame.state.cards.clear();
        return;
    }
    CardSettings cs;
    const auto& vp = frame.effect.Viewport();
    cs.aspect = vp.height > 0 ? static_cast<float>(vp.width) / static_cast<float>(vp.height) : 1.7778f;
    cs.boxPad = frame.effect.ParamValue("Box_Pad", 0.25f);
    cs.cardSize = frame.effect.ParamValue("Card_Size", 1.0f);
    cs.cardAspect = frame.effect.ParamValue("Card_Aspect", 0.72f);
    std::vector<CardFace> faces;
    for (int j = 0; j < slots.count; ++j) faces.push_back({slots.box[j], slots.info[j][0], frame.tracks[j].id});
    const std::vector<float> shown = frame.state.cards.update(faces, cs, spacing);
    for (int j = 0; j < slots.count; ++j) slots.cardOff[j] = {shown[static_cast<size_t>(j)], 0.0f};
}

}  // namespace face
