/*
 * Turns a font entry into a parsed font once and hands later callers the same object. loadFont
 * looks the entry up by its key and, on a miss, parses embedded bytes in place or a file read into
 * memory. The result is stored whether or not parsing worked, and `ok` tells the two apart.
 */
#include "text/FontCache.h"

#include "platform/Platform.h"
#include "text/FontNames.h"
#include "text/FontSanity.h"

#include <map>
#include <memory>
#include <mutex>

namespace text {
namespace {

std::vector<unsigned char> readWholeFile(const std::string& path) {
    std::vector<unsigned char> bytes;
    std::FILE* file = platform::openFile(path, "rb");
    if (!file) return bytes;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        // Turns away an empty file, a failed ftell (-1) and an oversized file before any memory is
        // reserved. Every failure ends in an empty vector.
        if (size >= 1 && size < kMaxFontFileBytes && std::fseek(file, 0, SEEK_SET) == 0) {
            bytes.resize(static_cast<size_t>(size));
            if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) bytes.clear();
        }
    }
    std::fclose(file);
    return bytes;
}

}  // namespace

void parseFont(LoadedFont& font, const unsigned char* data, size_t size, int faceIndex) {
    font.ok = false;
    const int64_t offset = fontFaceOffset(data, size, faceIndex);
    if (offset < 0 || !initCheckedFont(font.info, data, size, offset, font.glyphDataEnd)) return;
    int lineGap = 0;
    stbtt_GetFontVMetrics(&font.info, &font.ascent, &font.descent, &lineGap);
    // A font whose ascender does not lie above its descender has no usable scale.
    font.ok = font.ascent - font.descent > 0;
}

int LoadedFont::glyphIndex(int32_t codePoint) const {
    if (!ok) return 0;
    const int glyph = stbtt_FindGlyphIndex(&info, codePoint);
    return (glyph > 0 && glyph < info.numGlyphs) ? glyph : 0;
}

std::string fontCacheKey(const FontEntry& entry) {
    if (entry.data) return entry.name;
    return entry.path + "#" + std::to_string(entry.faceIndex);
}

const LoadedFont& loadFont(const FontEntry& entry) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<LoadedFont>> cache;

    const std::string key = fontCacheKey(entry);
    // Held while reading and parsing too, so two threads never load the same font twice, though
    // other lookups wait meanwhile.
    std::lock_guard<std::mutex> lock(mutex);
    auto found = cache.find(key);
    if (found != cache.end()) return *found->second;

    // Allocated separately so its address stays fixed as the map grows.
    auto font = std::make_unique<LoadedFont>();
    if (entry.data) {
        parseFont(*font, entry.data, static_cast<size_t>(entry.dataSize), entry.faceIndex);
    } else if (!entry.path.empty()) {
        font->bytes = readWholeFile(entry.path);
        if (!font->bytes.empty()) parseFont(*font, font->bytes.data(), font->bytes.size(), entry.faceIndex);
    }
    return *cache.emplace(key, std::move(font)).first->second;
}

}  // namespace text
