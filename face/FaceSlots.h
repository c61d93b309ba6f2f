// The face slots the looks shader reads, built from the track list, and the choice of the label
// font. Plain C++; the effect uploads the arrays.
#pragma once

#include "face/FaceTypes.h"
#include "face/LabelTexts.h"

#include <array>
#include <string>
#include <vector>

namespace face {

struct FaceSlots {
    int count = 0;
    std::array<Vec4, kMaxFaces> box{}, info{}, eyes{}, noseMouth{}, labelUV{};
    std::array<Vec2, kMaxFaces> cardOff{};
    std::array<int32_t, kMaxFaces> id{};  // exact; info's float copy is exact only up to 2^24
    std::array<std::string, kMaxFaces> labels;
    float fontLabels = 0;
};

// Fills count, boxes (grown by `boxPad`), info, landmarks and the label texts of the first 24
// tracks; refreshes their label numbers at `now` (seconds).
void fillFaceSlots(std::vector<FaceTrack>& tracks, float boxPad, int labelMode, NameBook& names, double now,
                   FaceSlots& slots);

// The catalogue index labels are rendered with, or -1 when the look draws its own glyph labels
// (`lookFontLabels`: the look's labels are always in a font, the card font by default).
int labelFontIndex(int fontIndex, int labelMode, bool lookFontLabels, int catalogueSize);

constexpr int kAtlasWidth = 1024, kAtlasRowHeight = 48;

// labelUV of slot `row` for a rendered width of `w` texels.
Vec4 labelRowUV(int row, float w);

}  // namespace face
