/*
 * Copies tracks into the arrays the shader reads, slot i from track i, and works out label fonts
 * and atlas rectangles.
 */
#include "face/FaceSlots.h"

#include <algorithm>

namespace face {

void fillFaceSlots(std::vector<FaceTrack>& tracks, float bp, int labelMode, NameBook& names, double now,
                   FaceSlots& slots) {
    // Also zeroes cardOff, labelUV and fontLabels, so whatever sets those has to run after this.
    slots = FaceSlots{};
    slots.count = static_cast<int>(std::min(tracks.size(), static_cast<size_t>(kMaxFaces)));
    for (int i = 0; i < slots.count; ++i) {
        FaceTrack& t = tracks[static_cast<size_t>(i)];
        // Half the padding goes on each side: a box 0.2 wide with bp 0.25 grows by 0.025 left and
        // right, to 0.25.
        const float dx = (t.box[2] - t.box[0]) * bp * 0.5f, dy = (t.box[3] - t.box[1]) * bp * 0.5f;
        slots.box[i] = {t.box[0] - dx, t.box[1] - dy, t.box[2] + dx, t.box[3] + dy};
        slots.info[i] = {t.alpha, static_cast<float>(t.id), t.confidence, t.age};
        slots.id[i] = t.id;
        slots.eyes[i] = t.eyes;
        slots.noseMouth[i] = t.noseMouth;
        // Must come before the texts below, which read labelScore, labelX and labelY.
        refreshLabelNumbers(t, now);
        const std::string id = idText(t.id, t.labelScore);
        const std::string name = names.nameFor(t.id, id);
        slots.labels[i] = labelText(labelMode, id, name, xyText(t.labelX, t.labelY));
    }
}

int labelFontIndex(int fontIndex, int labelMode, bool lookFontLabels, int catalogueSize) {
    if (catalogueSize <= 0) return -1;
    const int card = std::min(6, catalogueSize - 1);
    fontIndex = std::clamp(fontIndex, 0, catalogueSize - 1);
    // Index 0 stands for the default: glyph labels (-1) in mode 0 unless the look wants a font,
    // otherwise the card font.
    if (fontIndex != 0 || labelMode != 0) return fontIndex == 0 ? card : fontIndex;
    return lookFontLabels ? card : -1;
}

Vec4 labelRowUV(int row, float w) {
    constexpr float atlasHeight = static_cast<float>(kAtlasRowHeight * kMaxFaces);
    // Widths under 8 texels get 8 / 1024 = 1/128, so the rectangle is never empty; 512 gives 0.5.
    const float u1 = w >= 8.0f ? w / kAtlasWidth : 1.0f / 128.0f;
    return {0.0f, row * kAtlasRowHeight / atlasHeight, u1, (row * kAtlasRowHeight + kAtlasRowHeight) / atlasHeight};
}

}  // namespace face
