// Label texts, names, the label font rule, atlas rows and card slides.
#include "face/CardLayout.h"
#include "face/FaceSlots.h"
#include "face/LabelTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace face;

TEST(LabelTexts, IdTextsAreTheLow16BitsOfTheCodeWithTheRoundedScore) {
    struct Case {
        int id;
        float confidence;
        const char* text;
    } cases[] = {
        {1, 0.53f, "BD26 53"},  // 0.53 shows 53, not 52
        {2, 0.999f, "5B5D 99"},
        {3, 0.07f, "F994 07"},
        {4, 0.29f, "97CB 29"},
        {53021, 1.0f, "842A 99"},  // the product no longer fits 32-bit signed arithmetic
        {2147483647, 0.0f, "80B8 00"},
    };
    for (const auto& c : cases) EXPECT_EQ(idText(c.id, scoreDigits(c.confidence)), c.text) << c.id;
    EXPECT_EQ(idText(1, scoreDigits(0.53f)), "BD26 53");
    // Every whole percent the detector can give shows as itself (capped at 99).
    for (int percent = 0; percent <= 100; ++percent)
        EXPECT_EQ(scoreDigits(percent / 100.0f), std::min(percent, 99)) << percent;
}

TEST(LabelTexts, LabelNumbersClampRoundAndRefreshTenTimesASecond) {
    FaceTrack t;
    t.confidence = 0.999f;
    struct Case {
        float centreX, centreY;
        int x, y;
    } cases[] = {{0.995f, 0.5f, 99, 50}, {0.004f, 0.5f, 0, 50}, {0.5f, 0.0f, 50, 99}, {0.125f, 1.0f, 13, 0}};
    for (const auto& c : cases) {
        t.box = {c.centreX - 0.01f, c.centreY - 0.01f, c.centreX + 0.01f, c.centreY + 0.01f};
        t.labelTime = -1.0;
        refreshLabelNumbers(t, 5.0);
        EXPECT_EQ(t.labelX, c.x) << c.centreX;
        EXPECT_EQ(t.labelY, c.y) << c.centreY;
        EXPECT_EQ(t.labelScore, 99);
    }
    t.box = {0.2f, 0.2f, 0.4f, 0.4f};
    refreshLabelNumbers(t, 5.05);  // under 0.1 s later: unchanged
    EXPECT_EQ(t.labelX, 13);
    refreshLabelNumbers(t, 5.15);
    EXPECT_EQ(t.labelX, 30);
    EXPECT_EQ(xyText(t.labelX, t.labelY), "X:30 Y:70");
}

TEST(LabelTexts, NamesParsing) {
    struct Case {
        const char* text;
        std::vector<std::string> names;
    } cases[] = {
        {"CHARMING, HOT, ICONIC, LOVELY, COOL, STAR", {"CHARMING", "HOT", "ICONIC", "LOVELY", "COOL", "STAR"}},
        {"A| B\nC,", {"A", "B", "C"}},
        {", ,  ,,", {}},
        {"", {}},
        {"\tTab ,\"Q\"", {"\tTab", "\"Q\""}},  // only spaces are stripped
        {"Ünïcode ★|x", {"Ünïcode ★", "x"}},
        {"one", {"one"}},
    };
    for (const auto& c : cases) EXPECT_EQ(parseNames(c.text), c.names) << c.text;
}

TEST(LabelTexts, LabelModesAndNamesFollowIdentities) {
    NameBook book;
    book.setNamesText("ADA, BEA");
    const std::string id = idText(7, 42), xy = xyText(3, 4);
    struct Case {
        int mode;
        const char* text;
    } cases[] = {{0, "ID"}, {1, "N"}, {2, "N+S"}, {3, "N+XY"}, {4, "XY"}, {9, "XY"}, {-1, "XY"}};
    const std::string name = book.nameFor(7, id);
    EXPECT_EQ(name, "ADA");
    for (const auto& c : cases) {
        const std::string expected = std::string(c.text) == "ID"     ? id
                                     : std::string(c.text) == "N"    ? name
                                     : std::string(c.text) == "N+S"  ? name + " 42"
                                     : std::string(c.text) == "N+XY" ? name + " X:03 Y:04"
                                                                     : xy;
        EXPECT_EQ(labelText(c.mode, id, name, xy), expected) << c.mode;
    }
    // Names in order of first appearance, wrapping; a known identity keeps its name.
    EXPECT_EQ(book.nameFor(9, "x"), "BEA");
    EXPECT_EQ(book.nameFor(12, "x"), "ADA");
    EXPECT_EQ(book.nameFor(7, "x"), "ADA");
    // No names: the ID text stands in, and "Names + Score" repeats the score digits.
    NameBook empty;
    empty.setNamesText(" , ");
    const std::string fallback = empty.nameFor(1, idText(1, 53));
    EXPECT_EQ(labelText(kNamesScore, idText(1, 53), fallback, xy), "BD26 53 53");
    // A changed list keeps the indices already given.
    book.setNamesText("X|Y|Z");
    EXPECT_EQ(book.nameFor(9, "x"), "Y");
    EXPECT_EQ(book.nameFor(100, "x"), "X");  // fourth identity: index 3, wraps to 0
}

TEST(LabelTexts, NameIndicesPastTheLargest32BitOneStartAgainAtZero) {
    NameBook book(std::numeric_limits<int32_t>::max() - 1);
    book.setNamesText("A, B, C");
    // Indices 2^31 - 2 and 2^31 - 1 (names 0 and 1 of three), then 0 and 1 again.
    EXPECT_EQ(book.nameFor(1, "x"), "A");
    EXPECT_EQ(book.nameFor(2, "x"), "B");
    EXPECT_EQ(book.nameFor(3, "x"), "A");
    EXPECT_EQ(book.nameFor(4, "x"), "B");
    EXPECT_EQ(book.nameFor(2, "x"), "B");
}

TEST(LabelTexts, TheLabelFontRule) {
    struct Case {
        int font, mode;
        bool lookFontLabels;
        int catalogue, chosen;
    } cases[] = {
        {0, 0, false, 20, -1},  // built-in font, ID + Score, Surveillance: the looks' own glyphs
        {0, 0, true, 20, 6},    // the same on the Sablorne card look
        {0, 3, false, 20, 6},   // a name needs a font: the built-in one is replaced
        {7, 0, false, 20, 7},
        {99, 1, false, 20, 19},  // clamped to the catalogue
        {0, 0, true, 4, 3},     // a short catalogue
        {0, 1, true, 1, 0},
        {0, 0, false, 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(labelFontIndex(c.font, c.mode, c.lookFontLabels, c.catalogue), c.chosen)
            << c.font << " " << c.mode << " " << c.lookFontLabels << " " << c.catalogue;
}

TEST(LabelTexts, AtlasRowCoordinates) {
    struct Case {
        int row;
        float width;
        Vec4 uv;
    } cases[] = {
        {0, 512.0f, {0.0f, 0.0f, 0.5f, 48.0f / 1152}},
        {23, 8.0f, {0.0f, 1104.0f / 1152, 8.0f / 1024, 1.0f}},
        {2, 7.9f, {0.0f, 96.0f / 1152, 1.0f / 128, 144.0f / 1152}},
        {1, 0.0f, {0.0f, 48.0f / 1152, 1.0f / 128, 96.0f / 1152}},
    };
    for (const auto& c : cases) {
        const Vec4 uv = labelRowUV(c.row, c.width);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(uv[i], c.uv[i]) << c.row << " " << i;
    }
}

TEST(FaceSlots, BoxesGrowByTheBoxPadAndEntriesPastTheCountStayZero) {
    std::vector<FaceTrack> tracks(2);
    tracks[0].box = {0.2f, 0.2f, 0.4f, 0.6f};
    tracks[0].id = 1;
    tracks[0].alpha = 0.5f;
    tracks[0].confidence = 0.53f;
    tracks[0].age = 2.0f;
    tracks[0].eyes = {1, 2, 3, 4};
    tracks[0].noseMouth = {5, 6, 7, 8};
    tracks[1].box = {0.6f, 0.6f, 0.7f, 0.7f};
    tracks[1].id = 2;
    NameBook names;
    FaceSlots slots;
    slots.box[5] = {9, 9, 9, 9};
    fillFaceSlots(tracks, 0.5f, kIdScore, names, 1.0, slots);
    EXPECT_EQ(slots.count, 2);
    EXPECT_FLOAT_EQ(slots.box[0][0], 0.15f);
    EXPECT_FLOAT_EQ(slots.box[0][1], 0.1f);
    EXPECT_FLOAT_EQ(slots.box[0][2], 0.45f);
    EXPECT_FLOAT_EQ(slots.box[0][3], 0.7f);
    EXPECT_EQ(slots.info[0], (Vec4{0.5f, 1.0f, 0.53f, 2.0f}));
    EXPECT_EQ(slots.eyes[0], (Vec4{1, 2, 3, 4}));
    EXPECT_EQ(slots.noseMouth[0], (Vec4{5, 6, 7, 8}));
    EXPECT_EQ(slots.labels[0], "BD26 53");
    EXPECT_EQ(slots.id[0], 1);
    EXPECT_EQ(slots.id[1], 2);
    EXPECT_EQ(slots.id[2], 0);
    EXPECT_EQ(slots.box[5], (Vec4{}));
    EXPECT_EQ(tracks[0].labelTime, 1.0);

    std::vector<FaceTrack> many(30);
    fillFaceSlots(many, 0.0f, kIdScore, names, 1.0, slots);
    EXPECT_EQ(slots.count, 24);
}

CardFace card(float x0, float y0, float x1, float y1, int id, float alpha = 1.0f) {
    return {{x0, y0, x1, y1}, alpha, id};
}

TEST(CardLayout, OverlappingCardsArePushedApartEquallyAndOthersStay) {
    CardSettings s;
    s.aspect = 16.0f / 9.0f;
    s.boxPad = 0.0f;
    // Two faces side by side (0.1 wide, 0.2 high): cards 2.15 x max(0.16, 0.178) wide overlap.
    const std::vector<CardFace> side{card(0.40f, 0.4f, 0.50f, 0.6f, 1), card(0.52f, 0.4f, 0.62f, 0.6f, 2)};
    const auto ox = relaxCardSlides(side, s);
    EXPECT_LT(ox[0], 0.0f);
    EXPECT_GT(ox[1], 0.0f);
    EXPECT_NEAR(ox[0], -ox[1], 1e-6f);
    // After the slides the cards no longer overlap sideways (with the 6% margin).
    const float cw = std::max(0.8f * 0.2f, 0.1f * s.aspect) * 2.15f;
    const float gap = (0.57f * s.aspect + ox[1]) - (0.45f * s.aspect + ox[0]);
    EXPECT_GE(gap, 1.06f * cw - 1e-4f);

    // Cards at different heights that do not overlap vertically are not moved.
    const std::vector<CardFace> stacked{card(0.40f, 0.05f, 0.50f, 0.15f, 1), card(0.42f, 0.80f, 0.52f, 0.90f, 2)};
    for (float v : relaxCardSlides(stacked, s)) EXPECT_EQ(v, 0.0f);
    // Nearly invisible faces are not pushed.
    const std::vector<CardFace> faint{card(0.40f, 0.4f, 0.50f, 0.6f, 1), card(0.52f, 0.4f, 0.62f, 0.6f, 2, 0.04f)};
    for (float v : relaxCardSlides(faint, s)) EXPECT_EQ(v, 0.0f);
    // A card on the other side is pushed the other way.
    const std::vector<CardFace> swapped{side[1], side[0]};
    const auto os = relaxCardSlides(swapped, s);
    EXPECT_NEAR(os[0], ox[1], 1e-6f);
}

TEST(CardLayout, ShownSlidesSettleAtTheSpacingTimesTheComputedSlide) {
    CardSettings s;
    const std::vector<CardFace> side{card(0.40f, 0.4f, 0.50f, 0.6f, 1), card(0.52f, 0.4f, 0.62f, 0.6f, 2)};
    const auto ox = relaxCardSlides(side, s);
    CardSlides slides;
    std::vector<float> shown = slides.update(side, s, 0.5f);
    EXPECT_NEAR(shown[1], ox[1] * 0.5f * 0.25f, 1e-6f);  // a quarter of the way on the first frame
    for (int i = 0; i < 80; ++i) shown = slides.update(side, s, 0.5f);
    EXPECT_NEAR(shown[0], ox[0] * 0.5f, 1e-5f);
    EXPECT_NEAR(shown[1], ox[1] * 0.5f, 1e-5f);
    // Slides follow identities, not slots.
    const std::vector<CardFace> reordered{side[1], side[0]};
    shown = slides.update(reordered, s, 0.5f);
    EXPECT_NEAR(shown[0], ox[1] * 0.5f, 1e-5f);
    // More than 64 identities empty the map.
    for (int id = 10; id < 80; ++id) slides.update({card(0.1f, 0.1f, 0.2f, 0.2f, id), side[0]}, s, 1.0f);
    EXPECT_LE(slides.size(), 64u);
}

}  // namespace
