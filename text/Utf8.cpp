/*
 * Decodes UTF-8 by lead byte and remaining length without validating it, and passes wide
 * conversion on to the platform layer.
 */
#include "text/Utf8.h"

#include "platform/Platform.h"

namespace text {

std::vector<int32_t> decodeUtf8(std::string_view utf8) {
    std::vector<int32_t> codePoints;
    // Each step consumes at least one byte and yields one code point, so the byte count is an
    // upper bound.
    codePoints.reserve(utf8.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    size_t i = 0;
    while (i < utf8.size()) {
        const size_t left = utf8.size() - i;
        const int32_t b = bytes[i];
        if (b >= 0xF0 && left >= 4) {
            codePoints.push_back(((b << 18) & 0x1C0000) | ((bytes[i + 1] << 12) & 0x3F000) |
                                 ((bytes[i + 2] << 6) & 0xFC0) | (bytes[i + 3] & 0x3F));
            i += 4;
        } else if (b >= 0xE0 && left >= 3) {
            codePoints.push_back(((b << 12) & 0xFFFF) | ((bytes[i + 1] << 6) & 0xFC0) | (bytes[i + 2] & 0x3F));
            i += 3;
        } else if (b >= 0xC0 && left >= 2) {
            // The mask drops the lead byte's marker bits: C3 A9 gives 0xC0 | 0x29 = 0xE9.
            codePoints.push_back(((b << 6) & 0x7C0) | (bytes[i + 1] & 0x3F));
            i += 2;
        } else {
            codePoints.push_back(b);
            i += 1;
        }
    }
    return codePoints;
}

std::u16string utf8ToWide(std::string_view utf8) { return platform::utf8ToUtf16(utf8); }

}  // namespace text
