// The eight fonts that ship inside the module, in catalogue order.
#pragma once

#include "text/FontEntry.h"

#include <array>

namespace text {

// Entries named family + " (Orv)", pointing at the embedded files (never copied).
const std::array<FontEntry, 8>& embeddedFonts();

// The font that draws characters the chosen font lacks: Be Vietnam Pro Black.
const FontEntry& fallbackFont();

}  // namespace text
