// How far each Sablorne ID card slides sideways so that the cards of faces close together do not
// overlap, smoothed per identity.
#pragma once

#include "face/FaceTypes.h"

#include <cstddef>
#include <map>
#include <vector>

namespace face {

struct CardFace {
    Vec4 paddedBox{};  // faceBox of the slot
    float alpha = 0;
    int id = 0;
};

struct CardSettings {
    float aspect = 1.7778f;  // viewport width / height
    float boxPad = 0.25f;
    float cardSize = 1.0f;
    float cardAspect = 0.72f;
};

// The slides (P units) that push overlapping cards apart: six relaxation rounds over all pairs
// of visible cards.
std::vector<float> relaxCardSlides(const std::vector<CardFace>& faces, const CardSettings& settings);

class CardSlides {
public:
    // This frame's shown slide of every face (computed slide x spacing, smoothed per identity).
    std::vector<float> update(const std::vector<CardFace>& faces, const CardSettings& settings, float spacing);
    // Slides restart from 0 when the layout becomes active again.
    void clear() { slideById_.clear(); }
    size_t size() const { return slideById_.size(); }

private:
    std::map<int, float> slideById_;
};

struct LookFrame;
// The Sablorne look's step before each frame: slides the cards of two or more faces apart by
// Card_Spacing into the slots' card offsets, or restarts the slides when there is nothing to do.
void slideCards(LookFrame& frame);

}  // namespace face
