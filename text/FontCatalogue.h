// The one ordered list of selectable fonts: the built-in pixel font, the eight embedded fonts and
// the fonts installed on the machine. A "Font" control's option index is an index into it.
#pragma once

#include "text/FontEntry.h"

#include <string>
#include <vector>

namespace text {

constexpr size_t kMaxCatalogueEntries = 700;
constexpr size_t kMaxFontCandidates = 4000;  // tested on entering a folder
constexpr int kMaxFontFolderDepth = 4;       // a font folder and three levels below it

// The process-wide catalogue, built on first use from platform::fontFolders(); read-only after.
const std::vector<FontEntry>& fontCatalogue();

// Builds a catalogue whose installed fonts come from the given folders (scanned in order).
std::vector<FontEntry> buildFontCatalogue(const std::vector<std::string>& folders);

// The catalogue entry for a "Font" control's option index, clamped into the list.
const FontEntry& fontForOption(const std::vector<FontEntry>& catalogue, int optionIndex);

}  // namespace text
