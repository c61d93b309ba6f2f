/*
 * Turns text into a coverage image from a constant glyph table. renderPixelFont decodes the bytes,
 * cuts the line to its limits, then asks pixelGlyphFor for a table index per code point and paints
 * each set bit as a square block. Neither function keeps state between calls.
 */
#include "text/PixelFont.h"

#include "text/TextLimits.h"
#include "text/Utf8.h"

#include <algorithm>

namespace text {

int pixelGlyphFor(int32_t codePoint) {
    if (codePoint >= 0x20 && codePoint <= 0x7E) return codePoint - 32;
    switch (codePoint) {
        case 0x00B0: case 0x00BA: return kPixelDegreeGlyph;
        case 0x00B5: case 0x03BC: return 'u' - 32;
        case 0x00B7: case 0x2022: return '.' - 32;
        case 0x2013: case 0x2014: return '-' - 32;
        case 0x2018: case 0x2019: return '\'' - 32;
        case 0x201C: case 0x201D: return '"' - 32;
        default: break;
    }
    auto found = std::lower_bound(kFoldedLetters.begin(), kFoldedLetters.end(), codePoint,
                                  [](const FoldedLetter& f, int32_t cp) { return f.codePoint < cp; });
    // lower_bound gives the first entry not below the code point, which may be a larger one, so
    // equality decides whether it was found.
    if (found != kFoldedLetters.end() && found->codePoint == codePoint) {
        const int letter = static_cast<unsigned char>(found->letter);
        return (letter >= 0x20 && letter <= 0x7E) ? letter - 32 : kPixelBlankCell;
    }
    return '?' - 32;
}

TextImage renderPixelFont(std::string_view utf8, int rowHeight) {
    std::vector<int32_t> codePoints = decodeUtf8(utf8);
    if (codePoints.size() > kMaxCodePointsPerLine) codePoints.resize(kMaxCodePointsPerLine);
    const int c = rowHeight >= 20 ? std::min(rowHeight, kMaxRowHeight) / 10 : 1;
    // Solves c * (6n + 1) <= kMaxLineImageWidth for n: at c = 25 that gives (2621 - 1) / 6 = 436
    // cells, 65425 texels wide.
    const size_t cellsThatFit = static_cast<size_t>((kMaxLineImageWidth / c - 1) / 6);
    if (codePoints.size() > cellsThatFit) codePoints.resize(cellsThatFit);
    const int n = static_cast<int>(codePoints.size());

    TextImage image;
    image.width = std::max(8, c * (6 * n + 1));
    image.height = 10 * c;
    image.pixels.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height), 0);
    for (int i = 0; i < n; ++i) {
        const int glyph = pixelGlyphFor(codePoints[static_cast<size_t>(i)]);
        // The skipped cell still counts in i, so the letters after it keep their places.
        if (glyph == kPixelBlankCell) continue;
        for (int r = 0; r < 7; ++r) {
            for (int k = 0; k < 5; ++k) {
                if (!(kPixelGlyphs[static_cast<size_t>(glyph)][static_cast<size_t>(r)] & (1 << (4 - k)))) continue;
                // One block of margin on the left and two above; at c = 2 the second cell starts
                // at x = 14.
                const int x0 = c + 6 * c * i + k * c;
                const int y0 = 2 * c + r * c;
                for (int y = y0; y < y0 + c && y < image.height; ++y) {
                    uint8_t* row = image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width);
                    for (int x = x0; x < x0 + c && x < image.width; ++x) row[x] = 255;
                }
            }
        }
    }
    return image;
}

}  // namespace text
