/*
 * Turns text lines and logo state into what the shader reads. Each line is drawn into its own
 * atlas row, the measured width becomes that row's texture coordinates, and the results go out as
 * uniforms next to the two bound textures. bindBrand needs a current GL context with `program` in
 * use, as glUniform calls write to the active program. unbindBrand clears the same two units
 * afterwards, and both functions leave kLeftActive as the active unit.
 */
#include "brand/BrandBinding.h"

#include "brand/BrandLines.h"
#include "framework/TextureUnits.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace brand {
namespace {
constexpr int kAtlasWidth = 2048, kRowHeight = 64;
constexpr int kAtlasHeight = kRowHeight * kMaxBrandLines;
}  // namespace

// x is where the text ends across the atlas, y and z bound the row, and w is width over height.
// Row 2 with 512 texels gives 0.25, 0.125, 0.1875 and 8. An empty line keeps x at one texel while
// w is 0.
RowInfo brandRowFor(int row, float w) {
    return {w < 1.0f ? 1.0f / kAtlasWidth : w / kAtlasWidth, static_cast<float>(kRowHeight * row) / kAtlasHeight,
            static_cast<float>(kRowHeight * row + kRowHeight) / kAtlasHeight, w > 0.0f ? w / kRowHeight : 0.0f};
}

void currentTimeAndDate(std::string& time, std::string& date) {
    std::tm local{};
    if (!platform::localTime(std::time(nullptr), local)) local = std::tm{};
    time = formatTime(local);
    date = formatDate(local);
}

void bindBrand(GLuint program, const std::vector<std::string>& lines, const text::FontEntry& font,
               text::LabelAtlas& atlas, const LogoState& logo, const LogoControls& c) {
    const int count = std::min<int>(static_cast<int>(lines.size()), kMaxBrandLines);
    atlas.configure(kAtlasWidth, kRowHeight, kMaxBrandLines);
    // All 16 entries are uploaded, so rows past `count` overwrite the previous frame's values with
    // zeros.
    float rows[kMaxBrandLines * 4] = {};
    for (int i = 0; i < count; ++i) {
        const RowInfo r = brandRowFor(i, atlas.setRow(i, font, lines[static_cast<size_t>(i)]));
        rows[i * 4 + 0] = r.x;
        rows[i * 4 + 1] = r.y;
        rows[i * 4 + 2] = r.z;
        rows[i * 4 + 3] = r.w;
    }

    glActiveTexture(GL_TEXTURE0 + fx::unit::kBrandAtlas);
    glBindTexture(GL_TEXTURE_2D, atlas.texture());
    glUniform1i(glGetUniformLocation(program, "brandTex"), fx::unit::kBrandAtlas);
    glActiveTexture(GL_TEXTURE0 + fx::unit::kLogo);
    glBindTexture(GL_TEXTURE_2D, logo.texture());
    glUniform1i(glGetUniformLocation(program, "brandLogo"), fx::unit::kLogo);
    glActiveTexture(GL_TEXTURE0 + fx::unit::kLeftActive);

    glUniform4fv(glGetUniformLocation(program, "brandRow"), kMaxBrandLines, rows);
    glUniform1i(glGetUniformLocation(program, "brandLines"), count);
    glUniform4f(glGetUniformLocation(program, "brandLogoInfo"), logo.loaded() ? 1.0f : 0.0f, logo.aspect(),
                static_cast<float>(std::lround(c.place)), c.opacity);
    glUniform4f(glGetUniformLocation(program, "brandLogoPos"), c.x, c.y, c.size, static_cast<float>(logo.height()));
}

void unbindBrand() {
    glActiveTexture(GL_TEXTURE0 + fx::unit::kBrandAtlas);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0 + fx::unit::kLogo);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0 + fx::unit::kLeftActive);
}

}  // namespace brand
