// UTF-8 decoding, the pixel font's character mapping and path conversion.
#include "text/PixelFont.h"
#include "text/Utf8.h"

#include <gtest/gtest.h>

namespace {

std::string pixelText(const std::string& utf8) {
    std::string out;
    for (int32_t cp : text::decodeUtf8(utf8)) {
        const int glyph = text::pixelGlyphFor(cp);
        out.push_back(glyph == text::kPixelDegreeGlyph ? '#' : glyph == text::kPixelBlankCell ? '_' : char(32 + glyph));
    }
    return out;
}

}  // namespace

TEST(DecodeUtf8, DecodesLenientlyWithoutSkippingBytes) {
    struct Case {
        const char* label;
        std::string bytes;
        std::vector<int32_t> codePoints;
    };
    // A lead byte with too few bytes after it is decoded as the longest form that still fits: E2
    // 80 gives 0x80 by the two-byte rule, F0 9F 98 gives 0x7D8 by the three-byte rule, and a final
    // E9 stays 0xE9. Continuation bytes are only masked, so C3 41 gives 0xC0 | 0x01 = 0xC1.
    const Case cases[] = {
        {"Cafe", "Caf\xC3\xA9", {'C', 'a', 'f', 0xE9}},
        {"em dash", "\xE2\x80\x94", {0x2014}},
        {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
        {"lone trailing Latin-1 e-acute", "Caf\xE9", {'C', 'a', 'f', 0xE9}},
        {"three-byte lead with two left", "a\xE2\x80", {'a', ((0xE2 << 6) & 0x7C0) | 0x00}},
        {"four-byte lead with three left", "\xF0\x9F\x98", {((0xF0 << 12) & 0xFFFF) | (0x9F << 6 & 0xFC0) | (0x98 & 0x3F)}},
        {"stray continuation", "\x80x", {0x80, 'x'}},
        {"overlong slash", "\xC0\xAF", {0x2F}},
        {"continuation bits not checked", "\xC3\x41", {0xC1}},
        {"embedded zero", std::string("a\0b", 3), {'a', 0, 'b'}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(text::decodeUtf8(c.bytes), c.codePoints);
    }
}

TEST(PixelGlyphFor, MapsPunctuationAndFoldsAccentedLetters) {
    struct Case {
        const char* utf8;
        const char* shown;  // '#' degree glyph
    };
    // Some literals are split after an escape because a hex escape takes every hex digit that
    // follows: "\xB0" "C" in one piece would read as \xB0C.
    const Case cases[] = {
        {"Caf\xC3\xA9", "Cafe"},
        {"Nguy\xE1\xBB\x85n", "Nguyen"},
        {"21\xC2\xB0" "C 1\xC2\xBA", "21#C 1#"},
        {"\xE2\x80\x93\xE2\x80\x94", "--"},
        {"\xE2\x80\x98x\xE2\x80\x99 \xE2\x80\x9Cy\xE2\x80\x9D", "'x' \"y\""},
        {"\xC2\xB5m \xCE\xBC", "um u"},
        {"a\xC2\xB7" "b\xE2\x80\xA2", "a.b."},
        {"\t\n\xC2\xA0\x7F", "????"},
        {"\xC7\x9E \xC7\xB0 \xC4\xB0 \xE1\xBA\xA0", "A j I A"},  // U+01DE, U+01F0, U+0130, U+1EA0
        {"\xC3\x86\xC3\xA6\xC3\x98\xC3\xB8\xC3\x9F\xC4\x90\xC4\x91", "AaOosDd"},
        // Letters without a decomposition stay unknown: eth, thorn, h-bar, dotless i, L-stroke, oe.
        {"\xC3\x90\xC3\x9E\xC4\xA7\xC4\xB1\xC5\x81\xC5\x93\xC3\x97", "???????"},
        {"\xE4\xB8\xAD\xF0\x9F\x98\x80", "??"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(pixelText(c.utf8), c.shown);
    }
    // Printable ASCII maps straight through, from glyph 0 for the space to glyph 94 for the tilde.
    for (int32_t cp = 0x20; cp <= 0x7E; ++cp) EXPECT_EQ(text::pixelGlyphFor(cp), cp - 32);
}

TEST(PixelGlyphFor, FoldingTableIsSortedAndFoldsToLetters) {
    int32_t previous = 0;
    for (const text::FoldedLetter& f : text::kFoldedLetters) {
        // Strictly greater, so a duplicate code point fails as well as a misplaced one.
        EXPECT_GT(f.codePoint, previous);
        previous = f.codePoint;
        EXPECT_TRUE((f.letter >= 'A' && f.letter <= 'Z') || (f.letter >= 'a' && f.letter <= 'z')) << f.codePoint;
    }
    EXPECT_EQ(text::kFoldedLetters.front().codePoint, 0xC0);
    EXPECT_EQ(text::kFoldedLetters.back().codePoint, 0x1EF9);
    // Gaps between the folded ranges render as "?".
    for (int32_t cp : {0xD0, 0xD7, 0xDE, 0xF0, 0xF7, 0xFE, 0x126, 0x131, 0x138, 0x17F, 0x1EFA}) {
        // 0x1EFA is one past the table's last entry, so a lookup that runs off the end is covered
        // along with the gaps inside.
        EXPECT_EQ(text::pixelGlyphFor(cp), '?' - 32) << std::hex << cp;
    }
}

// The last case relies on a narrow code page that maps byte E9 to U+00E9.
TEST(Utf8ToWide, ConvertsUtf8AndFallsBackForOtherBytes) {
    EXPECT_EQ(text::utf8ToWide(""), u"");
    EXPECT_EQ(text::utf8ToWide("C:\\Fonts\\Caf\xC3\xA9.png"), u"C:\\Fonts\\Caf\u00E9.png");
    // Beyond U+FFFF the result is a surrogate pair, two char16_t units for one code point.
    EXPECT_EQ(text::utf8ToWide("\xF0\x9F\x98\x80"), u"\U0001F600");
    // A Latin-1 byte is not UTF-8: it goes through the system's narrow code page instead.
    EXPECT_EQ(text::utf8ToWide("Caf\xE9"), u"Caf\u00E9");
}
