// Feeds one input to every reader of font data: as a name table, as a font file on disk (through
// a memory stream), and as a font to parse and draw a line with.
#include "text/EmbeddedFonts.h"
#include "text/FontCache.h"
#include "text/FontNames.h"
#include "text/GlyphCache.h"
#include "text/TrueTypeRenderer.h"

#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)text::displayNameFromNameTable(data, size);

    std::vector<uint8_t> copy(data, data + size);
    if (std::FILE* file = fmemopen(copy.empty() ? nullptr : copy.data(), copy.size(), "rb")) {
        (void)text::readFaceNames(file);
        std::fclose(file);
    }

    static const text::LoadedFont& fallback = text::loadFont(text::fallbackFont());
    for (int face = 0; face < 2; ++face) {
        text::LoadedFont font;
        text::parseFont(font, copy.data(), copy.size(), face);
        if (!font.ok) continue;
        const int height = 8 + int(size % 24);
        (void)text::renderTrueType(font, (size & 1) ? &fallback : nullptr,
                                   "AVATAR To 0123 @%& \xC3\xA9\xE1\xBB\x85\xE2\x80\x94\xF0\x9F\x98\x80", height);
        text::clearGlyphCache();  // glyphs are keyed by the font's address, which the next input reuses
    }
    return 0;
}
