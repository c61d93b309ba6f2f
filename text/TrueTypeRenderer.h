// Draws one line of UTF-8 text with a TrueType font, characters the font lacks coming from the
// fallback font at 0.92 of the height.
#pragma once

#include "text/FontCache.h"
#include "text/FontEntry.h"
#include "text/TextImage.h"

#include <optional>
#include <string_view>

namespace text {

// The line at a pixel height (ascender to descender), pen starting 4 texels in, 4 texels of margin
// above and below. Nothing when the font cannot be loaded or the line would be absurdly wide.
std::optional<TextImage> renderTrueType(const FontEntry& font, std::string_view utf8, int pixelHeight);

// The same with fonts already loaded; `fallback` may be null or not ok (no fallback then).
std::optional<TextImage> renderTrueType(const LoadedFont& primary, const LoadedFont* fallback, std::string_view utf8,
                                        int pixelHeight);

}  // namespace text
