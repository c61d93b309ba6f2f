/*
 * Repeats, with bounds checks, the reads that stb_truetype makes without them. fontFaceOffset
 * finds a face in the file, and initCheckedFont checks its tables before and after stbtt_InitFont,
 * then hands back the font info and the end of the glyph data. Outlines are not checked at that
 * point: glyphOutlineIsSound does it for one glyph at a time and relies on the loca size that
 * initCheckedFont has verified, so it must come second. The table checks work on Range values
 * holding absolute offsets into the font data, and a failed check means refusing the font, the
 * glyph or just its kerning.
 */
#include "text/FontSanity.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace text {
namespace {

uint16_t u16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
int16_t s16(const unsigned char* p) { return static_cast<int16_t>(u16(p)); }
uint32_t u32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// A byte range [begin, end) of the font data.
struct Range {
    uint64_t begin = 0;
    uint64_t end = 0;
    // Subtracts instead of adding offset and bytes, so a huge length cannot wrap round and pass.
    // For the range 100 to 200, (190, 10) and (200, 0) fit but (190, 11) does not.
    bool contains(uint64_t offset, uint64_t bytes) const {
        return offset >= begin && offset <= end && bytes <= end - offset;
    }
    uint64_t size() const { return end - begin; }
};

// The first table with the tag, as the library finds it. Absent: an empty range at 0.
// Fails when the directory or the table lies outside the data.
bool findTable(const unsigned char* data, size_t size, uint64_t face, const char* tag, Range& out) {
    out = Range{};
    const Range all{0, size};
    if (!all.contains(face, 12)) return false;
    const uint32_t count = u16(data + face + 4);
    if (!all.contains(face + 12, uint64_t(count) * 16)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char* record = data + face + 12 + i * 16;
        if (std::memcmp(record, tag, 4) != 0) continue;
        const uint64_t offset = u32(record + 8);
        const uint64_t length = u32(record + 12);
        // Offset 0 is refused because present() takes a begin of 0 to mean that the table is
        // absent.
        if (offset == 0 || !all.contains(offset, length)) return false;
        out = Range{offset, offset + length};
        return true;
    }
    // A missing table is not a failure here, so callers that need the table must also ask
    // present() or test its size.
    return true;
}

bool present(const Range& r) { return r.begin != 0; }

// The character map the library picked.
bool characterMapIsSound(const unsigned char* data, const Range& cmap, uint64_t indexMap) {
    if (indexMap < cmap.begin || indexMap >= cmap.end) return false;
    // The map's own length field is not used as the limit. What matters is that reads stay before
    // the end of the cmap table.
    const Range map{indexMap, cmap.end};
    if (!map.contains(indexMap, 4)) return false;
    const unsigned char* t = data + indexMap;
    switch (u16(t)) {
        case 0:
            return map.contains(indexMap, u16(t + 2));
        case 6:
            // A 10-byte header ending in the entry count, then one 16-bit glyph index per entry.
            return map.contains(indexMap, 10 + uint64_t(u16(t + 8)) * 2);
        case 12:
        case 13:
            // The 16-byte header must fit before the group count at its end is read. Each group
            // then takes 12 bytes.
            return map.contains(indexMap, 16) && map.contains(indexMap + 16, uint64_t(u32(t + 12)) * 12);
        case 4: {
            if (!map.contains(indexMap, 14)) return false;
            const uint64_t segments = u16(t + 6) >> 1;
            const uint64_t searchRange = u16(t + 8) >> 1;
            const uint32_t entrySelector = u16(t + 10);
            const uint64_t rangeShift = u16(t + 12) >> 1;
            // Four parallel 16-bit arrays (end codes, start codes, deltas, range offsets) take 8
            // bytes per segment, and the header with the padding after the end codes takes 16.
            if (!map.contains(indexMap, 16 + segments * 8)) return false;
            // The binary search may step right at every level: the furthest segment it can reach.
            uint64_t furthest = rangeShift;
            uint64_t step = searchRange;
            for (uint32_t level = 0; level < entrySelector && step > 0; ++level) {
                step >>= 1;
                furthest += step;
            }
            // The search fields come from the file and need not agree with the segment count. With
            // 5 segments, a shift of 1, a range of 4 and 2 levels, the furthest is 1 + 2 + 1 = 4,
            // which is still inside. Zero segments always fail here.
            if (furthest >= segments) return false;
            for (uint64_t i = 0; i < segments; ++i) {
                const uint16_t end = u16(t + 14 + 2 * i);
                const uint16_t start = u16(t + 16 + 2 * segments + 2 * i);
                const uint64_t rangeOffsetAt = 16 + 6 * segments + 2 * i;
                const uint16_t rangeOffset = u16(t + rangeOffsetAt);
                if (rangeOffset == 0 || start > end) continue;
                // A range offset counts from its own position in the array, not from the start of
                // the map. Codes 65 to 69 need 5 glyph indices there, so 10 bytes must fit.
                if (!map.contains(indexMap + rangeOffsetAt + rangeOffset, (uint64_t(end - start) + 1) * 2)) return false;
            }
            return true;
        }
        default:
            return true;  // the library maps nothing through other formats
    }
}

// Pair kerning through the first 'kern' subtable.
bool kernTableIsSound(const unsigned char* data, const Range& kern) {
    if (!kern.contains(kern.begin, 12)) return false;
    const unsigned char* t = data + kern.begin;
    // The library ignores a table with no subtable or with other coverage flags, so there is
    // nothing more to check.
    if (u16(t + 2) < 1 || u16(t + 8) != 1) return true;
    // The pairs start 18 bytes into the table and take 6 bytes each: two glyph indices and a
    // value.
    return kern.contains(kern.begin + 18, uint64_t(u16(t + 10)) * 6);
}

// Coverage table: sound when it fits; `maxIndex` receives the largest index it can return.
bool coverageIsSound(const unsigned char* data, const Range& gpos, uint64_t at, int64_t& maxIndex) {
    maxIndex = -1;
    if (!gpos.contains(at, 4)) return false;
    const unsigned char* t = data + at;
    const uint64_t count = u16(t + 2);
    switch (u16(t)) {
        case 1:
            maxIndex = int64_t(count) - 1;
            return gpos.contains(at + 4, count * 2);
        case 2:
            if (!gpos.contains(at + 4, count * 6)) return false;
            for (uint64_t i = 0; i < count; ++i) {
                const unsigned char* r = t + 4 + 6 * i;
                if (u16(r + 2) >= u16(r)) {
                    // A range of glyphs 10 to 14 whose first index is 3 returns at most 3 + 4 = 7.
                    // Ranges that end before they start match no glyph and are left out.
                    const int64_t last = int64_t(u16(r + 4)) + u16(r + 2) - u16(r);
                    if (last > maxIndex) maxIndex = last;
                }
            }
            return true;
        default:
            // An unknown format covers no glyph. maxIndex stays -1, which makes the caller skip
            // the subtable.
            return true;
    }
}

bool classDefIsSound(const unsigned char* data, const Range& gpos, uint64_t at) {
    if (!gpos.contains(at, 4)) return false;
    const unsigned char* t = data + at;
    switch (u16(t)) {
        // Format 1 is one 16-bit class per glyph after a 6-byte header, while format 2 below is a
        // list of 6-byte glyph ranges.
        case 1: return gpos.contains(at, 6) && gpos.contains(at + 6, uint64_t(u16(t + 4)) * 2);
        case 2: return gpos.contains(at + 4, uint64_t(u16(t + 2)) * 6);
        default: return true;
    }
}

// Pair adjustment lookups of 'GPOS', walked the way the library walks them for any glyph pair.
bool gposTableIsSound(const unsigned char* data, const Range& gpos) {
    // A false result costs the font only its GPOS kerning, so the walk can give up at the first
    // bad offset. Offsets are relative to the structure that holds them: lookups to the list,
    // subtables to their lookup, and coverage, class and pair tables to their subtable.
    if (!gpos.contains(gpos.begin, 10)) return false;
    const unsigned char* g = data + gpos.begin;
    if (u16(g) != 1 || u16(g + 2) != 0) return true;
    const uint64_t list = gpos.begin + u16(g + 8);
    if (!gpos.contains(list, 2)) return false;
    const uint64_t lookupCount = u16(data + list);
    if (!gpos.contains(list + 2, lookupCount * 2)) return false;
    for (uint64_t i = 0; i < lookupCount; ++i) {
        const uint64_t lookup = list + u16(data + list + 2 + 2 * i);
        if (!gpos.contains(lookup, 6)) return false;
        // Type 2 is pair adjustment, and lookups of other types are not followed.
        if (u16(data + lookup) != 2) continue;
        const uint64_t subtables = u16(data + lookup + 4);
        if (!gpos.contains(lookup + 6, subtables * 2)) return false;
        for (uint64_t s = 0; s < subtables; ++s) {
            const uint64_t sub = lookup + u16(data + lookup + 6 + 2 * s);
            if (!gpos.contains(sub, 4)) return false;
            int64_t maxCoverage = -1;
            if (!coverageIsSound(data, gpos, sub + u16(data + sub + 2), maxCoverage)) return false;
            if (maxCoverage < 0) continue;
            const uint16_t format = u16(data + sub);
            if (format != 1 && format != 2) continue;
            if (!gpos.contains(sub, 8)) return false;
            // Only a horizontal advance for the first glyph and nothing for the second is used, so
            // each value is a single 16-bit number. The record sizes below, 4 and 2 bytes, depend
            // on this.
            if (u16(data + sub + 4) != 4 || u16(data + sub + 6) != 0) continue;
            if (format == 1) {
                // The offset array is checked up to the largest coverage index rather than the
                // table's own pair set count, because the coverage index selects the entry.
                if (!gpos.contains(sub, 10) || !gpos.contains(sub + 10, uint64_t(maxCoverage + 1) * 2)) return false;
                const uint64_t pairSets = u16(data + sub + 8);
                for (int64_t c = 0; c <= maxCoverage; ++c) {
                    const uint64_t set = sub + u16(data + sub + 10 + 2 * c);
                    if (!gpos.contains(set, 2)) return false;
                    // The records of a set are only reached for indices below the pair set count,
                    // but its 2-byte count must fit in either case.
                    if (uint64_t(c) < pairSets && !gpos.contains(set + 2, uint64_t(u16(data + set)) * 4)) return false;
                }
            } else {
                if (!gpos.contains(sub, 16)) return false;
                if (!classDefIsSound(data, gpos, sub + u16(data + sub + 8)) ||
                    !classDefIsSound(data, gpos, sub + u16(data + sub + 10)))
                    return false;
                // One value for each combination of first and second class: 10 by 20 classes need
                // 400 bytes. The product is taken in 64 bits so it cannot overflow.
                const uint64_t records = uint64_t(u16(data + sub + 12)) * u16(data + sub + 14) * 2;
                if (!gpos.contains(sub + 16, records)) return false;
            }
        }
    }
    return true;
}

// The glyph asked for has depth 0, so composites may sit at depths 0 to 7 and whatever they reach
// at depth 8 must be simple or empty. This also ends composites that contain themselves.
constexpr int kMaxCompositeDepth = 8;
// What one glyph may cost: the library copies a composite's points once per component and
// draws every point, so these bound both the time a glyph takes and the time its screening takes.
// Real fonts stay far below them (a few thousand points, a few dozen components).
constexpr int64_t kMaxOutlinePoints = 1 << 14;
constexpr int kMaxComponents = 128;

// One budget is shared by a glyph and everything nested in it and is never refunded, so a
// component used ten times is paid for ten times.
struct OutlineBudget {
    int64_t points = kMaxOutlinePoints;
    int components = kMaxComponents;
};

// `extent` receives the largest coordinate magnitude the library will produce for the outline.
bool outlineIsSound(const stbtt_fontinfo& info, uint32_t glyphDataEnd, int glyph, int depth, OutlineBudget& budget,
                    double& extent) {
    extent = 0.0;
    if (glyph < 0 || glyph >= info.numGlyphs || info.indexToLocFormat >= 2) return true;  // drawn empty
    const unsigned char* data = info.data;
    uint64_t g1, g2;
    if (info.indexToLocFormat == 0) {
        // Short loca entries hold half the offset, so a stored 50 means byte 100. Entry glyph + 1
        // exists because initCheckedFont requires one entry more than there are glyphs.
        g1 = uint64_t(u16(data + info.loca + glyph * 2)) * 2;
        g2 = uint64_t(u16(data + info.loca + glyph * 2 + 2)) * 2;
    } else {
        g1 = u32(data + info.loca + glyph * 4);
        g2 = u32(data + info.loca + glyph * 4 + 4);
    }
    if (g1 == g2) return true;  // empty
    // Bounded by the end of the whole glyph table, not by g2: the next entry only tells whether
    // the glyph is empty.
    const Range glyf{uint64_t(info.glyf), glyphDataEnd};
    const uint64_t g = glyf.begin + g1;
    if (!glyf.contains(g, 10)) return false;
    const int contours = s16(data + g);

    if (contours > 0) {
        if (!glyf.contains(g + 10, uint64_t(contours) * 2 + 2)) return false;
        int previousEnd = -1;
        int lastStart = 0;
        for (int c = 0; c < contours; ++c) {
            const int end = u16(data + g + 10 + 2 * c);
            // End points must strictly rise, so each contour has at least one point and n is at
            // least 1.
            if (end <= previousEnd) return false;
            lastStart = previousEnd + 1;
            previousEnd = end;
        }
        const int64_t n = int64_t(previousEnd) + 1;
        // Two extra per contour, so 100 points in 3 contours cost 106.
        budget.points -= n + 2 * contours;
        if (budget.points < 0) return false;
        uint64_t p = g + 10 + uint64_t(contours) * 2;
        // Skips the instructions, whose length field was covered by the extra 2 bytes checked
        // above. A skip past the end is caught at the first read that follows.
        p += 2 + u16(data + p);
        // Flags, with repeats; then the x and y coordinates they announce.
        std::vector<unsigned char> pointFlags(static_cast<size_t>(n));
        unsigned flags = 0, repeat = 0;
        // Counts points, not flag bytes, so a repeat count that runs past the last point is simply
        // cut off.
        for (int64_t i = 0; i < n; ++i) {
            if (repeat == 0) {
                if (!glyf.contains(p, 1)) return false;
                flags = data[p++];
                if (flags & 8) {
                    if (!glyf.contains(p, 1)) return false;
                    repeat = data[p++];
                }
            } else {
                --repeat;
            }
            pointFlags[static_cast<size_t>(i)] = static_cast<unsigned char>(flags);
        }
        // A last contour of one off-curve point would make the library look one point past the end.
        if (lastStart == n - 1 && !(pointFlags.back() & 1)) return false;
        // Coordinates accumulate as the library does: summed in 32 bits (which must not overflow),
        // kept as 16-bit values.
        for (int axis = 0; axis < 2; ++axis) {
            const unsigned shortBit = axis == 0 ? 2 : 4, sameBit = axis == 0 ? 16 : 32;
            int64_t v = 0;
            for (unsigned char f : pointFlags) {
                if (f & shortBit) {
                    if (!glyf.contains(p, 1)) return false;
                    const int64_t d = data[p++];
                    v += (f & sameBit) ? d : -d;
                } else if (!(f & sameBit)) {
                    if (!glyf.contains(p, 2)) return false;
                    v += s16(data + p);
                    p += 2;
                }
                if (v > INT32_MAX || v < INT32_MIN) return false;
                extent = std::max(extent, std::abs(static_cast<double>(static_cast<int16_t>(static_cast<int32_t>(v)))));
            }
        }
        return true;
    }
    if (contours < 0) {
        if (depth >= kMaxCompositeDepth) return false;
        uint64_t p = g + 10;
        for (bool more = true; more;) {
            // The component count is spent before anything is read, so a list that never clears
            // its "more" flag still ends.
            if (--budget.components < 0 || !glyf.contains(p, 4)) return false;
            const unsigned flags = u16(data + p);
            const int component = u16(data + p + 2);
            p += 4;
            double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;  // as the library reads them
            if (flags & 2) {
                if (!glyf.contains(p, (flags & 1) ? 4 : 2)) return false;
                e = (flags & 1) ? s16(data + p) : static_cast<signed char>(data[p]);
                f = (flags & 1) ? s16(data + p + 2) : static_cast<signed char>(data[p + 1]);
                p += (flags & 1) ? 4 : 2;
            }
            // Signed fixed point with 14 fraction bits: 0x4000 is 1.0 and 0xC000 is -1.0.
            auto f2dot14 = [&](uint64_t at) { return s16(data + at) / 16384.0; };
            if (flags & (1 << 3)) {
                if (!glyf.contains(p, 2)) return false;
                a = d = f2dot14(p);
                p += 2;
            } else if (flags & (1 << 6)) {
                if (!glyf.contains(p, 4)) return false;
                a = f2dot14(p);
                d = f2dot14(p + 2);
                p += 4;
            } else if (flags & (1 << 7)) {
                if (!glyf.contains(p, 8)) return false;
                a = f2dot14(p);
                b = f2dot14(p + 2);
                c = f2dot14(p + 4);
                d = f2dot14(p + 6);
                p += 8;
            }
            double inner = 0.0;
            if (!outlineIsSound(info, glyphDataEnd, component, depth + 1, budget, inner)) return false;
            // The library turns the transformed points into 16-bit values: they must fit.
            const double m = std::sqrt(a * a + b * b), nScale = std::sqrt(c * c + d * d);
            // The scale is applied on top of the matrix and the offset, as in the library. With a
            // = d = 0.5, b = c = 0, inner = 1000 and e = 200, m is 0.5 and x is 0.5 * (500 + 200)
            // = 350.
            const double x = m * ((std::abs(a) + std::abs(c)) * inner + std::abs(e));
            const double y = nScale * ((std::abs(b) + std::abs(d)) * inner + std::abs(f));
            if (x > 32766.0 || y > 32766.0) return false;
            extent = std::max({extent, x, y});
            more = (flags & (1 << 5)) != 0;
        }
    }
    return true;
}

}  // namespace

int64_t fontFaceOffset(const unsigned char* data, size_t size, int faceIndex) {
    if (!data || size < 12 || faceIndex < 0) return -1;
    const unsigned char* t = data;
    const bool plainFont = (t[0] == '1' && t[1] == 0 && t[2] == 0 && t[3] == 0) || std::memcmp(t, "typ1", 4) == 0 ||
                           std::memcmp(t, "OTTO", 4) == 0 || (t[0] == 0 && t[1] == 1 && t[2] == 0 && t[3] == 0) ||
                           std::memcmp(t, "true", 4) == 0;
    // A plain font has only face 0. "OTTO" passes here, and initCheckedFont turns such a font down
    // if it has no glyf table.
    if (plainFont) return faceIndex == 0 ? 0 : -1;
    if (std::memcmp(t, "ttcf", 4) != 0) return -1;
    const uint32_t version = u32(t + 4);
    if (version != 0x00010000 && version != 0x00020000) return -1;
    // Read as signed, so a count with the top bit set is negative and no index is below it.
    const int64_t count = static_cast<int32_t>(u32(t + 8));
    // Entry k ends at byte 16 + 4k, so face 2 needs at least 24 bytes.
    if (faceIndex >= count || 16 + uint64_t(faceIndex) * 4 > size) return -1;
    const uint32_t offset = u32(t + 12 + uint64_t(faceIndex) * 4);
    return offset < size ? int64_t(offset) : -1;
}

bool initCheckedFont(stbtt_fontinfo& info, const unsigned char* data, size_t size, int64_t faceOffset,
                     uint32_t& glyphDataEnd) {
    // The library keeps offsets in int, so data it could not address is refused.
    if (!data || faceOffset < 0 || size > 0x7FFFFFFF) return false;
    const uint64_t face = uint64_t(faceOffset);
    Range cmap, loca, head, glyf, hhea, hmtx, kern, gpos, maxp;
    if (!findTable(data, size, face, "cmap", cmap) || !findTable(data, size, face, "loca", loca) ||
        !findTable(data, size, face, "head", head) || !findTable(data, size, face, "glyf", glyf) ||
        !findTable(data, size, face, "hhea", hhea) || !findTable(data, size, face, "hmtx", hmtx) ||
        !findTable(data, size, face, "maxp", maxp))
        return false;
    // Outlines must be TrueType; every table the library relies on must be there and whole.
    if (!present(glyf) || !present(loca) || !present(cmap) || !present(hmtx)) return false;
    // An absent table has size 0, so this also catches missing head, hhea and maxp tables.
    if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6 || cmap.size() < 4) return false;
    if (!cmap.contains(cmap.begin + 4, uint64_t(u16(data + cmap.begin + 2)) * 8)) return false;

    // Must come after the checks above, since it reads these tables unchecked. It also sets the
    // index_map, numGlyphs and indexToLocFormat used below.
    if (!stbtt_InitFont(&info, data, static_cast<int>(faceOffset))) return false;

    if (!characterMapIsSound(data, cmap, uint64_t(info.index_map))) return false;
    const int64_t glyphs = info.numGlyphs;
    const int64_t longMetrics = u16(data + hhea.begin + 34);
    if (glyphs < 1 || longMetrics < 1) return false;
    const int64_t shortMetrics = glyphs > longMetrics ? glyphs - longMetrics : 0;
    // Glyphs beyond the long metrics have only a 2-byte bearing: 10 glyphs with 4 long metrics
    // need 16 + 12 = 28 bytes.
    if (uint64_t(4 * (glyphs < longMetrics ? glyphs : longMetrics) + 2 * shortMetrics) > hmtx.size()) return false;
    // One entry more than there are glyphs, because a glyph ends where the next begins: 100 glyphs
    // need 202 bytes in the short format and 404 in the long one.
    if (info.indexToLocFormat < 2 && uint64_t(glyphs + 1) * (info.indexToLocFormat ? 4 : 2) > loca.size()) return false;

    // Kerning is optional: a table that does not check out is ignored.
    if (!findTable(data, size, face, "kern", kern) || !present(kern) || !kernTableIsSound(data, kern)) info.kern = 0;
    if (!findTable(data, size, face, "GPOS", gpos) || !present(gpos) || !gposTableIsSound(data, gpos)) info.gpos = 0;

    glyphDataEnd = static_cast<uint32_t>(glyf.end);
    return true;
}

bool glyphOutlineIsSound(const stbtt_fontinfo& info, uint32_t glyphDataEnd, int glyph) {
    // A fresh budget for each call, so the cost of one glyph does not count against the next.
    OutlineBudget budget;
    double extent = 0.0;
    return outlineIsSound(info, glyphDataEnd, glyph, 0, budget, extent);
}

}  // namespace text
