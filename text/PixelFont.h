// The built-in 5 x 7 pixel font: 95 printable ASCII glyphs and a degree sign, with accented Latin
// letters folded to their base letters.
#pragma once

#include "text/TextImage.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace text {

constexpr int kPixelGlyphCount = 96;
constexpr int kPixelDegreeGlyph = 95;
constexpr int kPixelBlankCell = -1;  // takes a cell's width, draws nothing

// Seven rows from the top; bit 4 is the leftmost column, bit 0 the rightmost.
using PixelGlyphRows = std::array<uint8_t, 7>;
extern const std::array<PixelGlyphRows, kPixelGlyphCount> kPixelGlyphs;

struct FoldedLetter {
    int32_t codePoint;
    char letter;
};
// Accented Latin letters and their base letters, sorted by code point.
extern const std::array<FoldedLetter, 341> kFoldedLetters;

// The glyph drawing a code point, or kPixelBlankCell. Unknown characters draw as "?".
int pixelGlyphFor(int32_t codePoint);

// Draws a UTF-8 text for rows of the given height: cells of c x c texels, c = rowHeight / 10 from
// 20 texels up and 1 below, an image 10c high with one 6c-wide cell per code point.
TextImage renderPixelFont(std::string_view utf8, int rowHeight);

}  // namespace text
