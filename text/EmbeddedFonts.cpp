/*
 * Builds the table of embedded entries on first use and keeps it for the rest of the process.
 */
#include "text/EmbeddedFonts.h"

#include "EmbeddedFontFiles.h"

namespace text {
namespace {

FontEntry embedded(const char* family, std::string_view file) {
    FontEntry entry;
    entry.name = std::string(family) + " (Orv)";
    // Only the pointer is kept, so the bytes behind the view must outlive every copy of the entry.
    entry.data = reinterpret_cast<const unsigned char*>(file.data());
    entry.dataSize = file.size();
    return entry;
}

}  // namespace

const std::array<FontEntry, 8>& embeddedFonts() {
    static const std::array<FontEntry, 8> fonts = {
        embedded("Anton", orv_fonts::Anton_400Regular_ttf()),
        embedded("Oswald", orv_fonts::Oswald_400Regular_ttf()),
        embedded("Bebas Neue", orv_fonts::BebasNeue_400Regular_ttf()),
        embedded("Be Vietnam Pro Black", orv_fonts::BeVietnamPro_900Black_ttf()),
        embedded("Archivo Black", orv_fonts::ArchivoBlack_400Regular_ttf()),
        embedded("Share Tech Mono", orv_fonts::ShareTechMono_400Regular_ttf()),
        embedded("VT323", orv_fonts::VT323_400Regular_ttf()),
        embedded("Press Start 2P", orv_fonts::PressStart2P_400Regular_ttf()),
    };
    return fonts;
}

// Tied to the order of the table: inserting or moving a font before index 3 would silently change
// the fallback.
const FontEntry& fallbackFont() { return embeddedFonts()[3]; }

}  // namespace text
