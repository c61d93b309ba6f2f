// contact-sheet: lays rendered pictures out on one sheet, each under its name (the file name
// without folder and extension), the names drawn by the project's own text renderer.
//
//   contact-sheet OUT.png COLUMNS TILE_WIDTH PICTURE...
//
// Tiles keep the pictures' aspect (that of the first picture); transparent parts show a dark
// checkerboard. Pictures are read as straight-alpha RGBA.
#include "text/FontCatalogue.h"
#include "text/TrueTypeRenderer.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Rgba {
    int width = 0, height = 0;
    std::vector<float> px;  // straight colour and alpha, 0..1, top row first
};

// Asks stb_image for four channels whatever the file holds, so n goes unused and the copy can
// count on w * h * 4 bytes. On failure out stays as it was.
bool load(const std::string& path, Rgba& out) {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) return false;
    out.width = w;
    out.height = h;
    out.px.assign(data, data + static_cast<size_t>(w) * h * 4);
    for (float& v : out.px) v /= 255.0f;
    stbi_image_free(data);
    return true;
}

// Area-averaged copy at w x h (premultiplied while averaging so that transparent pixels add nothing).
std::vector<float> shrink(const Rgba& src, int w, int h) {
    std::vector<float> out(static_cast<size_t>(w) * h * 4, 0.0f);
    for (int y = 0; y < h; ++y) {
        // Source rows [y0, y1) that fall into tile row y. Neighbouring tile rows share their
        // boundary, so shrinking neither skips a source row nor counts one twice. When the picture
        // is smaller than the tile, both ends can coincide, and the max keeps one row: 100 rows on
        // 400 give 0..0 for y = 1, widened to 0..1.
        const int y0 = y * src.height / h, y1 = std::max(y0 + 1, (y + 1) * src.height / h);
        for (int x = 0; x < w; ++x) {
            const int x0 = x * src.width / w, x1 = std::max(x0 + 1, (x + 1) * src.width / w);
            float sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const float* p = &src.px[(static_cast<size_t>(sy) * src.width + sx) * 4];
                    for (int c = 0; c < 3; ++c) sum[c] += p[c] * p[3];
                    sum[3] += p[3];
                }
            // The count of source pixels, at least 1 because of the max above. Colour is divided
            // by it and not by the alpha sum, so the result stays premultiplied: a white opaque
            // pixel averaged with a transparent one gives colour 0.5 and alpha 0.5. The caller's
            // blend relies on this.
            const float n = static_cast<float>((x1 - x0) * (y1 - y0));
            for (int c = 0; c < 4; ++c) out[(static_cast<size_t>(y) * w + x) * 4 + c] = sum[c] / n;
        }
    }
    return out;
}

// Cuts at the last slash and then at the last dot of what remains, so "shots/a.b.png" becomes
// "a.b" and a dot in a folder name does no harm.
std::string nameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = base.find_last_of('.');
    return dot == std::string::npos ? base : base.substr(0, dot);
}

// Falls back to the first font when the wanted one is not in the catalogue, which must therefore
// hold at least one entry.
const text::FontEntry& labelFont() {
    const auto& fonts = text::fontCatalogue();
    for (const auto& f : fonts)
        if (f.name == "Oswald (Orv)") return f;
    return fonts.front();
}

}  // namespace

int main(int argc, char** argv) {
    const char* usage = "usage: contact-sheet OUT.png COLUMNS TILE_WIDTH PICTURE...\n"
                        "  pictures in a grid of COLUMNS tiles TILE_WIDTH wide, each named after its file\n";
    if (argc > 1 && !std::strcmp(argv[1], "--help")) {
        std::fputs(usage, stdout);
        return 0;
    }
    // Looks at all arguments, picture paths included, so a path that starts with two dashes is
    // refused before anything is read.
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] == '-' && argv[i][1] == '-') {
            std::fprintf(stderr, "contact-sheet: unknown flag %s (the only flag is --help)\n", argv[i]);
            return 2;
        }
    // Program name, output, columns, width and one picture make five, so pictures[0] exists below.
    if (argc < 5) {
        std::fputs(usage, stderr);
        return 2;
    }
    const std::string out = argv[1];
    const int columns = std::atoi(argv[2]);
    const int tileW = std::atoi(argv[3]);
    // atoi returns 0 for text that is not a number, which this range check then turns away.
    if (columns < 1 || columns > 64 || tileW < 16 || tileW > 4096) {
        std::fputs("contact-sheet: COLUMNS must be 1..64 and TILE_WIDTH 16..4096\n", stderr);
        return 2;
    }
    std::vector<std::string> paths(argv + 4, argv + argc);
    std::vector<Rgba> pictures(paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
        if (!load(paths[i], pictures[i])) {
            std::fprintf(stderr, "contact-sheet: cannot read %s\n", paths[i].c_str());
            return 1;
        }
    // 1920 x 1080 pictures at a width of 320 give 320 * 1080 / 1920 = 180. Pictures of another
    // aspect are stretched to the same tile.
    const int tileH = std::max(1, tileW * pictures[0].height / std::max(1, pictures[0].width));
    const int gap = 12, textH = std::max(14, tileW / 14), labelH = textH + 14;
    // Division rounded up: 7 pictures in 3 columns give (7 + 2) / 3 = 3 rows.
    const int rows = static_cast<int>((pictures.size() + columns - 1) / columns);
    const int sheetW = columns * tileW + (columns + 1) * gap;
    const int sheetH = rows * (tileH + labelH) + (rows + 1) * gap;
    std::vector<unsigned char> sheet(static_cast<size_t>(sheetW) * sheetH * 3, 18);

    for (size_t i = 0; i < pictures.size(); ++i) {
        const int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        const int ox = gap + col * (tileW + gap), oy = gap + row * (tileH + labelH + gap);
        const std::vector<float> tile = shrink(pictures[i], tileW, tileH);
        for (int y = 0; y < tileH; ++y)
            for (int x = 0; x < tileW; ++x) {
                const float* p = &tile[(static_cast<size_t>(y) * tileW + x) * 4];
                const float check = ((x / 8 + y / 8) % 2) ? 0.16f : 0.24f;
                unsigned char* d = &sheet[(static_cast<size_t>(oy + y) * sheetW + ox + x) * 3];
                // The tile colour is already multiplied by its alpha, so only the checkerboard is
                // weighted, by what the alpha leaves. The added 0.5 rounds to the nearest byte.
                for (int c = 0; c < 3; ++c)
                    d[c] = static_cast<unsigned char>(std::clamp(p[c] + check * (1.0f - p[3]), 0.0f, 1.0f) * 255.0f + 0.5f);
            }
        const auto label = text::renderTrueType(labelFont(), nameOf(paths[i]), textH);
        // A name that cannot be drawn costs only its label; the tile is already on the sheet.
        if (!label) continue;
        // Centres the label in its strip. A label taller than the strip starts above it, and rows
        // that would leave the sheet are skipped below.
        const int ly = oy + tileH + (labelH - label->height) / 2;
        // Columns stop at the tile width, so a long name is cut off on the right and does not run
        // into the next tile.
        for (int y = 0; y < label->height; ++y)
            for (int x = 0; x < std::min(label->width, tileW); ++x) {
                const int sy = ly + y;
                if (sy < 0 || sy >= sheetH) continue;
                const float a = label->pixels[static_cast<size_t>(y) * label->width + x] / 255.0f;
                unsigned char* d = &sheet[(static_cast<size_t>(sy) * sheetW + ox + x) * 3];
                for (int c = 0; c < 3; ++c) d[c] = static_cast<unsigned char>(d[c] * (1.0f - a) + 235.0f * a);
            }
    }
    if (!stbi_write_png(out.c_str(), sheetW, sheetH, 3, sheet.data(), sheetW * 3)) {
        std::fprintf(stderr, "contact-sheet: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
